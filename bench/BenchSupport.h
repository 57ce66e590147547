// What several benchmarks share: a root document that owns the sequence and marker lists of its
// tree (as the viewer's document does in the program), and a main() for benchmarks that need the
// Qt application object (fonts, canvases).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QGuiApplication>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "startup/fmxRVStartup.h"

class BenchRoot : public TCustomRVData {
public:
    explicit BenchRoot(TRVStyle* Style) : FStyle(Style) {}
    ~BenchRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVSeqList* GetSeqList(bool AllowCreate) override {
        if (!FSeqList && AllowCreate) FSeqList = std::make_unique<TRVSeqList>();
        return FSeqList.get();
    }
    void DestroySeqList() override { FSeqList.reset(); }
    TRVMarkerList* GetMarkers(bool AllowCreate) override {
        if (!FMarkers && AllowCreate) FMarkers = std::make_unique<TRVMarkerList>();
        return FMarkers.get();
    }
    void DestroyMarkers() override { FMarkers.reset(); }
    TRVDataRootProperties Props;

private:
    TRVStyle* FStyle;
    std::unique_ptr<TRVSeqList> FSeqList;
    std::unique_ptr<TRVMarkerList> FMarkers;
};

// Runs the benchmarks with a Qt application object (off screen unless the environment chooses).
// AfterStart, when given, runs once the application object exists and before the benchmarks;
// BeforeExit, when given, runs after them while the application object still exists.
inline int RVBenchRun(int argc, char** argv, void (*AfterStart)(), void (*BeforeExit)()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (AfterStart) AfterStart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (BeforeExit) BeforeExit();
    return 0;
}

inline int RVBenchQtMain(int argc, char** argv, void (*BeforeExit)() = nullptr) {
    return RVBenchRun(argc, argv, nullptr, BeforeExit);
}

// The same with the engine's units initialized as the program's start-up does (the item classes
// of pictures, notes and fields, the picture formats), for benchmarks that read files.
inline int RVBenchEngineMain(int argc, char** argv) { return RVBenchRun(argc, argv, rv_engine_init, rv_engine_fini); }
