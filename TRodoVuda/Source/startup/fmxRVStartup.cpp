#include "startup/fmxRVStartup.h"

#include <exception>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVItem.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSidenote.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVMessages.h"
#include "foundation/fmxRVThumbMaker.h"
#include "foundation/fmxRVUtilsFM.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "style/fmxRVDefReadProps.h"
#include "layout/fmxRVAnimate.h"
#include "rtl/Threads.h"
#include "spelling/fmxRVSpellChecker.h"
#include "printing/fmxPtblRV.h"
#include "document/fmxRVFieldItems.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "spelling/fmxRVSpellCheckerServiceFM.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "rtl/StartupCode.h"

// ---------------------------------------------------------------- TRVStartupSequence

RTL_STARTUP_CODE TRVStartupSequence::TRVStartupSequence(std::vector<TRVStartupUnit> Units)
    : FUnits(std::move(Units)), FCounters(FUnits.size(), 0) {}

RTL_STARTUP_CODE void TRVStartupSequence::Initialize() {
    std::vector<size_t> done;
    try {
        for (size_t i = 0; i < FUnits.size(); ++i) {
            if (FCounters[i] != 0) continue;
            if (FUnits[i].Initialization) FUnits[i].Initialization();
            FCounters[i] = 1;
            done.push_back(i);
        }
    } catch (...) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            FCounters[*it] = 0;
            try {
                if (FUnits[*it].Finalization) FUnits[*it].Finalization();
            } catch (...) {
                // The first failure is the one reported.
            }
        }
        throw;
    }
}

RTL_STARTUP_CODE void TRVStartupSequence::Finalize() {
    std::exception_ptr first;
    for (size_t i = FUnits.size(); i-- > 0;) {
        if (FCounters[i] == 0) continue;
        FCounters[i] = 0;
        try {
            if (FUnits[i].Finalization) FUnits[i].Finalization();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

// ---------------------------------------------------------------- the engine's table

namespace {

// The item unit's built-in kinds: pictures, breaks, tabs, bullets, hotspots, controls (with the
// framework controls they host) and list markers become the factory's classes. List markers
// are one of the factory's fixed kinds (-11), so their class is set with the others here.
RTL_STARTUP_CODE void InitItemUnit() {
    fmxRVItemGraphicInitialization();
    fmxRVItemBreaksInitialization();
    fmxRVItemControlInitialization();
    fmxRVMarkerInitialization();
}

RTL_STARTUP_CODE void InitGraphicHandler() { RVGetGraphicHandler(); }  // makes it and registers the standard classes
RTL_STARTUP_CODE void InitCanvasSkiaClass() { RVFMXCanvasSkiaClass = &RVCreateFMXCanvasSkia; }
// The HTML and Markdown loaders share the readers' row; the Markdown loader is released first.
RTL_STARTUP_CODE void InitImportLoaders() {
    fmxRVHtmlLoadInitialization();
    try {
        fmxRVMarkdownLoadInitialization();
    } catch (...) {
        fmxRVHtmlLoadFinalization();
        throw;
    }
}
RTL_STARTUP_CODE void FiniImportLoaders() {
    fmxRVMarkdownLoadFinalization();
    fmxRVHtmlLoadFinalization();
}
RTL_STARTUP_CODE void FiniCanvasSkiaClass() { RVFMXCanvasSkiaClass = nullptr; }

}  // namespace

// The engine's units in start-up order; finalizations run from the bottom up. A unit that joins
// the engine puts its row at its number below, in place of the comment that names it. Units
// whose start-up is only the release of constant string tables have no row: C++ keeps such
// tables as static data. Rows that the present relies on:
// - the message queue exists before any control is made (4);
// - the item factory and the graphic handler exist before any document is loaded: the factory
//   is made on first use (the first item-class registration or the first item created), the
//   handler at 24; a unit that sets an entry of RVBuiltInItemClasses does so in a row above the
//   first row that registers an item class, because the factory copies the entries when made;
// - the item factory is freed at 19, so the item-kind units finalized after it (8 to 13, tables
//   at 10 among them) find no factory and unregister nothing;
// - the SVG class (29) goes before the graphic handler that holds it is freed (24).
RTL_STARTUP_CODE const std::vector<TRVStartupUnit>& RVEngineStartupUnits() {
    static const std::vector<TRVStartupUnit> units = {
        {1, "fmxRVThumbMaker", RVCreateThumbnailMaker, RVFreeThumbnailMaker},
        // The finalization frees the animators manager if one was made.
        {2, "fmxRVAnimate", nullptr, RVFreeAnimatorsManager},
        {3, "fmxRVDocParams", RVRegisterDocObjectClassGroup, nullptr},
        {4, "fmxRVMessages", fmxRVMessagesInitialization, fmxRVMessagesFinalization},
        // 5 the RTF and DOCX import: the import builder (fmxRVRTFReadProps) becomes what every
        //   control makes as its import settings (RVCreateRTFReaderProperties); the readers
        //   fmxRVRTF and 6 fmxRVDocXReader, and 7 fmxRVMarkdownSave: constant tables only.
        {5, "fmxRVRTFReadProps", fmxRVRTFReadPropsInitialization, fmxRVRTFReadPropsFinalization},
        {8, "fmxRVSidenote", fmxRVSidenoteInitialization, fmxRVSidenoteFinalization},  // -206, -207
        {9, "fmxRVUtilsFM", fmxRVUtilsFMInitialization, fmxRVUtilsFMFinalization},  // charset names
        // Tables (-60); unregistered while the factory exists and the class is still the table class.
        {10, "fmxRVTable", fmxRVTableInitialization, fmxRVTableFinalization},
        // The print classes become creatable by name.
        {11, "fmxPtblRV", fmxPtblRVInitialization, fmxPtblRVFinalization},
        // Endnotes (-204), footnotes (-203) and note references (-205).
        {12, "fmxRVNote", fmxRVNoteInitialization, fmxRVNoteFinalization},
        // Page-number (-208) and page-count (-209) fields.
        {13, "fmxRVFieldItems", fmxRVFieldItemsInitialization, fmxRVFieldItemsFinalization},
        {14, "fmxRVDefReadProps", fmxRVDefReadPropsInitialization, fmxRVDefReadPropsFinalization},
        // 15 fmxRVClipboardWinFM: makes the clipboard wrapper TRVFMXWinClipboard; frees it.
        // 16 and 18's live-binding declarations have no counterpart here.
        // 17 the HTML and CSS reader units: constant tables only; the HTML loader installs the
        //   factory that gives every new root document its loader, and the Markdown loader
        //   becomes the document model's (load and insertion).
        {17, "fmxRVHtmlLoad", InitImportLoaders, FiniImportLoaders},
        // The built-in item classes become the factory's (also of a factory made earlier by a
        // registration); the finalization frees the item factory.
        // The live-spelling thread class of root viewer controls becomes TRVWordEnumThread
        // (the control declares the factory, spelling/ the class); the global
        // TRVDocumentPropertyAssignerList is made on first use and lives to the end.
        {18, "fmxRodoVuda", RVRegisterWordEnumThreadClass, RVUnregisterWordEnumThreadClass},
        {19, "fmxRVItem", InitItemUnit, fmxRVItemFinalization},
        {20, "fmxRVLabelItem", fmxRVLabelItemInitialization, fmxRVLabelItemFinalization},  // -200
        {21, "fmxRVSeqItem", fmxRVSeqItemInitialization, fmxRVSeqItemFinalization},  // -202
        // 23 the character-handling switches of the Unicode unit are constants, always on.
        {24, "fmxRVGrHandler", InitGraphicHandler, RVFreeGraphicHandler},
        // 25 fmxRVGraphicsFM: the picture classes become creatable by name when the graphic
        //   handler registers them (24).
        {26, "fmxRVStyle", fmxRVStyleInitialization, fmxRVStyleFinalization},
        {28, "fmxRVCanvasSkiaFM", InitCanvasSkiaClass, FiniCanvasSkiaClass},  // in fmxRVCanvasFM
        {29, "fmxRVSvgSkiaFM", RVRegisterSvgGraphicClass, RVUnregisterSvgGraphicClass},  // in fmxRVGrHandler
        // The PDF saver.
        {30, "fmxRVPDFSaveSkiaFM", fmxRVPDFSaveSkiaFMInitialization, fmxRVPDFSaveSkiaFMFinalization},
        // 31 the system spell-checking back end (fmxRVSpellCheckerSys): its dictionaries are
        //   linked in and freed with each checker, so there is no library to unload.
        {32, "fmxRVSpellCheckerServiceFM", RVInstallSpellCheckerService, RVRemoveSpellCheckerService},
        {33, "fmxRVSpellChecker", fmxRVSpellCheckerInitialization, fmxRVSpellCheckerFinalization},
    };
    return units;
}

namespace {
TRVStartupSequence& EngineSequence() {
    static TRVStartupSequence sequence(RVEngineStartupUnits());
    return sequence;
}
Integer gEngineInitCount = 0;
}  // namespace

RTL_STARTUP_CODE void rv_engine_init() {
    rtl::CheckMainThread("engine start-up");
    if (gEngineInitCount > 0) {
        ++gEngineInitCount;
        return;
    }
    EngineSequence().Initialize();
    gEngineInitCount = 1;
}

RTL_STARTUP_CODE void rv_engine_fini() {
    rtl::CheckMainThread("engine shutdown");
    if (gEngineInitCount == 0 || --gEngineInitCount != 0) return;
    EngineSequence().Finalize();
}

bool rv_engine_initialized() { return gEngineInitCount > 0; }
