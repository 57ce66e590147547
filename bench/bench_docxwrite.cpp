// Saving a generated document as DOCX in memory, beside the binary RVF save and the RTF save of
// the same document in the same run: 30 and 300 pages (the document of bench_rvf), plain and
// rich (list paragraphs, footnotes, captions, small pictures). Each figure is reported in MB/s
// of XML written (before compression) and in pages per second. The deflate part is measured on
// its own by zipping the parts of the same package alone, at levels 1, 6 (the writer's) and 9,
// with the package size, so the rest of the export is the DOCX figure minus the zip figure.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVZip.h"
#include "support/RVTestDocGen.h"

namespace {

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<BenchRoot> Doc;
    // The parts of one package, for the zip-only figures.
    std::vector<std::pair<std::string, std::string>> Parts;
    int64_t XmlBytes = 0;
};

Fixture& DocxDocument(int Pages, bool Rich) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Fixture>> docs;
    auto& f = docs[{Pages, Rich}];
    if (!f) {
        rvtest::RVTestRegisterItemKinds();
        f = std::make_unique<Fixture>();
        rvtest::TRVTestDocGenOptions o = Rich ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
        o.Pages = Pages;
        rvtest::RVTestFillStyles(&f->Style, o);
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        rvtest::RVTestGenerateDocument(f->Doc.get(), o);
        TRVMemoryStream s;
        TCustomRVData* none[6] = {};
        RVSaveDocXPackage(f->Doc.get(), &s, false, 0xFFFFFFFFu, nullptr, none);
        s.SetPosition(0);
        TRVZipUnpacker u;
        if (u.OpenZipStream(&s))
            for (Integer i = 0; i < u.FileCount(); ++i)
                if (std::unique_ptr<TRVMemoryStream> e = u.ExtractFileByIndex(i)) {
                    f->Parts.emplace_back(u.GetFileNames(i),
                        std::string(static_cast<const char*>(e->Memory()), static_cast<size_t>(e->Size())));
                    f->XmlBytes += e->Size();
                }
    }
    return *f;
}

enum TDocxFormat { fmtDocX, fmtRVFBin, fmtRTFSave };

void SaveDocx(benchmark::State& state, TDocxFormat Format, bool Rich) {
    const int pages = static_cast<int>(state.range(0));
    Fixture& f = DocxDocument(pages, Rich);
    f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        bool ok = false;
        if (Format == fmtDocX) {
            TCustomRVData* none[6] = {};
            ok = RVSaveDocXPackage(f.Doc.get(), &s, false, 0xFFFFFFFFu, nullptr, none);
        } else if (Format == fmtRVFBin) {
            ok = f.Doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, true);
        } else {
            TRVRTFSavingData sd;
            ok = f.Doc->SaveRTFToStream(&s, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false);
        }
        if (!ok) state.SkipWithError("save failed");
        bytes = Format == fmtDocX ? f.XmlBytes : s.Size();
        state.counters["output"] = static_cast<double>(s.Size());
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
}

// The parts of the package zipped alone at a deflate level: the deflate share of the export.
void ZipOnly(benchmark::State& state, bool Rich) {
    const int pages = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    Fixture& f = DocxDocument(pages, Rich);
    for (auto _ : state) {
        TRVMemoryStream s;
        TRVZipPacker zip;
        zip.CreateZipInStream(&s);
        zip.CompressionLevel = level;
        zip.FixedDosDateTime = RVZipDosDateTime(2000, 1, 1, 0, 0, 0);
        for (const auto& [name, data] : f.Parts) zip.Add(name, data.data(), static_cast<Cardinal>(data.size()));
        zip.Close();
        state.counters["output"] = static_cast<double>(s.Size());
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * f.XmlBytes);
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages, benchmark::Counter::kIsRate);
}

void BM_SaveDocX(benchmark::State& state) { SaveDocx(state, fmtDocX, false); }
void BM_SaveDocXRVFBinary(benchmark::State& state) { SaveDocx(state, fmtRVFBin, false); }
void BM_SaveDocXRTF(benchmark::State& state) { SaveDocx(state, fmtRTFSave, false); }
void BM_SaveDocXRich(benchmark::State& state) { SaveDocx(state, fmtDocX, true); }
void BM_SaveDocXRVFBinaryRich(benchmark::State& state) { SaveDocx(state, fmtRVFBin, true); }
void BM_DocXZipOnly(benchmark::State& state) { ZipOnly(state, false); }
void BM_DocXZipOnlyRich(benchmark::State& state) { ZipOnly(state, true); }

}  // namespace

BENCHMARK(BM_SaveDocX)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocXRVFBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocXRTF)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocXRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocXRVFBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXZipOnly)->Args({300, 1})->Args({300, 6})->Args({300, 9})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocXZipOnlyRich)->Args({30, 6})->Args({300, 6})->Unit(benchmark::kMillisecond);
