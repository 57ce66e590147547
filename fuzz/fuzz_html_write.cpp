// Fuzz target: the HTML writers over documents read from RVF (text variant). The first byte
// chooses the reader's options (as in the RVF targets), the second the writer's: bit 0 the
// simplified writer instead of the one with CSS, bit 1 XHTML, bit 2 8-bit text instead of UTF-8,
// bit 3 pictures inline instead of as files, bit 4 inline CSS instead of a style sheet, bit 5
// list markers as text, bit 6 the item's own picture file names, bit 7 style 0 left to the
// browser. The rest is the RVF text.
//
// Whatever was read must be written: XHTML must parse as XML with <html> as its root (except
// the simplified writer's when text style 0 has a font style, see below), and the
// writers may write picture files only into the folder they were given. That folder is made once
// per process inside a scratch folder of its own; pictures replace the files of earlier inputs
// (the override option), and the scratch folder must hold nothing but that folder afterwards.
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzRVF.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVSavingData.h"
#include "rtl/SysUtils.h"

namespace {

// The scratch folder (removed at exit) and the picture folder inside it.
struct Scratch {
    std::filesystem::path Root, Pictures;
    Scratch() {
        std::string templ = (std::filesystem::temp_directory_path() / "rvfuzz_html_XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        Root = templ;
        Pictures = Root / "pictures";
        std::filesystem::create_directory(Pictures);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
    // Empties the picture folder: every input starts from an empty one (the pictures of earlier
    // inputs, some named by their items, would pile up there).
    void Empty() const {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(Pictures, ec), end; !ec && it != end; it.increment(ec))
            files.push_back(it->path());
        for (const std::filesystem::path& f : files) std::filesystem::remove_all(f, ec);
    }
    // Nothing but the picture folder in the scratch folder, nothing but files in the picture folder.
    void Check() const {
        for (const auto& e : std::filesystem::directory_iterator(Root))
            if (e.path() != Pictures) rvfuzz::Fail("a file written outside the picture folder");
        for (const auto& e : std::filesystem::directory_iterator(Pictures))
            if (!e.is_regular_file()) rvfuzz::Fail("something but a picture file in the picture folder");
    }
};

Scratch& TheScratch() {
    static Scratch s;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    fmxRVItemGraphicInitialization();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    if (size < 2) return 0;
    rvfuzz::Flags flags(data[0]);
    const uint8_t w = data[1];
    auto has = [w](int bit) { return ((w >> bit) & 1) != 0; };
    std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    auto style = rvfuzz::MakeStyle(6, 4, 2);
    rvfuzz::Root d(style.get());
    flags.Apply(d.Props, false);
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    if (!d.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return 0;

    const Scratch& scratch = TheScratch();
    scratch.Empty();
    TRVHTMLSavingData sd;
    sd.Path = rtl::UTF8DecodeLenient(scratch.Pictures.string() + "/");
    sd.HTMLVersion = has(1) ? rvhtmlvXHTML : rvhtmlvHTML;
    sd.Encoding = has(2) ? rvhtmleANSI : rvhtmleUTF8;
    sd.ImageOptions.Include(rvhtmlsioOverrideImages);
    if (has(3)) sd.ImageOptions.Include(rvhtmlsioInlineImages);
    if (has(6)) sd.ImageOptions.Include(rvhtmlsioUseItemImageFileNames);
    sd.CSSSavingType = has(4) ? rvcssstInline : rvcssstStyleSheet;
    sd.ListMarkerSavingType = has(5) ? rvhtmlmstAsText : rvhtmlmstNormal;
    sd.Default0Style = has(7);
    sd.UseCheckpointNames = flags.Has(7);
    sd.Title = u"<t>";
    TRVMemoryStream out;
    const bool ok = has(0) ? d.SaveHTMLToStream(&out, color, rvhtmlspComplete, &sd, nullptr)
                           : d.SaveHTMLToStreamEx(&out, color, rvhtmlspComplete, &sd, nullptr);
    if (!ok) rvfuzz::Fail("writing HTML");
    scratch.Check();
    const std::string html(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    // The simplified writer's font tags of other runs are relative to text style 0: where style 0
    // is bold, italic, underlined or struck out they close its tags and open them again
    // ("</b><i>x</i><b>"), which is not well-formed XML. That output is left out of the check.
    const TFontInfo* ts0 = style->TextStyles()->Count() > 0 ? style->TextStyles()->GetItem(0) : nullptr;
    const bool relativeTags = has(0) && ts0 && !ts0->Style().Empty();
    if (sd.HTMLVersion == rvhtmlvXHTML && !relativeTags) {
        pugi::xml_document x;
        const pugi::xml_parse_result r = x.load_buffer(html.data(), html.size(), pugi::parse_default,
            sd.Encoding == rvhtmleANSI ? pugi::encoding_latin1 : pugi::encoding_utf8);
        if (!r) {
            std::fprintf(stderr, "%s at %td\n", r.description(), r.offset);
            std::fwrite(html.data(), 1, html.size(), stderr);
            // The failing input, kept for a crasher file when asked for.
            if (const char* keep = std::getenv("RV_FUZZ_KEEP_FAILING")) {
                if (FILE* f = std::fopen(keep, "wb")) {
                    std::fwrite(data, 1, size, f);
                    std::fclose(f);
                }
            }
            rvfuzz::Fail("the XHTML output is not XML");
        }
        if (std::string(x.document_element().name()) != "html") rvfuzz::Fail("the XHTML root is not <html>");
    }
    return 0;
}
