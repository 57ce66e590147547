// Hostile DOCX packages that are nevertheless well-formed, for the tests of what the readers and
// the window say when they refuse them: one whose main document part unpacks to a size given in
// megabytes (up to a few gigabytes: the sizes are the true ones, the CRC is right) in a file of
// about a thousandth of that, and one whose elements nest a given depth.
//
// The large part is a run of identical deflate blocks, each one megabyte of paragraphs ended
// with a full flush (so that no block refers to the one before it, and a copy of it decodes to
// the same paragraphs again), between a block that opens the document and one that closes it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rvtest {

namespace hugedocx {

inline void Put16(std::string& S, uint32_t V) {
    S += char(V & 0xFF);
    S += char((V >> 8) & 0xFF);
}
inline void Put32(std::string& S, uint32_t V) {
    Put16(S, V & 0xFFFF);
    Put16(S, V >> 16);
}

// Text deflated as raw deflate data ending with a full flush (not a final block).
inline std::string DeflateBlock(const std::string& Text) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, uLong(Text.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Text.data()));
    zs.avail_in = uInt(Text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FULL_FLUSH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct TEntry {
    std::string Name, Data;  // Data: stored bytes (Method 0) or raw deflate data (Method 8)
    uint16_t Method = 0;
    uint32_t Crc = 0, Size = 0;
};

inline TEntry Stored(const std::string& Name, const std::string& Text) {
    return {Name, Text, 0, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Text.data()), uInt(Text.size()))),
        uint32_t(Text.size())};
}

inline std::string Zip(const std::vector<TEntry>& Entries) {
    std::string out, dir;
    for (const TEntry& e : Entries) {
        const uint32_t offset = uint32_t(out.size());
        auto common = [&](std::string& S) {
            Put16(S, 20);  // version needed
            Put16(S, 0);   // flags
            Put16(S, e.Method);
            Put32(S, 0);  // time and date
            Put32(S, e.Crc);
            Put32(S, uint32_t(e.Data.size()));
            Put32(S, e.Size);
            Put16(S, uint32_t(e.Name.size()));
            Put16(S, 0);  // extra
        };
        Put32(out, 0x04034B50);
        common(out);
        out += e.Name;
        out += e.Data;
        Put32(dir, 0x02014B50);
        Put16(dir, 20);  // made by
        common(dir);
        Put16(dir, 0);  // comment
        Put16(dir, 0);  // disk
        Put16(dir, 0);  // internal attributes
        Put32(dir, 0);  // external attributes
        Put32(dir, offset);
        dir += e.Name;
    }
    const uint32_t dirOffset = uint32_t(out.size());
    out += dir;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(Entries.size()));
    Put16(out, uint32_t(Entries.size()));
    Put32(out, uint32_t(dir.size()));
    Put32(out, dirOffset);
    Put16(out, 0);
    return out;
}

inline const char* DocumentStart() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
}
inline const char* DocumentEnd() { return "</w:body></w:document>"; }

// The package around the main document part Document.
inline std::string Package(TEntry Document) {
    return Zip({Stored("[Content_Types].xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"),
        Stored("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"word/document.xml\"/></Relationships>"),
        std::move(Document)});
}

}  // namespace hugedocx

// A DOCX package whose word/document.xml is Megabytes MB (of 2^20 bytes, at most 4,095) of
// paragraphs, well-formed; the file itself takes about a kilobyte for each of them.
inline std::string RVTestHugeDocx(int Megabytes) {
    using namespace hugedocx;
    const std::string para = "<w:p><w:r><w:t>A paragraph of a very long document.</w:t></w:r></w:p>";
    std::string mb;
    while (mb.size() + para.size() <= (size_t(1) << 20)) mb += para;
    const std::string start = DocumentStart(), end = DocumentEnd();
    const std::string mbBlock = DeflateBlock(mb);
    TEntry doc;
    doc.Name = "word/document.xml";
    doc.Method = 8;
    doc.Data = DeflateBlock(start);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(start.data()), uInt(start.size()));
    for (int i = 0; i < Megabytes; ++i) {
        doc.Data += mbBlock;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(mb.data()), uInt(mb.size()));
    }
    doc.Data += DeflateBlock(end);
    doc.Data += std::string("\x03\x00", 2);  // a final empty block
    crc = crc32(crc, reinterpret_cast<const Bytef*>(end.data()), uInt(end.size()));
    doc.Crc = uint32_t(crc);
    doc.Size = uint32_t(start.size() + uint64_t(mb.size()) * uint64_t(Megabytes) + end.size());
    return Package(std::move(doc));
}

// A DOCX package whose word/document.xml nests Depth elements inside a paragraph's run
// (hyperlinks in hyperlinks), well-formed.
inline std::string RVTestDeepDocx(int Depth) {
    using namespace hugedocx;
    std::string xml = DocumentStart();
    xml += "<w:p>";
    for (int i = 0; i < Depth; ++i) xml += "<w:hyperlink>";
    xml += "<w:r><w:t>deep</w:t></w:r>";
    for (int i = 0; i < Depth; ++i) xml += "</w:hyperlink>";
    xml += "</w:p>";
    xml += DocumentEnd();
    return Package(Stored("word/document.xml", xml));
}

}  // namespace rvtest
