// Helpers of the DOCX tests: packages packed with our own packer from parts written in the test
// or from a fixture folder of tests/data/docx (every file of the folder except expected.txt).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/fmxRVZip.h"
#include "rtl/Classes.h"

namespace docxtest {

using TParts = std::vector<std::pair<std::string, std::string>>;

inline std::string Pack(const TParts& Parts) {
    rtl::TBytesStream out;
    TRVZipPacker zip;
    zip.CreateZipInStream(&out);
    for (const auto& [name, content] : Parts) zip.Add(name, content.data(), Cardinal(content.size()));
    zip.Close();
    return out.Bytes();
}

inline std::string FixtureDir(const std::string& Name) { return std::string(RV_TEST_DATA_DIR) + "/docx/" + Name; }

inline std::string ReadBytes(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The parts of a fixture folder, in name order.
inline TParts FolderParts(const std::string& Name) {
    namespace fs = std::filesystem;
    const fs::path root = FixtureDir(Name);
    TParts parts;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), root).generic_string();
        if (rel == "expected.txt") continue;
        parts.emplace_back(rel, ReadBytes(e.path().string()));
    }
    std::sort(parts.begin(), parts.end());
    return parts;
}

inline std::string PackFolder(const std::string& Name) { return Pack(FolderParts(Name)); }

inline const char* WNamespaces() {
    return "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
}

// A main document part holding Body inside w:body.
inline std::string DocumentXml(const std::string& Body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document ") + WNamespaces() + "><w:body>" + Body +
           "</w:body></w:document>";
}

// A part whose root element is Root with Content inside.
inline std::string PartXml(const std::string& Root, const std::string& Content) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + Root + " " + WNamespaces() + ">" + Content +
           "</" + Root + ">";
}

inline std::string Relationships(const std::vector<std::pair<std::string, std::string>>& TypeAndTarget) {
    std::string s = "<?xml version=\"1.0\"?><Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Integer id = 1;
    for (const auto& [type, target] : TypeAndTarget)
        s += "<Relationship Id=\"rId" + std::to_string(id++) +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
             "\" Target=\"" + target + "\"/>";
    return s + "</Relationships>";
}

// A package of the main document (found at its default path) and the extra parts.
inline std::string BodyPackage(const std::string& Body, TParts Extra = {}) {
    Extra.emplace_back("word/document.xml", DocumentXml(Body));
    return Pack(Extra);
}

}  // namespace docxtest
