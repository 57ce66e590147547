// The HTML loader on arbitrary bytes. The first byte chooses the entry point and the options:
// bits 0-1 a whole load into an empty document, an insertion into a non-empty document at an
// item given by the second byte, or the bytes as a CF_HTML clipboard text inserted the same way;
// bit 2 hidden text kept; bit 3 list levels not enforced; bit 4 the code page (none or UTF-8);
// bit 5 an ImportPicture handler that throws; bit 6 ids are no checkpoints; bit 7 the document
// uses style templates (the second byte's bits 2-3 choose how an insertion treats them, and the
// style sheet starts with a "Normal" template of its own). With bit 4 of the second byte a whole
// load goes into the document of a viewer control, so that the body's margins, colour and
// background picture reach the control. Checks: the document
// is consistent afterwards (style references, paragraphs, markers, checkpoints), the items of
// a non-empty document before and after the insertion point are still there, and the control's
// margins stay within the loader's bounds and its background picture, when set, has a graphic.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "FuzzRVF.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "layout/fmxRodoVuda.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

namespace {

void RegisterLoaderKinds() {
    static bool done = [] {
        RVGetGraphicHandler();
        RVRegisterSvgGraphicClass();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVMarkerInitialization();
        return true;
    }();
    (void)done;
}

// The test document with root events, so that pictures and links go through them.
class Root : public rvfuzz::Root {
public:
    using rvfuzz::Root::Root;
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVDataRootEvents Events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    RegisterLoaderKinds();
    const uint8_t flags = data[0];
    const uint8_t where = data[1];
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    auto style = rvfuzz::MakeStyle(3, 3, 1);
    Root plain(style.get());
    const int mode = flags & 3;
    // The control is made after the style sheet, so that it goes first.
    std::unique_ptr<TRodoVuda> control;
    if (mode == 0 && (where & 16)) {
        control = std::make_unique<TRodoVuda>();
        control->SetStyle(style.get());
    }
    TCustomRVData& doc = control ? *control->RVData : static_cast<TCustomRVData&>(plain);
    TRVHTMLReaderProperties props;
    props.SetSkipHiddenText((flags & 4) == 0);
    props.SetEnforceListLevels((flags & 8) == 0);
    props.SetIDAsCheckpoints((flags & 64) == 0);
    props.SetReadDocParameters(true);
    if (flags & 32)
        doc.GetRootEvents()->OnImportPicture = [](const TRVUnicodeString&, Integer, Integer, TRVGraphicFM*&) {
            throw std::runtime_error("picture handler failed");
        };
    if (flags & 128) {
        doc.GetRootProperties()->UseStyleTemplates = true;
        doc.GetRootProperties()->StyleTemplateInsertMode = TRVStyleTemplateInsertMode((where >> 2) % 3);
        TRVStyleTemplate* normal = style->StyleTemplates()->Add();
        normal->SetName(u"Normal");
        normal->SetKind(rvstkPara);
    }
    TRVHTMLDocumentLoader loader(&props);
    Integer before = 0;
    if (mode != 0) {
        doc.AddNLW(u"first", 0, 0, TRVTag(), false);
        doc.AddNLW(u"second", 1, 1, TRVTag(), false);
        doc.AddNLW(u"third", 2, 2, TRVTag(), false);
        before = doc.ItemCount();
    }
    TCustomRVItemInfo* firstItem = mode != 0 ? doc.GetItem(0) : nullptr;
    TCustomRVItemInfo* lastItem = mode != 0 ? doc.GetItem(2) : nullptr;
    rtl::TMemoryStream stream;
    stream.Write(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    Integer index = Integer(where % 4);
    const TRVCodePage cp = (flags & 16) ? 65001 : 0;
    if (mode == 0)
        (void)loader.LoadFromStream(&stream, &doc, false, u"/nonexistent/fuzz/", false, cp);
    else if (mode == 1 || mode == 3)
        (void)loader.InsertFromStreamEd(&stream, &doc, index, u"/nonexistent/fuzz/", mode == 3, cp);
    else
        (void)loader.InsertFromClipboardStringEd(bytes, &doc, index);
    if (mode != 0) {
        // An insertion in editing mode only attaches checkpoints to their items; the editor's
        // insertion frame puts them into the document's chain. This plain document has no
        // frame, so the harness does it.
        TRVCPInfo* prev = nullptr;
        for (Integer i = 0; i < doc.ItemCount(); ++i) {
            TCustomRVItemInfo* item = doc.GetItem(i);
            TRVCPInfo* cp = item->Checkpoint;
            if (cp && !cp->Prev && !cp->Next && doc.FirstCP != cp) {
                item->Checkpoint = nullptr;
                doc.SetCP(item, prev, cp);
                ++doc.CPCount;
            }
            if (item->Checkpoint) prev = item->Checkpoint;
        }
    }
    rvfuzz::CheckDocument(&doc, style.get());
    if (control) {
        for (Integer m : {control->LeftMargin(), control->TopMargin(), control->RightMargin(), control->BottomMargin()})
            if (m < 0 || m > 100000) rvfuzz::Fail("control margin out of bounds");
        if (TRVPictureFM* pic = control->BackgroundPicture())
            if (control->BackgroundProperties()->Visible() && !pic->Graphic()) rvfuzz::Fail("background without a graphic");
    }
    // Every template a style refers to exists.
    if (flags & 128) {
        TRVStyleTemplateCollection* st = style->StyleTemplates();
        for (Integer i = 0; i < style->ParaStyles()->Count(); ++i) {
            const TRVStyleTemplateId id = style->ParaStyles()->GetItem(i)->StyleTemplateId();
            if (id > 0 && !st->FindItemById(id)) rvfuzz::Fail("paragraph style template missing");
        }
        for (Integer i = 0; i < style->TextStyles()->Count(); ++i) {
            const TRVStyleTemplateId id = style->TextStyles()->GetItem(i)->StyleTemplateId();
            if (id > 0 && !st->FindItemById(id)) rvfuzz::Fail("text style template missing");
        }
    }
    if (mode != 0) {
        if (doc.ItemCount() < before) rvfuzz::Fail("items lost");
        if (doc.GetItemNo(firstItem) < 0 || doc.GetItemNo(lastItem) < 0) rvfuzz::Fail("items of the target lost");
        if (loader.NonFirstItemsAdded < 0 || loader.NonFirstItemsAdded > doc.ItemCount()) rvfuzz::Fail("count");
    }
    return 0;
}
