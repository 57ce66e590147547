// Throughput of the RTF reader alone (empty event handlers, no document) over a generated
// document of about 300 pages with character and paragraph formatting and a few hundred styles,
// beside copying and scanning the same bytes; and the whole import of the same document (30 and
// 300 pages) into a document through the import builder, in pages/s and MB/s. Every page of the
// document has a table of three rows (one with boundaries of its own), every fifth table a
// nested one; on every page numbered items on two levels and bulleted items, hyperlinks, two
// footnotes and a small PNG picture. A hostile table of many rows with boundaries of their own is
// imported beside.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <map>

#include "BenchSupport.h"
#include "document/fmxCRVData.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "tables/fmxRVTable.h"

namespace {

const std::string& Document(int Pages = 300) {
    static std::map<int, std::string> Docs;
    std::string& Cached = Docs[Pages];
    if (!Cached.empty()) return Cached;
    Cached = [Pages] {
        std::string S = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl";
        const char* Fonts[] = {"Times New Roman", "Arial", "Courier New", "Georgia", "Verdana", "Tahoma"};
        for (int i = 0; i < 6; ++i)
            S += "{\\f" + std::to_string(i) + "\\froman\\fcharset0 " + Fonts[i] + ";}";
        S += "{\\f6\\fcharset204 Times New Roman Cyr;}}\n{\\colortbl;";
        for (int i = 0; i < 16; ++i)
            S += "\\red" + std::to_string(i * 16) + "\\green" + std::to_string(255 - i * 8) + "\\blue" + std::to_string(i * 5) + ";";
        S += "}\n{\\stylesheet{\\s0\\snext0 Normal;}";
        for (int i = 1; i <= 300; ++i) {
            if (i % 3 == 0)
                S += "{\\*\\cs" + std::to_string(i) + "\\additive\\sbasedon0\\b\\cf" + std::to_string(i % 16) +
                     " Char Style " + std::to_string(i) + ";}";
            else
                S += "{\\s" + std::to_string(i) + "\\sbasedon0\\snext0\\li" + std::to_string(i * 10) + "\\sa120\\fs" +
                     std::to_string(20 + i % 8) + " Para Style " + std::to_string(i) + ";}";
        }
        S += "}\n{\\*\\listtable"
             "{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
             "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'04\\'00.\\'01);}"
             "{\\levelnumbers\\'01\\'03;}\\fi-360\\li1440}\\listid1}"
             "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}{\\levelnumbers;}"
             "\\f1\\fi-360\\li720}\\listid2}}\n{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}"
             "{\\listoverride\\listid2\\ls2}}\n";
        S += "{\\info{\\title Generated}{\\author Bench}}\\paperw12240\\paperh15840\\margl1440\\margr1440\n";
        const char* Words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit,",
                               "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                               "magna", "aliqua."};
        // About 300 pages of 40 paragraphs of about 60 words.
        // A 2 x 2 PNG picture.
        const std::string Png = "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001249444154789c63"
                                "f8cfc0c000c20cff8100001fee05fb0bd9688b0000000049454e44ae426082";
        for (int p = 0; p < Pages * 40; ++p) {
            int Style = 1 + p % 300;
            if (Style % 3 == 0) ++Style;
            // Per page: numbered items on two levels (paragraphs 4 to 7), bulleted items (30 to 32).
            const int InPage = p % 40;
            std::string List;
            if (InPage >= 4 && InPage < 8)
                List = "\\ls1\\ilvl" + std::to_string(InPage % 2) + (InPage % 2 ? "\\fi-360\\li1440" : "\\fi-360\\li720");
            else if (InPage >= 30 && InPage < 33)
                List = "\\ls2\\ilvl0\\fi-360\\li720";
            S += "\\pard\\plain\\s" + std::to_string(Style) + "\\qj" +
                 (List.empty() ? "\\li" + std::to_string(p % 7 * 120) : List) +
                 "\\sb60\\sa60\\sl276\\slmult1\\f" + std::to_string(p % 6) + "\\fs22 ";
            // Per page: a picture (paragraph 10), hyperlinks (12 and 25), footnotes (15 and 35).
            if (InPage == 10) S += "{\\pict\\pngblip\\picwgoal600\\pichgoal600 " + Png + "}";
            if (InPage == 12 || InPage == 25)
                S += "{\\field{\\*\\fldinst HYPERLINK \"https://example.com/p" + std::to_string(p) +
                     "\"}{\\fldrslt {\\ul\\cf2 a link}}} ";
            for (int w = 0; w < 60; ++w) {
                const char* Word = Words[(p * 7 + w) % 19];
                switch ((p + w) % 23) {
                case 3: S += std::string("{\\b ") + Word + "}"; break;
                case 7: S += std::string("{\\i\\cf") + std::to_string(w % 16) + " " + Word + "}"; break;
                case 11: S += std::string("{\\cs") + std::to_string(3 * (1 + w % 90)) + " " + Word + "}"; break;
                case 13: S += "caf\\'e9"; break;
                case 17: S += "\\u1078?\\u1079?"; break;
                case 19: S += std::string("{\\ul\\fs28 ") + Word + "}"; break;
                default: S += Word;
                }
                S += w % 12 == 11 ? "\n" : " ";
            }
            if (InPage == 15 || InPage == 35)
                S += "{\\super\\chftn}{\\footnote\\pard\\plain\\fs20{\\super\\chftn} Note " + std::to_string(p) +
                     " with {\\i some} text.}";
            S += "\\par\n";
            // One table a page (three rows of three cells, the middle row with boundaries of its
            // own), every fifth with a table nested in its first cell.
            if (p % 40 == 39) {
                const bool Nested = p / 40 % 5 == 4;
                for (int r = 0; r < 3; ++r) {
                    std::string Def = "\\trowd\\trgaph108\\trleft0";
                    for (int c = 1; c <= 3; ++c)
                        Def += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx" +
                               std::to_string(c * 3000 + (r == 1 ? 500 : 0));
                    S += Def + "\n\\pard\\plain\\intbl\\f0\\fs22 ";
                    for (int c = 0; c < 3; ++c) {
                        if (Nested && r == 0 && c == 0)
                            S += "{\\pard\\intbl\\itap2 x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd"
                                 "\\cellx1000\\cellx2000\\nestrow}}\\pard\\intbl\\itap1 ";
                        S += std::string(Words[(p + r * 3 + c) % 19]) + " " + Words[(p + c) % 19] + "\\cell ";
                    }
                    S += Def + "\\row\n";
                }
            }
        }
        S += "}";
        return S;
    }();
    return Cached;
}

// A root document with its own style sheet, sequence and marker lists, as a viewer's document is.
using TBenchRoot = BenchRoot;

void BM_RTFReader(benchmark::State& State) {
    const std::string& Doc = Document();
    for (auto _ : State) {
        TRVRTFReader Reader;
        size_t Runs = 0;
        Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) { ++Runs; };
        Reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String&, TRVRTFPosition) { ++Runs; };
        Reader.OnStyleSheet = [](rtl::TObject*) {};
        rtl::TBytesStream Stream(Doc);
        if (!Reader.ReadFromStream(&Stream)) State.SkipWithError("read failed");
        benchmark::DoNotOptimize(Runs);
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
    State.counters["MB"] = double(Doc.size()) / 1e6;
}
BENCHMARK(BM_RTFReader)->Unit(benchmark::kMillisecond);

// The reader with empty handlers over the document of Pages pages: the baseline of the import.
void BM_RTFReaderPages(benchmark::State& State) {
    const int Pages = static_cast<int>(State.range(0));
    const std::string& Doc = Document(Pages);
    for (auto _ : State) {
        TRVRTFReader Reader;
        Reader.OnNewText = [](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) {};
        Reader.OnNewUnicodeText = [](TCustomRVMSWordReader*, const String&, TRVRTFPosition) {};
        rtl::TBytesStream Stream(Doc);
        if (!Reader.ReadFromStream(&Stream)) State.SkipWithError("read failed");
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RTFReaderPages)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// How many items of each kind an import made: that the document really carries what the
// generator wrote (counted once, outside the timed runs).
struct TImportKinds {
    Integer Markers = 0, Pictures = 0, Notes = 0, Links = 0, Tables = 0, Lists = 0;
};

TImportKinds CountImportKinds(const std::string& Doc) {
    TRVStyle Style;
    TBenchRoot Root(&Style);
    TRVRTFReaderProperties Props(&Root);
    rtl::TBytesStream Stream(Doc);
    TImportKinds K;
    if (!Props.ReadFromStream(&Stream, &Root, false, rvlfRTF)) return K;
    for (Integer i = 0; i < Root.ItemCount(); ++i) {
        TCustomRVItemInfo* Item = Root.GetItem(i);
        switch (Item->StyleNo) {
        case rvsListMarker: ++K.Markers; break;
        case rvsPicture: case rvsHotPicture: ++K.Pictures; break;
        case rvsFootnote: case rvsEndnote: ++K.Notes; break;
        case rvsTable: ++K.Tables; break;
        default: break;
        }
        if (Item->StyleNo >= 0 && Style.TextStyles()->Items(Item->StyleNo)->Jump()) ++K.Links;
    }
    K.Lists = Style.ListStyles()->Count();
    return K;
}

void KindCounters(benchmark::State& State, const TImportKinds& K) {
    State.counters["markers"] = K.Markers;
    State.counters["pictures"] = K.Pictures;
    State.counters["notes"] = K.Notes;
    State.counters["links"] = K.Links;
    State.counters["tables"] = K.Tables;
    State.counters["lists"] = K.Lists;
}

// The whole import: reader, builder, items and styles of a new document (style creation
// included, the document and its style sheet made fresh for each run).
void BM_RTFImport(benchmark::State& State) {
    const int Pages = static_cast<int>(State.range(0));
    const std::string& Doc = Document(Pages);
    KindCounters(State, CountImportKinds(Doc));
    Integer Items = 0, Styles = 0;
    for (auto _ : State) {
        TRVStyle Style;
        TBenchRoot Root(&Style);
        TRVRTFReaderProperties Props(&Root);
        rtl::TBytesStream Stream(Doc);
        if (!Props.ReadFromStream(&Stream, &Root, false, rvlfRTF)) State.SkipWithError("import failed");
        Root.MassSimpleConcateAll();
        Items = Root.ItemCount();
        Styles = Style.TextStyles()->Count() + Style.ParaStyles()->Count();
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["items"] = Items;
    State.counters["styles"] = Styles;
}
BENCHMARK(BM_RTFImport)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// A hostile table: Rows rows, each with boundaries of its own, imported within the grid bounds;
// the time per row stays flat from 10,000 to 100,000 rows.
void BM_RTFImportHostileTable(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    std::string Doc = "{\\rtf1\\ansi ";
    for (int r = 0; r < Rows; ++r)
        Doc += "\\trowd\\cellx" + std::to_string(100 + r) + "\\cellx" + std::to_string(200000 - r) +
               "\\pard\\intbl a\\cell b\\cell\\row\n";
    Doc += "\\pard}";
    Integer Cols = 0;
    for (auto _ : State) {
        TRVStyle Style;
        TBenchRoot Root(&Style);
        TRVRTFReaderProperties Props(&Root);
        rtl::TBytesStream Stream(Doc);
        if (!Props.ReadFromStream(&Stream, &Root, false, rvlfRTF)) State.SkipWithError("import failed");
        if (auto* T = Root.ItemCount() ? dynamic_cast<TRVTableItemInfo*>(Root.GetItem(0)) : nullptr) Cols = T->ColCount();
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["cols"] = Cols;
}
BENCHMARK(BM_RTFImportHostileTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: copying the same bytes out of a stream in 4096-byte blocks.
void BM_CopySameBytes(benchmark::State& State) {
    const std::string& Doc = Document();
    std::string Copy(Doc.size(), '\0');
    for (auto _ : State) {
        rtl::TBytesStream Stream(Doc);
        size_t At = 0;
        char Buffer[4096];
        for (;;) {
            Integer N = Stream.Read(Buffer, sizeof Buffer);
            if (N <= 0) break;
            std::memcpy(&Copy[At], Buffer, size_t(N));
            At += size_t(N);
        }
        benchmark::DoNotOptimize(Copy.data());
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

// Baseline: one pass over the bytes counting braces and backslashes.
void BM_ScanSameBytes(benchmark::State& State) {
    const std::string& Doc = Document();
    for (auto _ : State) {
        size_t Count = 0;
        for (char C : Doc) Count += C == '{' || C == '}' || C == '\\';
        benchmark::DoNotOptimize(Count);
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
}
BENCHMARK(BM_ScanSameBytes)->Unit(benchmark::kMillisecond);

// ---- lists, pictures, hyperlinks and notes
// The same kind of document with every fifth paragraph in a numbered list and every seventh in a
// bullet list, a hyperlink in every tenth, a footnote in every twentieth and a small PNG picture
// in every fortieth.
const std::string& ObjectsDocument(int Pages) {
    static std::map<int, std::string> Docs;
    std::string& Cached = Docs[Pages];
    if (!Cached.empty()) return Cached;
    std::string S = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}\n{\\*\\listtable"
                    "{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
                    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}"
                    "{\\list\\listtemplateid2{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}{\\levelnumbers;}"
                    "\\f1\\fi-360\\li720}\\listid2}}\n{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}"
                    "{\\listoverride\\listid2\\ls2}}\n";
    const std::string Png = "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001249444154789c63"
                            "f8cfc0c000c20cff8100001fee05fb0bd9688b0000000049454e44ae426082";
    const char* Words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit,"};
    for (int p = 0; p < Pages * 40; ++p) {
        S += "\\pard\\plain";
        if (p % 5 == 0) S += "\\ls1\\ilvl0\\fi-360\\li720";
        else if (p % 7 == 0) S += "\\ls2\\ilvl0\\fi-360\\li720";
        S += "\\fs22 ";
        for (int w = 0; w < 60; ++w) {
            S += Words[(p + w) % 8];
            S += w % 12 == 11 ? "\n" : " ";
        }
        if (p % 10 == 3) S += "{\\field{\\*\\fldinst HYPERLINK \"https://example.com/p" + std::to_string(p) + "\"}{\\fldrslt link}}";
        if (p % 20 == 9) S += "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note " + std::to_string(p) + ".}";
        if (p % 40 == 17) S += "{\\pict\\pngblip\\picwgoal600\\pichgoal600 " + Png + "}";
        S += "\\par\n";
    }
    S += "}";
    Cached = S;
    return Cached;
}

void BM_RTFReaderObjects(benchmark::State& State) {
    const int Pages = static_cast<int>(State.range(0));
    const std::string& Doc = ObjectsDocument(Pages);
    for (auto _ : State) {
        TRVRTFReader Reader;
        Reader.OnNewText = [](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) {};
        Reader.OnNewUnicodeText = [](TCustomRVMSWordReader*, const String&, TRVRTFPosition) {};
        rtl::TBytesStream Stream(Doc);
        if (!Reader.ReadFromStream(&Stream)) State.SkipWithError("read failed");
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RTFReaderObjects)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RTFImportObjects(benchmark::State& State) {
    const int Pages = static_cast<int>(State.range(0));
    const std::string& Doc = ObjectsDocument(Pages);
    Integer Items = 0, Lists = 0;
    for (auto _ : State) {
        TRVStyle Style;
        TBenchRoot Root(&Style);
        TRVRTFReaderProperties Props(&Root);
        rtl::TBytesStream Stream(Doc);
        if (!Props.ReadFromStream(&Stream, &Root, false, rvlfRTF)) State.SkipWithError("import failed");
        Items = Root.ItemCount();
        Lists = Style.ListStyles()->Count();
    }
    State.SetBytesProcessed(State.iterations() * Int64(Doc.size()));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["items"] = Items;
    State.counters["lists"] = Lists;
}
BENCHMARK(BM_RTFImportObjects)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchEngineMain(argc, argv); }
