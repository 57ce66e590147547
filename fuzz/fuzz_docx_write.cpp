// Fuzz target: the DOCX package writer over documents read from RVF (text variant, after a flag
// byte that chooses the reader's and the writer's options; with bit 7 the document also gets
// image-list pictures, picture-bullet lists and bookmarks with links). Whatever document was read
// is written as a package that must keep the invariants: our unpacker lists every entry once and
// extracts it, every XML part begins with the declaration and parses, every relationship inside
// the package names an entry, every entry has a content type, and every w:numId of the body is
// defined by numbering.xml. Tables (the seeds hold merged, coloured and nested ones) must keep
// the grid: every row's cells, their w:gridSpan counted, cover the w:tblGrid exactly, every cell
// ends with a paragraph, and a w:vMerge continuation stands below a merged cell.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "FuzzRVF.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVZip.h"

namespace {

// Built on the first call and never deleted, so the pointer stays valid for every later document.
// It holds one picture, which makes 0 the index to use.
fmx::TCustomImageList* DocxImages() {
    static fmx::TCustomImageList* list = [] {
        auto* l = new fmx::TCustomImageList(4, 4);
        fmx::TBitmap b(4, 4);
        b.Clear(0xFF336699u);
        l->Add(b);
        return l;
    }();
    return list;
}

// Changes the style and appends to a document that is already loaded, so the writer meets content
// that does not depend on the input bytes.
void AddPicturesAndLinks(rvfuzz::Root& D, TRVStyle* Style) {
    fmxRVItemBreaksInitialization();
    // Only the first level of the first list becomes a picture bullet; without a list or a level
    // this step is skipped.
    if (Style->ListStyles()->Count() > 0 && Style->ListStyles()->GetItem(0)->Levels()->Count() > 0) {
        TRVListLevel* level = Style->ListStyles()->GetItem(0)->Levels()->GetItem(0);
        level->SetListType(rvlstImageList);
        level->SetImageList(DocxImages());
        level->SetImageIndex(0);
    }
    // The count before the addition is the index of the style added next: with 6 text styles, the
    // link style is number 6.
    const Integer jump = Style->TextStyles()->Count();
    Style->TextStyles()->Add()->SetJump(true);
    // Taken before anything is appended, so the bookmarks fall on items that were loaded.
    const Integer count = D.ItemCount();
    // Names that Word does not accept as they are, mixed with ones it does. The first two would
    // collide if a space simply became an underscore.
    static const TRVUnicodeString names[] = {u"a b", u"a_b", u"\u4e2d\u6587", u"1abc"};
    // Spreads the names over the items: 10 items give 0, 2, 5 and 7. With 2 items only two names
    // are used, both on item 0.
    for (Integer k = 0; k < 4 && k < count; ++k) D.SetCheckpointInfo(k * count / 4, TRVTag(), names[k], false);
    D.AddNLW(u"pictures ", 0, 0, TRVTag(), false);
    D.AddBulletEx(u"b", 0, DocxImages(), -1);
    D.AddHotspotEx(u"h", 0, 0, DocxImages(), -1);
    // Points at the first bookmark, which exists if the document had items; the next link leaves
    // the package and has a space in its address.
    D.AddNLW(u"link ", jump, -1, u"#a b", false);
    D.AddNLW(u"out ", jump, -1, u"http://example.org/x y", false);
}

// The search finds nested tables as well, and each is checked through its direct children only, so
// an inner table's rows are not counted in the outer one. A part without tables passes.
void CheckTables(const pugi::xml_document& X) {
    for (pugi::xpath_node tn : X.select_nodes("//w:tbl")) {
        const pugi::xml_node tbl = tn.node();
        if (!tbl.child("w:tblPr")) rvfuzz::Fail("a table without w:tblPr");
        size_t cols = 0;
        for (pugi::xml_node g : tbl.child("w:tblGrid").children("w:gridCol")) {
            (void)g;
            ++cols;
        }
        if (cols == 0) rvfuzz::Fail("a table without grid columns");
        if (!tbl.child("w:tr")) rvfuzz::Fail("a table without rows");
        // For each grid column, tells whether the last cell over it carried w:vMerge. All start
        // false, so a continuation in the first row fails.
        std::vector<bool> merging(cols, false);
        for (pugi::xml_node tr : tbl.children("w:tr")) {
            size_t at = 0;
            for (pugi::xml_node tc : tr.children("w:tc")) {
                const pugi::xml_node pr = tc.child("w:tcPr");
                const pugi::xml_node gs = pr.child("w:gridSpan");
                const size_t span = gs ? gs.attribute("w:val").as_uint() : 1;
                // Tested before merging is indexed, since it also proves that at is below cols.
                // With 3 columns and two cells of span 2, the second gives 2 + 2 = 4 and fails.
                if (span < 1 || at + span > cols) rvfuzz::Fail("cells beyond the grid");
                const pugi::xml_node vm = pr.child("w:vMerge");
                // A w:vMerge without a value is a continuation, so whatever is not "restart"
                // counts as one.
                if (vm && std::string(vm.attribute("w:val").value()) != "restart" && !merging[at])
                    rvfuzz::Fail("a merge continuation without a merged cell above");
                // A restart or a continuation keeps the columns open for the next row, and a plain
                // cell closes them: restart, continuation, plain, continuation fails at the last.
                for (size_t k = at; k < at + span; ++k) merging[k] = static_cast<bool>(vm);
                at += span;
                // A nested table at the end of a cell therefore needs a paragraph after it.
                if (!tc.last_child() || std::string(tc.last_child().name()) != "w:p")
                    rvfuzz::Fail("a cell that does not end with a paragraph");
            }
            // Catches short rows; rows that are too wide have failed already.
            if (at != cols) rvfuzz::Fail("a row that does not fill the grid");
        }
    }
}

// Keeps the trailing slash, so a relative target can be appended directly; a name without a slash
// gives an empty string.
std::string Folder(const std::string& Name) {
    const size_t p = Name.rfind('/');
    return p == std::string::npos ? std::string() : Name.substr(0, p + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    return 0;
}

// Loads a document, writes it to memory, unpacks the result into a map of names and contents, and
// checks first each XML part by itself, then the rules that span several parts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    // The flag byte is read next, so there must be at least one byte.
    if (size == 0) return 0;
    rvfuzz::Flags flags(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto style = rvfuzz::MakeStyle(6, 4, 2);
    rvfuzz::Root d(style.get());
    flags.Apply(d.Props, false);
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    // Input that is not a readable document ends the run without a failure; once it loads, writing
    // it has to succeed.
    if (!d.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return 0;
    TRVRTFOptions options{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
    if (flags.Has(3)) options.Include(rvrtfSaveDocParameters);
    // Replaces the whole option set after loading, so only these options reach the writer.
    d.Props.RTFOptions = options;
    if (flags.Has(7)) AddPicturesAndLinks(d, style.get());
    // Computed after the optional additions, so they count too: 7 items give 3.
    if (flags.Has(5)) d.PageFrom = d.ItemCount() / 2;
    TRVMemoryStream out;
    TCustomRVData* none[6] = {};
    if (!RVSaveDocXPackage(&d, &out, false, flags.Has(6) ? 0xFF204060u : 0xFFFFFFFFu, nullptr, none))
        rvfuzz::Fail("writing DOCX");
    // The unpacker reads the same stream that was just written, so it is rewound first.
    out.SetPosition(0);
    TRVZipUnpacker zip;
    if (!zip.OpenZipStream(&out)) rvfuzz::Fail("the package does not open");
    std::map<std::string, std::string> parts;
    for (Integer i = 0; i < zip.FileCount(); ++i) {
        std::unique_ptr<TRVMemoryStream> e = zip.ExtractFileByIndex(i);
        if (!e) rvfuzz::Fail("an entry does not extract");
        // emplace refuses a key that is already present, which is how a repeated name shows.
        if (!parts.emplace(zip.GetFileNames(i), std::string(static_cast<const char*>(e->Memory()),
                                                     static_cast<size_t>(e->Size())))
                 .second)
            rvfuzz::Fail("two entries of one name");
    }
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    std::set<std::string> defaults, overrides;
    // Collected during the loop and compared after it, so the result does not depend on the order
    // of the parts.
    std::set<std::string> numIds, usedNumIds;
    for (const auto& [name, text] : parts) {
        // The length test keeps size() - 5 from wrapping below zero, which would make compare
        // throw.
        const bool xml = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                                name.compare(name.size() - 5, 5, ".rels") == 0);
        if (!xml) continue;
        if (text.compare(0, decl.size(), decl) != 0) rvfuzz::Fail("a part without the declaration");
        pugi::xml_document x;
        if (!x.load_buffer(text.data(), text.size())) rvfuzz::Fail("a part that does not parse");
        if (name == "[Content_Types].xml") {
            for (pugi::xml_node n : x.child("Types").children("Default")) defaults.insert(n.attribute("Extension").value());
            for (pugi::xml_node n : x.child("Types").children("Override")) overrides.insert(n.attribute("PartName").value());
        } else if (name.find("_rels/") != std::string::npos) {
            std::string base = Folder(name);
            // Targets are relative to the folder above _rels: "word/_rels/document.xml.rels" gives
            // "word/_rels/", then without its slash "word/". The package's own relationships start
            // at the root.
            base = name == "_rels/.rels" ? std::string() : Folder(base.substr(0, base.size() - 1));
            // External targets, such as web links, name nothing in the package and are passed
            // over.
            for (pugi::xml_node r : x.child("Relationships").children("Relationship"))
                if (std::string(r.attribute("TargetMode").value()) != "External" &&
                    !parts.count(base + r.attribute("Target").value()))
                    rvfuzz::Fail("a relationship to a missing entry");
        } else if (name == "word/numbering.xml") {
            for (pugi::xpath_node n : x.select_nodes("//w:num")) numIds.insert(n.node().attribute("w:numId").value());
        } else if (name == "word/document.xml") {
            for (pugi::xpath_node n : x.select_nodes("//w:numPr/w:numId"))
                usedNumIds.insert(n.node().attribute("w:val").value());
        }
        CheckTables(x);
    }
    // An entry is covered by its extension or by its full name with a leading slash, as in
    // "/word/document.xml". The content type list itself must be covered too.
    for (const auto& [name, text] : parts) {
        const size_t dot = name.rfind('.');
        if (!defaults.count(dot == std::string::npos ? "" : name.substr(dot + 1)) && !overrides.count("/" + name))
            rvfuzz::Fail("an entry without a content type");
    }
    // Without a numbering part numIds is empty, so a single used id is enough to fail.
    for (const std::string& id : usedNumIds)
        if (!numIds.count(id)) rvfuzz::Fail("a list paragraph names a missing w:num");
    return 0;
}
