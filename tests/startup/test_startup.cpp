#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "document/fmxRVItem.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVMessages.h"
#include "document/fmxRVCustomRTFReadProps.h"
#include "foundation/fmxRVThumbMaker.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"
#include "rtl/Persistence.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "startup/fmxRVStartup.h"
#include "tables/fmxRVTable.h"

namespace {

// A table whose rows log what runs; row "bad" raises when asked to.
std::vector<std::string> gLog;
bool gFailInit = false;
bool gFailFini = false;

void InitA() { gLog.push_back("init A"); }
void FiniA() { gLog.push_back("fini A"); }
void InitB() { gLog.push_back("init B"); }
void FiniC() { gLog.push_back("fini C"); }
void InitBad() {
    if (gFailInit) throw std::runtime_error("start-up failed");
    gLog.push_back("init bad");
}
void FiniBad() {
    gLog.push_back("fini bad");
    if (gFailFini) throw std::runtime_error("shutdown failed");
}
void InitD() { gLog.push_back("init D"); }
void FiniD() { gLog.push_back("fini D"); }

std::vector<TRVStartupUnit> TestTable() {
    return {{1, "A", InitA, FiniA},
            {2, "B", InitB, nullptr},
            {3, "C", nullptr, FiniC},
            {4, "bad", InitBad, FiniBad},
            {5, "D", InitD, FiniD}};
}

class StartupSequence : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gFailInit = gFailFini = false;
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(StartupSequence, InitializationsRunOnceInOrderAndFinalizationsInReverse) {
    TRVStartupSequence seq(TestTable());
    seq.Initialize();
    EXPECT_EQ(gLog, (Log{"init A", "init B", "init bad", "init D"}));
    for (Integer i = 0; i < 5; ++i) EXPECT_TRUE(seq.Initialized(i));
    seq.Initialize();  // every row has run: nothing runs again
    EXPECT_EQ(gLog.size(), 4u);
    gLog.clear();
    seq.Finalize();
    EXPECT_EQ(gLog, (Log{"fini D", "fini bad", "fini C", "fini A"}));
    seq.Finalize();  // nothing initialized any more
    EXPECT_EQ(gLog.size(), 4u);
    gLog.clear();
    seq.Initialize();  // a new start after a shutdown runs everything again
    EXPECT_EQ(gLog, (Log{"init A", "init B", "init bad", "init D"}));
    seq.Finalize();
}

TEST_F(StartupSequence, AFailedInitializationUndoesTheRowsBeforeIt) {
    TRVStartupSequence seq(TestTable());
    gFailInit = true;
    EXPECT_THROW(seq.Initialize(), std::runtime_error);
    EXPECT_EQ(gLog, (Log{"init A", "init B", "fini C", "fini A"}));
    for (Integer i = 0; i < 5; ++i) EXPECT_FALSE(seq.Initialized(i));
    gFailInit = false;
    gLog.clear();
    seq.Initialize();
    EXPECT_EQ(gLog, (Log{"init A", "init B", "init bad", "init D"}));
    seq.Finalize();
}

TEST_F(StartupSequence, AFailedFinalizationDoesNotStopTheOthers) {
    TRVStartupSequence seq(TestTable());
    seq.Initialize();
    gLog.clear();
    gFailFini = true;
    EXPECT_THROW(seq.Finalize(), std::runtime_error);
    EXPECT_EQ(gLog, (Log{"fini D", "fini bad", "fini C", "fini A"}));
    for (Integer i = 0; i < 5; ++i) EXPECT_FALSE(seq.Initialized(i));
}

TEST(EngineStartup, TheTableIsInStartupOrder) {
    const std::vector<TRVStartupUnit>& units = RVEngineStartupUnits();
    ASSERT_FALSE(units.empty());
    std::set<std::string> names;
    for (size_t i = 0; i < units.size(); ++i) {
        EXPECT_GE(units[i].Order, 1);
        EXPECT_LE(units[i].Order, 33);
        if (i > 0) {
            EXPECT_GT(units[i].Order, units[i - 1].Order) << units[i].UnitName;
        }
        EXPECT_TRUE(names.insert(units[i].UnitName).second) << units[i].UnitName;
        EXPECT_TRUE(units[i].Initialization || units[i].Finalization) << units[i].UnitName;
    }
    auto orderOf = [&](const std::string& name) {
        for (const TRVStartupUnit& u : units)
            if (name == u.UnitName) return u.Order;
        return 0;
    };
    EXPECT_EQ(orderOf("fmxRVMessages"), 4);
    EXPECT_EQ(orderOf("fmxRVAnimate"), 2);
    EXPECT_EQ(orderOf("fmxRVDefReadProps"), 14);
    EXPECT_EQ(orderOf("fmxRodoVuda"), 18);
    EXPECT_EQ(orderOf("fmxRVItem"), 19);
    EXPECT_EQ(orderOf("fmxRVLabelItem"), 20);
    EXPECT_EQ(orderOf("fmxRVSeqItem"), 21);
    EXPECT_EQ(orderOf("fmxRVGrHandler"), 24);
    EXPECT_EQ(orderOf("fmxRVSvgSkiaFM"), 29);
}

TEST(EngineStartup, InitMakesTheSingletonsAndRegistrationsAndFiniTakesThemBack) {
    ASSERT_FALSE(rv_engine_initialized());
    EXPECT_EQ(RVMessagingSystem(), nullptr);
    EXPECT_EQ(RVThumbnailMaker(), nullptr);
    EXPECT_EQ(rtl::FindIdentToInt(u"TRVFontCharset"), nullptr);
    EXPECT_EQ(RVWordEnumThreadClass, nullptr);

    rv_engine_init();
    EXPECT_TRUE(rv_engine_initialized());
    // Root viewer controls make their live-spelling thread as a TRVWordEnumThread (row 18).
    ASSERT_NE(RVWordEnumThreadClass, nullptr);
    EXPECT_NE(dynamic_cast<TRVWordEnumThread*>(RVWordEnumThreadClass().get()), nullptr);
    TRVMessagingSystem* queue = RVMessagingSystem();
    TRVThumbnailMaker* thumbs = RVThumbnailMaker();
    ASSERT_NE(queue, nullptr);
    ASSERT_NE(thumbs, nullptr);
    // The graphic handler knows SVG pictures and their dialog caption.
    std::unique_ptr<TRVGraphicFM> svg = RVGetGraphicHandler()->CreateGraphicByType(rvgtSVG);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->ClassName(), u"TRVSvgImageSkiaFM");
    EXPECT_NE(RVGetGraphicHandler()->GetFileDialogFilter().find(u"Scalable Vector Graphics"), String::npos);
    // Charset identifiers resolve in component streams.
    rtl::TIdentToInt identToInt = rtl::FindIdentToInt(u"TRVFontCharset");
    ASSERT_NE(identToInt, nullptr);
    Integer charset = 0;
    EXPECT_TRUE(identToInt(u"RUSSIAN_CHARSET", charset));
    EXPECT_EQ(charset, 204);
    // Style and document-object classes can be created by name.
    EXPECT_NE(rtl::GetClass(u"TFontInfo"), nullptr);
    EXPECT_NE(rtl::GetClass(u"TRVListInfo"), nullptr);
    EXPECT_NE(rtl::GetClass(u"TRVDocObject"), nullptr);
    for (const char16_t* name : {u"TParaInfo", u"TRVTabInfo", u"TRVPrint", u"TCustomRVPrint"})
        EXPECT_EQ(rtl::GetClass(name) ? rtl::GetClass(name)->Name : String(), name);
    EXPECT_NE(RVFMXCanvasSkiaClass, nullptr);
    // The factory makes picture items.
    std::unique_ptr<TCustomRVItemInfo> pic(RVCreateItem(rvsPicture, nullptr));
    std::unique_ptr<TCustomRVItemInfo> hot(RVCreateItem(rvsHotPicture, nullptr));
    EXPECT_NE(dynamic_cast<TRVGraphicItemInfo*>(pic.get()), nullptr);
    EXPECT_NE(dynamic_cast<TRVHotGraphicItemInfo*>(hot.get()), nullptr);
    // ... and the other built-in kinds of the item unit.
    for (Integer styleNo : {rvsBreak, rvsTab, rvsBullet, rvsHotspot, rvsComponent, rvsLabel, rvsSequence,
             rvsFootnote, rvsEndnote, rvsNoteReference, rvsSidenote, rvsTextBox}) {
        std::unique_ptr<TCustomRVItemInfo> item(RVCreateItem(styleNo, nullptr));
        ASSERT_NE(item, nullptr) << styleNo;
        EXPECT_EQ(item->StyleNo, styleNo);
    }
    // Tables (row 10): -60 is the factory's table class and the factory makes tables.
    EXPECT_EQ(RVGetItemFactory()->TableItemClass, RVItemClassOf<TRVTableItemInfo>());
    EXPECT_EQ(RVGetItemFactory()->TableStyleNo, rvsTable);
    std::unique_ptr<TCustomRVItemInfo> table(RVCreateItem(rvsTable, nullptr));
    EXPECT_NE(dynamic_cast<TRVTableItemInfo*>(table.get()), nullptr);
    table.reset();
    // The marker is the engine's although item kinds were registered (row 8) before the
    // built-in kinds were set (row 19).
    std::unique_ptr<TCustomRVItemInfo> marker(RVCreateItem(rvsListMarker, nullptr));
    EXPECT_NE(dynamic_cast<TRVMarkerItemInfo*>(marker.get()), nullptr);
    EXPECT_NE(rtl::GetClass(u"TButton"), nullptr);
    // The queue runs: a posted message arrives.
    rtl::TObject target;
    int got = 0;
    queue->RegisterMessageHandler(&target, 1034, [&](TRVMessage& m) { got = static_cast<int>(m.WParam); });
    RVPostMessage(&target, 1034, 5, 0, false);
    QElapsedTimer t;
    t.start();
    while (got == 0 && t.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(got, 5);

    rv_engine_init();  // a second start-up changes nothing
    EXPECT_EQ(RVMessagingSystem(), queue);
    EXPECT_EQ(RVThumbnailMaker(), thumbs);
    rv_engine_fini();  // the matching shutdown of the second start-up leaves everything running
    EXPECT_TRUE(rv_engine_initialized());
    EXPECT_EQ(RVMessagingSystem(), queue);
    EXPECT_NE(rtl::GetClass(u"TFontInfo"), nullptr);

    RVGetItemFactory();
    rv_engine_fini();
    EXPECT_FALSE(rv_engine_initialized());
    EXPECT_EQ(RVMessagingSystem(), nullptr);
    EXPECT_EQ(RVThumbnailMaker(), nullptr);
    EXPECT_EQ(RVGetExistingItemFactory(), nullptr);
    EXPECT_EQ(rtl::FindIdentToInt(u"TRVFontCharset"), nullptr);
    EXPECT_EQ(rtl::GetClass(u"TFontInfo"), nullptr);
    EXPECT_EQ(RVFMXCanvasSkiaClass, nullptr);
    EXPECT_EQ(RVWordEnumThreadClass, nullptr);
    // The table class went with the factory: a factory made now has none.
    EXPECT_EQ(RVGetItemFactory()->TableItemClass, nullptr);
    fmxRVItemFinalization();
    // A handler made after shutdown starts without the SVG class.
    EXPECT_EQ(RVGetGraphicHandler()->CreateGraphicByType(rvgtSVG), nullptr);
    RVFreeGraphicHandler();
    rv_engine_fini();  // one too many: nothing happens
    EXPECT_FALSE(rv_engine_initialized());

    // A second run of the whole sequence works the same.
    rv_engine_init();
    EXPECT_NE(RVMessagingSystem(), nullptr);
    EXPECT_NE(rtl::FindIdentToInt(u"TRVFontCharset"), nullptr);
    EXPECT_NE(RVFMXCanvasSkiaClass, nullptr);
    rv_engine_fini();
    EXPECT_EQ(RVMessagingSystem(), nullptr);
    RVFreeGraphicHandler();
    // Leave the drawing wrapper as the program starts with it, for tests that draw afterwards.
    RVFMXCanvasSkiaClass = &RVCreateFMXCanvasSkia;
}

// The import builder is what controls make as their RTF and DOCX settings while the engine runs:
// before the start-up and after the shutdown they get settings alone, which read nothing.
TEST(EngineStartup, ControlsReadWordFilesThroughTheBuilderWhileTheEngineRuns) {
    ASSERT_FALSE(rv_engine_initialized());
    EXPECT_FALSE(static_cast<bool>(RVRTFReaderPropertiesFactory));
    EXPECT_EQ(RVCreateRTFReaderProperties(nullptr)->ClassName(), u"TRVCustomRTFReaderProperties");

    rv_engine_init();
    {
        TRVStyle style;
        TRodoVuda v;
        v.SetStyle(&style);
        ASSERT_NE(v.RTFReadProperties(), nullptr);
        EXPECT_EQ(v.RTFReadProperties()->ClassName(), u"TRVRTFReaderProperties");
        rtl::TMemoryStream s;
        s.WriteBytes("{\\rtf1 Hello\\par}");
        s.SetPosition(0);
        EXPECT_TRUE(v.LoadRTFFromStream(&s));
        ASSERT_EQ(v.ItemCount(), 1);
        EXPECT_EQ(v.GetItemText(0), u"Hello");
    }
    rv_engine_fini();
    EXPECT_FALSE(static_cast<bool>(RVRTFReaderPropertiesFactory));
    {
        TRVStyle style;
        TRodoVuda v;
        v.SetStyle(&style);
        rtl::TMemoryStream s;
        s.WriteBytes("{\\rtf1 Hello\\par}");
        s.SetPosition(0);
        EXPECT_FALSE(v.LoadRTFFromStream(&s));
        EXPECT_EQ(v.RTFReadProperties()->RTFErrorCode, rtf_ec_Assertion);
        EXPECT_EQ(v.ItemCount(), 0);
    }
    RVFreeGraphicHandler();
    // Leave the drawing wrapper as the program starts with it, for tests that draw afterwards.
    RVFMXCanvasSkiaClass = &RVCreateFMXCanvasSkia;
}
