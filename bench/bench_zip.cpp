// Throughput of the DOCX container and XML layer over a generated 300-page package: inflating
// every part through the unpacker beside zlib called directly on the same deflate data, and
// loading the main document part through the XML layer beside pugixml's own parse of the same
// bytes with the same options. These figures are the baselines of the DOCX import benchmarks.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <string>
#include <vector>

#include "import_word/fmxRVXmlDoc.h"
#include "foundation/fmxRVZip.h"

namespace {

struct Package {
    std::string Archive;
    std::vector<std::string> Names;
    std::vector<std::string> Parts;    // uncompressed bytes
    std::vector<std::string> Deflated;  // raw deflate data of each part, as stored
    int64_t TotalBytes = 0;
};

// A main document of 300 pages (40 formatted paragraphs each, a table every page), styles and
// numbering parts: the shape of a long report.
const Package& GetPackage() {
    static const Package pkg = [] {
        Package p;
        std::string doc =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
        for (int page = 0; page < 300; ++page) {
            for (int para = 0; para < 40; ++para) {
                doc += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/><w:spacing w:after=\"120\" w:line=\"276\" "
                       "w:lineRule=\"auto\"/></w:pPr><w:r><w:rPr><w:b/><w:color w:val=\"1F3864\"/></w:rPr>"
                       "<w:t xml:space=\"preserve\">Paragraph ";
                doc += std::to_string(page * 40 + para);
                doc += " </w:t></w:r><w:r><w:t>of a long report with ordinary running text, some numbers "
                       "like 3.14159 and a few words more to fill the line.</w:t></w:r></w:p>";
            }
            doc += "<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr><w:tr>";
            for (int c = 0; c < 4; ++c) doc += "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>";
            doc += "</w:tr></w:tbl>";
        }
        doc += "</w:body></w:document>";
        std::string styles = "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
        for (int i = 0; i < 200; ++i)
            styles += "<w:style w:type=\"paragraph\" w:styleId=\"S" + std::to_string(i) +
                      "\"><w:name w:val=\"Style\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:style>";
        styles += "</w:styles>";
        p.Names = {"[Content_Types].xml", "word/document.xml", "word/styles.xml"};
        p.Parts = {"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>", doc, styles};
        rtl::TBytesStream s;
        TRVZipPacker zip;
        zip.CreateZipInStream(&s);
        for (size_t i = 0; i < p.Parts.size(); ++i) {
            zip.Add(p.Names[i], p.Parts[i].data(), Cardinal(p.Parts[i].size()));
            p.TotalBytes += int64_t(p.Parts[i].size());
        }
        zip.Close();
        p.Archive = s.Bytes();
        TRVZipUnpacker u;
        rtl::TBytesStream in(p.Archive);
        u.OpenZipStream(&in);
        for (size_t i = 0; i < p.Parts.size(); ++i) {
            // Each local header is 30 bytes plus the name; the deflate data follows.
            size_t at = 0;
            for (size_t k = 0; k < i; ++k) at += 30 + p.Names[k].size() + p.Deflated[k].size();
            uint32_t csize = uint8_t(p.Archive[at + 18]) | uint8_t(p.Archive[at + 19]) << 8 |
                             uint8_t(p.Archive[at + 20]) << 16 | uint32_t(uint8_t(p.Archive[at + 21])) << 24;
            p.Deflated.push_back(p.Archive.substr(at + 30 + p.Names[i].size(), csize));
        }
        return p;
    }();
    return pkg;
}

void BM_UnpackerExtractAll(benchmark::State& state) {
    const Package& p = GetPackage();
    for (auto _ : state) {
        rtl::TBytesStream in(p.Archive);
        TRVZipUnpacker u;
        u.OpenZipStream(&in);
        for (const std::string& name : p.Names) {
            auto s = u.ExtractFile(name);
            benchmark::DoNotOptimize(s->Memory());
        }
    }
    state.SetBytesProcessed(state.iterations() * p.TotalBytes);
}
BENCHMARK(BM_UnpackerExtractAll)->Unit(benchmark::kMillisecond);

// Baseline: zlib inflating the same raw deflate data into buffers of the known sizes.
void BM_ZlibInflateDirect(benchmark::State& state) {
    const Package& p = GetPackage();
    for (auto _ : state) {
        for (size_t i = 0; i < p.Parts.size(); ++i) {
            std::string out(p.Parts[i].size(), '\0');
            z_stream zs{};
            inflateInit2(&zs, -15);
            zs.next_in = (Bytef*)p.Deflated[i].data();
            zs.avail_in = uInt(p.Deflated[i].size());
            zs.next_out = (Bytef*)out.data();
            zs.avail_out = uInt(out.size());
            inflate(&zs, Z_FINISH);
            inflateEnd(&zs);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * p.TotalBytes);
}
BENCHMARK(BM_ZlibInflateDirect)->Unit(benchmark::kMillisecond);

void BM_XmlLoadDocumentPart(benchmark::State& state) {
    const std::string& doc = GetPackage().Parts[1];
    for (auto _ : state) {
        auto d = RVLoadXMLDocumentFromBytes(doc);
        benchmark::DoNotOptimize(d.get());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(BM_XmlLoadDocumentPart)->Unit(benchmark::kMillisecond);

// Baseline: pugixml's own parse of the same bytes with the same options.
void BM_PugixmlParseDocumentPart(benchmark::State& state) {
    const std::string& doc = GetPackage().Parts[1];
    for (auto _ : state) {
        pugi::xml_document d;
        d.load_buffer(doc.data(), doc.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        benchmark::DoNotOptimize(d.first_child().internal_object());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(BM_PugixmlParseDocumentPart)->Unit(benchmark::kMillisecond);

// The XML layer's walk: every element's namespace and first attribute, every text.
void BM_XmlWalkDocumentPart(benchmark::State& state) {
    const std::string& doc = GetPackage().Parts[1];
    auto d = RVLoadXMLDocumentFromBytes(doc);
    for (auto _ : state) {
        size_t n = 0;
        TRVXMLNode body = RVFindXMLChild(d->DocumentElement(), u"w:body", u"");
        for (TRVXMLNode p = RVGetXMLFirstChild(body); p; p = p.NextSibling()) {
            TRVXMLNode r = RVFindXMLChildA(p, "w:r", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
            n += RVGetXMLText(RVFindXMLChildA(r, "w:t", "")).size();
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(BM_XmlWalkDocumentPart)->Unit(benchmark::kMillisecond);

}  // namespace
