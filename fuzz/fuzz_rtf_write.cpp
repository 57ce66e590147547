// Fuzz target: the RTF writer over documents read from RVF (text variant, after a flag byte that
// chooses the reader's and the writer's options). Whatever document was read is written as a
// complete RTF document, which the RTF reader must read without an error; without raw RTF code
// in the style sheet the groups of the output must balance. With bit 7 of the flag byte the
// document also gets image-list pictures (a bullet, a hotspot, image-list list markers) and
// bookmarks whose made names collide, with links to them: the bookmarks must be written under
// distinct names, and each link to a bookmark of the document under that bookmark's name.
#include <set>
#include <utility>
#include <vector>

#include "FuzzRVF.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "import_word/fmxRVRTF.h"

namespace {

fmx::TCustomImageList* Images() {
    static fmx::TCustomImageList* list = [] {
        auto* l = new fmx::TCustomImageList(4, 4);
        fmx::TBitmap b(4, 4);
        b.Clear(0xFF336699u);
        l->Add(b);
        return l;
    }();
    return list;
}

// Names whose made bookmark names collide ("a b", "a_b", "a-b"; two CJK names; two long names
// that differ after 43 characters), an empty one and one that gets a prefix.
const TRVUnicodeString kNames[] = {u"a b", u"a_b", u"a-b", u"\u4e2d\u6587", u"\u65e5\u672c", u"",
    TRVUnicodeString(60, u'n'), TRVUnicodeString(60, u'n') + u"x", u"1abc"};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

// Every text between Open and the next Close in S.
std::vector<std::string> Between(const std::string& S, const std::string& Open, const std::string& Close) {
    std::vector<std::string> r;
    for (size_t p = S.find(Open); p != std::string::npos; p = S.find(Open, p + 1)) {
        const size_t from = p + Open.size(), to = S.find(Close, from);
        if (to == std::string::npos) break;
        r.push_back(S.substr(from, to - from));
    }
    return r;
}

// Adds the image-list items and the bookmarks with links; answers the item number and the
// original name of each link, in order.
std::vector<std::pair<Integer, TRVUnicodeString>> AddNamesAndImages(rvfuzz::Root& D, TRVStyle* Style, const std::string& Bytes) {
    fmxRVItemBreaksInitialization();
    // The first list (the reader may have replaced the lists) shows images of the list.
    if (Style->ListStyles()->Count() > 0 && Style->ListStyles()->GetItem(0)->Levels()->Count() > 0) {
        TRVListLevel* level = Style->ListStyles()->GetItem(0)->Levels()->GetItem(0);
        level->SetListType(rvlstImageList);
        level->SetImageList(Images());
        level->SetImageIndex(0);
    }
    const Integer jump = Style->TextStyles()->Count();
    Style->TextStyles()->Add()->SetJump(true);
    auto byte = [&](size_t i) { return Bytes.empty() ? 0u : static_cast<unsigned char>(Bytes[i % Bytes.size()]); };
    // Checkpoints on up to eight items of the root, then links to some of the names.
    const Integer count = D.ItemCount();
    for (Integer k = 0; k < 8 && k < count; ++k)
        D.SetCheckpointInfo(k * count / 8, TRVTag(), kNames[(byte(k) + k) % kNameCount], false);
    D.AddNLW(u"pictures ", 0, 0, TRVTag(), false);
    D.AddBulletEx(u"b", 0, Images(), -1);
    D.AddHotspotEx(u"h", 0, 0, Images(), -1);
    std::vector<std::pair<Integer, TRVUnicodeString>> links;
    for (size_t k = 0; k < 6; ++k) {
        links.emplace_back(D.ItemCount(), kNames[(byte(k + 8) + k) % kNameCount]);
        D.AddNLW(u"link ", jump, -1, u"#" + links.back().second, false);
    }
    return links;
}

// The checkpoint names of D from item From on, with those of the documents inside the items
// that RTF writes (the targets' own note item writes nothing, so its document's bookmarks are
// not in the output).
void CollectNames(TCustomRVData* D, Integer From, std::set<TRVUnicodeString>& Out) {
    for (Integer i = From; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (item->Checkpoint) Out.insert(item->Checkpoint->Name);
        if (item->StyleNo == rvfuzz::Note::Kind) continue;
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            CollectNames(sub->GetRVData(), 0, Out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartEngine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rvfuzz::RegisterKinds();
    if (size == 0) return 0;
    rvfuzz::Flags flags(data[0]);
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto style = rvfuzz::MakeStyle(6, 4, 2);
    rvfuzz::Root d(style.get());
    flags.Apply(d.Props, false);
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    if (!d.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return 0;
    // Writer options from the same byte: bit 1 no duplicated 8-bit text, bit 2 the legacy style
    // sheet, bit 3 the document parameters, bit 5 only the part from the middle item on.
    TRVRTFOptions options{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
    if (!flags.Has(1)) options.Include(rvrtfDuplicateUnicode);
    if (flags.Has(2)) options.Include(rvrtfSaveStyleSheet);
    if (flags.Has(3)) options.Include(rvrtfSaveDocParameters);
    d.Props.RTFOptions = options;
    std::vector<std::pair<Integer, TRVUnicodeString>> links;
    if (flags.Has(7)) links = AddNamesAndImages(d, style.get(), bytes);
    if (flags.Has(5)) d.PageFrom = d.ItemCount() / 2;
    TRVMemoryStream out;
    TRVRTFSavingData sd;
    if (!d.SaveRTFToStream(&out, false, 0, flags.Has(6) ? 0xFF204060u : 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true,
            false))
        rvfuzz::Fail("writing RTF");
    if (sd.RTFTables || sd.StyleToFont) rvfuzz::Fail("the saving data keeps the tables of a finished save");
    const std::string rtf(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
    if (rtf.rfind("{\\rtf1", 0) != 0) rvfuzz::Fail("the output starts with the RTF header");
    bool raw = false;
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i)
        if (style->TextStyles()->GetItem(i)->Options().Contains(rvteoRTFCode)) raw = true;
    if (!raw) {
        Integer depth = 0;
        for (size_t i = 0; i < rtf.size(); ++i) {
            if (rtf[i] == '\\') {
                ++i;  // an escaped character or the first letter of a control word
                continue;
            }
            if (rtf[i] == '{') ++depth;
            if (rtf[i] == '}' && --depth < 0) rvfuzz::Fail("a group closed that was not open");
        }
        if (depth != 0) rvfuzz::Fail("groups left open");
    }
    if (flags.Has(7)) {
        // Bookmarks of different names under different names (a side note's own bookmarks aside).
        std::set<std::string> names;
        for (const std::string& n : Between(rtf, "{\\*\\bkmkstart ", "}"))
            if (n.rfind("_sidenote", 0) != 0) names.insert(n);
        std::set<TRVUnicodeString> originals;
        CollectNames(&d, std::max(d.PageFrom, 0), originals);
        if (d.NotAddedCP) originals.insert(d.NotAddedCP->Name);
        Integer distinct = 0;
        for (const TRVUnicodeString& n : originals)
            if (!n.empty() && RVMakeBookmarkName(n).rfind(u"_sidenote", 0) != 0) ++distinct;
        if (static_cast<Integer>(names.size()) < distinct) rvfuzz::Fail("two bookmarks under one name");
        // The added links come last (those written: from PageFrom on), one field for neighbours
        // with the same name and none for an empty name; a link to a name that a written root item's bookmark has must use the
        // bookmark's name.
        std::set<TRVUnicodeString> marked;
        for (Integer i = std::max(d.PageFrom, 0); i < d.ItemCount(); ++i)
            if (d.GetItem(i)->Checkpoint) marked.insert(d.GetItem(i)->Checkpoint->Name);
        std::vector<TRVUnicodeString> fields;
        for (size_t k = 0; k < links.size(); ++k) {
            const auto& [itemNo, name] = links[k];
            const bool sameAsBefore = k > 0 && links[k - 1].first >= d.PageFrom && links[k - 1].second == name;
            if (itemNo >= d.PageFrom && !name.empty() && !sameAsBefore) fields.push_back(name);
        }
        const std::vector<std::string> args = Between(rtf, "HYPERLINK  \\\\l \"", "\"");
        if (args.size() < fields.size()) rvfuzz::Fail("a link to a bookmark was not written");
        for (size_t k = 0; k < fields.size(); ++k)
            if (marked.count(fields[k]) && !names.count(args[args.size() - fields.size() + k]))
                rvfuzz::Fail("a link misses its bookmark");
    }
    TRVRTFReader reader;
    Integer texts = 0;
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String&, TRVRTFPosition) { ++texts; };
    reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) { ++texts; };
    rtl::TBytesStream in(rtf);
    if (!reader.ReadFromStream(&in)) rvfuzz::Fail("reading the written RTF");
    return 0;
}
