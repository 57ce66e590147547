// The import of documents of about 300 pages written by other programs (tests/data/e2e/long:
// one source saved as DOCX and RTF by three programs), in pages/s and MB/s, beside baselines in
// the same run: for DOCX, unzipping every part of the same package and unzipping and parsing its
// XML, and the DOCX reader with empty handlers; for RTF, the RTF reader with empty handlers.
// What the builder adds is the import less the reader. The RTF files are stored zipped and are
// unzipped once before the runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "document/fmxCRVData.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "import_word/fmxRVXmlDoc.h"
#include "foundation/fmxRVZip.h"

namespace {

struct TPeerFile {
    const char* Path;  // below tests/data/e2e/long
    bool Rtf;
    int Pages;  // the pages of the writing program's own rendering of the file
};

// The pages are those of the PDF that LibreOffice makes of each file (A4 with 2 cm margins;
// pandoc's files have no page settings and are laid out on US Letter pages in larger type).
const TPeerFile kPeerFiles[] = {
    {"libreoffice/long.docx", false, 292},   {"pandoc/long.docx", false, 412},   {"abiword/long.docx", false, 280},
    {"libreoffice/long.rtf.zip", true, 290}, {"pandoc/long.rtf.zip", true, 410}, {"abiword/long.rtf.zip", true, 258},
};

std::string ReadAll(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The bytes of the document: a "*.zip" holds it as its only entry. Read once per file.
const std::string& Bytes(int Index) {
    static std::string cache[std::size(kPeerFiles)];
    std::string& bytes = cache[Index];
    if (!bytes.empty()) return bytes;
    const std::string path = std::string(RV_E2E_LONG_DIR "/") + kPeerFiles[Index].Path;
    bytes = ReadAll(path);
    if (path.ends_with(".zip")) {
        rtl::TBytesStream in(bytes);
        TRVZipUnpacker zip;
        std::unique_ptr<TRVMemoryStream> entry;
        if (zip.OpenZipStream(&in) && zip.FileCount() == 1) entry = zip.ExtractFileByIndex(0);
        bytes = entry ? std::string(static_cast<const char*>(entry->Memory()), size_t(entry->GetSize())) : std::string();
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return bytes;
}

void Counters(benchmark::State& State, int Index) {
    State.SetBytesProcessed(State.iterations() * Int64(Bytes(Index).size()));
    State.counters["pages/s"] =
        benchmark::Counter(double(kPeerFiles[Index].Pages) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["MB"] = double(Bytes(Index).size()) / 1e6;
}

void Label(benchmark::State& State, int Index) { State.SetLabel(kPeerFiles[Index].Path); }

// The whole import into a new document with a fresh style sheet, the format given as the
// control's detecting load finds it. The document and its style sheet are made before the timed
// part and freed after it.
void BM_PeerImport(benchmark::State& State) {
    const int index = static_cast<int>(State.range(0));
    const std::string& bytes = Bytes(index);
    Integer items = 0;
    for (auto _ : State) {
        State.PauseTiming();
        auto style = std::make_unique<TRVStyle>();
        auto root = std::make_unique<BenchRoot>(style.get());
        State.ResumeTiming();
        TRVRTFReaderProperties props(root.get());
        rtl::TBytesStream in(bytes);
        if (!props.ReadFromStream(&in, root.get(), false, kPeerFiles[index].Rtf ? rvlfRTF : rvlfDocX))
            State.SkipWithError("import failed");
        State.PauseTiming();
        items = root->ItemCount();
        root.reset();
        style.reset();
        State.ResumeTiming();
    }
    Counters(State, index);
    Label(State, index);
    State.counters["items"] = items;
}

// Baseline of DOCX: every entry of the package extracted, nothing parsed.
void BM_PeerDocxUnzip(benchmark::State& State) {
    const int index = static_cast<int>(State.range(0));
    const std::string& bytes = Bytes(index);
    for (auto _ : State) {
        rtl::TBytesStream in(bytes);
        TRVZipUnpacker zip;
        if (!zip.OpenZipStream(&in)) State.SkipWithError("open failed");
        for (Integer i = 0; i < zip.FileCount(); ++i) benchmark::DoNotOptimize(zip.ExtractFileByIndex(i));
    }
    Counters(State, index);
    Label(State, index);
}

// Baseline of DOCX: every XML entry of the package extracted and parsed into a DOM in one
// parse session, as the reader parses; nothing read from it.
void BM_PeerDocxUnzipAndParse(benchmark::State& State) {
    const int index = static_cast<int>(State.range(0));
    const std::string& bytes = Bytes(index);
    for (auto _ : State) {
        TRVXMLParseSession session;
        rtl::TBytesStream in(bytes);
        TRVZipUnpacker zip;
        if (!zip.OpenZipStream(&in)) State.SkipWithError("open failed");
        for (Integer i = 0; i < zip.FileCount(); ++i) {
            std::unique_ptr<TRVMemoryStream> part = zip.ExtractFileByIndex(i);
            const TRVAnsiString name = zip.GetFileNames(i);
            if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
            TRVXMLDocumentRef doc = RVLoadXMLDocument(part.get());
            benchmark::DoNotOptimize(doc);
        }
    }
    Counters(State, index);
    Label(State, index);
}

// The DOCX reader with empty handlers: package, styles, resolution of every paragraph and run.
void BM_PeerDocxReader(benchmark::State& State) {
    const int index = static_cast<int>(State.range(0));
    const std::string& bytes = Bytes(index);
    for (auto _ : State) {
        TRVDocXReader reader;
        reader.OnNewUnicodeText = [](TCustomRVMSWordReader*, const String&, TRVRTFPosition) {};
        reader.OnTable = [](TCustomRVMSWordReader*, TRVRTFTableEventKind, bool, bool&) {};
        rtl::TBytesStream in(bytes);
        if (!reader.ReadFromStream(&in)) State.SkipWithError("read failed");
    }
    Counters(State, index);
    Label(State, index);
}

// Baseline of RTF: the RTF reader with empty handlers.
void BM_PeerRTFReader(benchmark::State& State) {
    const int index = static_cast<int>(State.range(0));
    const std::string& bytes = Bytes(index);
    for (auto _ : State) {
        TRVRTFReader reader;
        reader.OnNewText = [](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) {};
        reader.OnNewUnicodeText = [](TCustomRVMSWordReader*, const String&, TRVRTFPosition) {};
        rtl::TBytesStream in(bytes);
        if (!reader.ReadFromStream(&in)) State.SkipWithError("read failed");
    }
    Counters(State, index);
    Label(State, index);
}

}  // namespace

BENCHMARK(BM_PeerImport)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDocxUnzip)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDocxUnzipAndParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerDocxReader)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRTFReader)->DenseRange(3, 5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RVBenchEngineMain(argc, argv); }
