// Embedded control items: the factory and the container's control operations, sizes and percent
// widths, answers and numbered properties, where the control lives (parent, visibility) through
// insertion, layout, hiding and the undo list, ownership, printing from a screenshot, export
// through the document's handler, and RVF records with and without the control's body,
// including classes that are not registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "document/fmxRVMultiImagePrint.h"
#include "rtl/SysUtils.h"

namespace {

// A control that counts its destructions.
int gDestroyed = 0;
class TCountedButton : public fmx::TButton {
public:
    // Runs when an item deletes its control, because the destructor is virtual. The counter is
    // shared by the whole process, so a test that reads it sets it to zero first.
    ~TCountedButton() override { ++gDestroyed; }
};

// A control that exports itself.
class TExportingEdit : public fmx::TEdit, public IRVControlExport {
public:
    // The three other exports return or write fixed text too, so a test can tell from the output
    // alone which method was called. All arguments but the result ones are ignored.
    bool GetMarkdown(TCustomRVData*, Integer, bool& ShouldEncode, TRVUnicodeString& Text, TRVMarkdownSavingData*,
        const TRVUnicodeString&) override {
        // The caller passes true by default, so false shows that the control's own answer reaches
        // the caller and the asterisks are to be left as they are.
        ShouldEncode = false;
        Text = u"*md*";
        return true;
    }
    bool GetText(TCustomRVData*, Integer, TRVUnicodeString& Text, TRVTextSavingData*, const TRVUnicodeString&) override {
        Text = u"plain";
        return true;
    }
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData*, bool, TRVDocXSavingData*, Integer) override {
        Stream->WriteBytes("<w:r/>");
    }
    void SaveRTF(rtl::TStream* Stream, TCustomRVData*, bool, Integer, TRVRTFSavingData*, Integer, Integer) override {
        Stream->WriteBytes("{rtf}");
    }
};

// These names end up in THostedDoc::Log and are compared as text by the tests, so changing one
// means changing the expected logs as well. A value without a case gives "?".
const char* ActionName(TRVControlAction a) {
    switch (a) {
    case rvcaAfterRVFLoad: return "AfterRVFLoad";
    case rvcaDestroy: return "Destroy";
    case rvcaMoveToUndoList: return "MoveToUndoList";
    case rvcaMoveFromUndoList: return "MoveFromUndoList";
    case rvcaDestroyInUndoList: return "DestroyInUndoList";
    case rvcaBeforeRVFSave: return "BeforeRVFSave";
    case rvcaAfterRVFSave: return "AfterRVFSave";
    }
    return "?";
}

// A root document hosted in a control: embedded controls become its children.
class THostedDoc : public doctest::TRVTestRootData {
public:
    explicit THostedDoc(TRVStyle* s) : TRVTestRootData(s) {}
    // Items must go while Host, Log and the overrides below still exist. Left to the base
    // destructor, the clearing would run after the members are destroyed, and virtual calls would
    // no longer reach this class.
    ~THostedDoc() override { Clear(); }
    rtl::TObject* GetParentControl() override { return &Host; }
    // Writes one line per action, such as "MoveToUndoList 0 ctrl": the action, the item number,
    // and whether a control came with it. Tests compare the whole log, so an unexpected extra
    // action fails them too.
    void ControlAction2(TCustomRVData*, TRVControlAction Action, Integer ItemNo, rtl::TObject* Control) override {
        Log += std::string(ActionName(Action)) + " " + std::to_string(ItemNo) + (Control ? " ctrl" : " none") + "\n";
    }
    fmx::TControl Host;
    std::string Log;
};

// The button has no owner yet. Passing it to Add hands it to the new item, which deletes it unless
// the item is marked as shared. The default size of 100 by 30 is what the size checks count with.
fmx::TButton* Button(const char* text, float w = 100, float h = 30) {
    auto* b = new fmx::TButton();
    b->SetText(rtl::S(text));
    b->SetBounds(0, 0, w, h);
    return b;
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test, so the registration has to bear being repeated within one
        // process.
        fmxRVItemControlInitialization();
        style = doctest::MakeStyle();
        doc = std::make_unique<THostedDoc>(style.get());
    }
    // Appends the control in paragraph style 0 and returns its item, which is the last one in the
    // document. The document owns the item, so the pointer must not be used after Clear.
    TRVControlItemInfo* Add(fmx::TControl* c, const char* name = "ctl", const TRVTag& tag = {}) {
        doc->AddControlExTag(rtl::S(name), c, 0, rvvaBaseline, tag);
        return static_cast<TRVControlItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
    }
    // The options are set on the document and stay set after the call. Tests rely on this when
    // they copy doc->Props.RVFOptions into the reading document, so that both sides use the same
    // form.
    std::string Save(bool binary, bool body) {
        if (binary) doc->Props.RVFOptions.Include(rvfoSaveBinary);
        else doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
        if (body) doc->Props.RVFOptions.Include(rvfoSaveControlsBody);
        else doc->Props.RVFOptions.Exclude(rvfoSaveControlsBody);
        rtl::TBytesStream s;
        EXPECT_TRUE(doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, false));
        return s.Bytes();
    }
    // Takes the target document from the caller, so options and handlers can be set on it before
    // reading. The colour is only a place for the reader to write to, and the result is returned
    // unchecked because some tests expect failure.
    bool Load(THostedDoc& into, const std::string& bytes) {
        TRVColor color = 0;
        rtl::TBytesStream in(bytes);
        return into.LoadRVFFromStream(&in, color, nullptr, nullptr);
    }
    // Declared before the document because the document keeps a plain pointer to it. Members are
    // destroyed in reverse order, so the style outlives the document that uses it.
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<THostedDoc> doc;
};

}  // namespace

TEST_F(Controls, FactoryAndContainerOperations) {
    // An item straight from the factory belongs to no document, so the test has to free it itself.
    std::unique_ptr<TCustomRVItemInfo> made(RVCreateItem(rvsComponent, doc.get()));
    auto* ci = dynamic_cast<TRVControlItemInfo*>(made.get());
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->StyleNo, rvsComponent);
    EXPECT_TRUE(ci->Visible());
    EXPECT_TRUE(ci->DPIScalable());
    EXPECT_FALSE(ci->Resizable());
    // The item has no control yet. Once a control is attached the same question is answered with
    // true, as AnswersAndProperties checks.
    EXPECT_FALSE(ci->GetBoolValue(rvbpValid));

    fmx::TButton* b = Button("OK");
    TRVControlItemInfo* item = Add(b, "first", rtl::S("t1"));
    EXPECT_EQ(item->Control, b);
    EXPECT_EQ(b->Parent(), &doc->Host);
    EXPECT_FALSE(b->Visible()) << "shown by layout only";
    EXPECT_EQ(doc->FindControlItemNo(b), 0);

    TRVUnicodeString name;
    fmx::TControl* got = nullptr;
    TRVVAlign align = rvvaBaseline;
    TRVTag tag;
    doc->GetControlInfo(0, name, got, align, tag);
    EXPECT_EQ(name, u"first");
    EXPECT_EQ(got, b);
    EXPECT_EQ(tag, rtl::S("t1"));
    // The result tells whether the alignment changed. This call brings a new name and tag but the
    // same rvvaBaseline, and gives false; the next one differs only in alignment and gives true.
    EXPECT_FALSE(doc->SetControlInfo(0, u"renamed", rvvaBaseline, rtl::S("t2")));
    EXPECT_TRUE(doc->SetControlInfo(0, u"renamed", rvvaAbsMiddle, rtl::S("t2")));
    doc->GetControlInfo(0, name, got, align, tag);
    EXPECT_EQ(name, u"renamed");
    EXPECT_EQ(align, rvvaAbsMiddle);
    EXPECT_EQ(tag, rtl::S("t2"));

    doc->AddNL(u"text", 0, 0);
    // Item 1 is the text just added. Both operations refuse an item that is not a control by
    // throwing, instead of returning empty values.
    EXPECT_THROW(doc->GetControlInfo(1, name, got, align, tag), ERodoVudaError);
    EXPECT_THROW(doc->SetControlInfo(1, name, align, tag), ERodoVudaError);
    EXPECT_EQ(doctest::DumpDocument(doc.get()), "control s-5 p0 para tag=\"t2\" \"renamed\"\ntext s0 p0 para \"text\"\n");
}

TEST_F(Controls, SizesAndPercentWidth) {
    // The numbers below hold only if 3 style units are 3 pixels at 96 dpi, so the test stops here
    // when the style counts in something else.
    ASSERT_EQ(style->GetAsPixels(3, 96, 1), 3.f) << "the test style counts in pixels";
    TRVControlItemInfo* item = Add(Button("OK", 100, 30));
    item->Spacing = 1;
    item->BorderWidth = 1;
    item->OuterHSpacing = 1;  // 3 pixels a side horizontally
    item->OuterVSpacing = 2;  // 4 pixels a side vertically
    // Each side adds spacing, border and outer spacing: 100 + 2 * (1 + 1 + 1) = 106 across and 30
    // + 2 * (1 + 1 + 2) = 38 down. The image sizes that follow leave these out and give the bare
    // control.
    EXPECT_FLOAT_EQ(item->GetWidth(style.get(), 1, 96), 106);
    EXPECT_FLOAT_EQ(item->GetHeight(style.get(), 1, 96), 38);
    EXPECT_EQ(item->GetImageWidth(style.get(), 96), 100);
    EXPECT_EQ(item->GetImageHeight(style.get(), 96), 30);
    EXPECT_FLOAT_EQ(item->GetMinWidth(nullptr, nullptr, doc.get()), 106);
    EXPECT_TRUE(item->GetBoolValue(rvbpResizable) == false);

    // 50% of a 600-pixel area: a 300-pixel item around a 294-pixel control.
    item->PercentWidth = 50;
    TRVCoord w = 0, h = 0;
    // The last argument is false for layout on screen, which resizes the control itself: 600 * 50
    // / 100 = 300 for the item, less 6 pixels of borders, leaves 294. The height is still the
    // control's 30 plus 8.
    item->OnDocWidthChange(600, w, h, doc.get(), nullptr, 1, false);
    EXPECT_FLOAT_EQ(w, 300);
    EXPECT_FLOAT_EQ(h, 38);
    EXPECT_FLOAT_EQ(item->Control->Width(), 294);
    // With a percent width the control can shrink, so its present 294 pixels no longer count. The
    // minimum is 20 + 6 = 26.
    EXPECT_FLOAT_EQ(item->GetMinWidth(nullptr, nullptr, doc.get()), 26) << "20 pixels plus the borders";
    EXPECT_TRUE(item->GetBoolValueEx(rvbpActualPrintSize, style.get()));
    EXPECT_TRUE(item->GetBoolValue(rvbpSpecialPrintImageWidth));

    // Printing computes the width without touching the control.
    item->OnDocWidthChange(400, w, h, doc.get(), nullptr, 1, true);
    EXPECT_FLOAT_EQ(w, 200);
    EXPECT_FLOAT_EQ(item->Control->Width(), 294);

    // 150 is kept but layout ignores it.
    item->PercentWidth = 150;
    // The -1 marks both results as untouched. Finding it again in w after the call shows that a
    // percentage out of range writes no width at all.
    w = h = -1;
    item->OnDocWidthChange(600, w, h, doc.get(), nullptr, 1, false);
    EXPECT_FLOAT_EQ(w, -1);
    EXPECT_FLOAT_EQ(item->Control->Width(), 294);
    // The two answers part here. With 50 both were true, while with the ignored 150 only
    // rvbpSpecialPrintImageWidth stays true.
    EXPECT_FALSE(item->GetBoolValueEx(rvbpActualPrintSize, style.get()));
    EXPECT_TRUE(item->GetBoolValue(rvbpSpecialPrintImageWidth));

    // Device sizes: a 192-dpi device doubles the control and the borders.
    TRVScreenAndDevice sad;
    sad.ppixDevice = sad.ppiyDevice = 192;
    // The control still has the 294 pixels left by the 600-pixel layout, since neither printing
    // nor the 150 percent changed it: 294 * 192 / 96 = 588, and 30 * 2 = 60 for the height.
    EXPECT_EQ(item->GetImageWidthEx(style.get(), &sad, 96), 588);
    EXPECT_EQ(item->GetImageHeightEx(style.get(), &sad, 96), 60);
}

TEST_F(Controls, AnswersAndProperties) {
    TRVControlItemInfo* item = Add(Button("OK"));
    struct Case { TRVItemBoolProperty p; bool v; } cases[] = {
        {rvbpValid, true}, {rvbpAlwaysInText, true}, {rvbpImmediateControlOwner, true},
        {rvbpResizeHandlesOutside, true}, {rvbpResizable, false}, {rvbpSpecialPrintImageWidth, false},
    };
    for (const Case& c : cases) EXPECT_EQ(item->GetBoolValue(c.p), c.v) << int(c.p);
    EXPECT_TRUE(item->GetBoolValueEx(rvbpPrintToBMP, style.get()));
    EXPECT_FALSE(item->GetBoolValueEx(rvbpXORFocus, style.get()));
    EXPECT_TRUE(item->GetBoolValueEx(rvbpDisplayActiveState, style.get()));
    EXPECT_TRUE(item->GetBoolValueEx(rvbpImageSizeInDocDPI, style.get()));
    EXPECT_FALSE(item->GetBoolValueEx(rvbpAllowsFocus, style.get())) << "hidden controls cannot take the focus";
    // Set on the control directly, not through the item's property, because the focus answer
    // depends on whether the control is shown at this moment.
    item->Control->SetVisible(true);
    EXPECT_TRUE(item->GetBoolValueEx(rvbpAllowsFocus, style.get()));
    item->Focusing();
    EXPECT_TRUE(item->Control->IsFocused());

    EXPECT_TRUE(item->SetExtraIntProperty(rvepResizable, 1));
    EXPECT_TRUE(item->GetBoolValue(rvbpResizable));
    // The percent width only masks the answer. The resizable flag itself is kept, which is why the
    // copy at the end of this test still reports Resizable() as true.
    item->PercentWidth = 10;
    EXPECT_FALSE(item->GetBoolValue(rvbpResizable)) << "a percent width is not resized by hand";

    EXPECT_TRUE(item->SetExtraIntProperty(rvepVisible, 0));
    EXPECT_FALSE(item->Visible());
    EXPECT_FALSE(item->Control->Visible()) << "a parented control follows the property";
    Integer v = -1;
    EXPECT_TRUE(item->GetExtraIntProperty(rvepVisible, v));
    EXPECT_EQ(v, 0);

    EXPECT_TRUE(item->SetExtraIntPropertyEx(rveipcPercentWidth, 70));
    EXPECT_TRUE(item->GetExtraIntPropertyEx(rveipcPercentWidth, v));
    EXPECT_EQ(v, 70);
    EXPECT_TRUE(item->SetExtraIntPropertyEx(rveipcDPIScalable, 0));
    EXPECT_FALSE(item->DPIScalable());
    // Text that is not a number is accepted and sets the value to 0, replacing the 70 set above.
    // It neither fails nor keeps the old value.
    EXPECT_TRUE(item->SetExtraCustomProperty("percentwidth", u"abc"));
    EXPECT_EQ(item->PercentWidth, 0);
    EXPECT_TRUE(item->SetExtraCustomProperty("percentwidth", u"25"));
    EXPECT_EQ(item->PercentWidth, 25);
    // Scaling was switched off a few lines above, so true here comes from the text "2": a nonzero
    // number other than 1 also counts as on.
    EXPECT_TRUE(item->SetExtraCustomProperty("dpiscalable", u"2"));
    EXPECT_TRUE(item->DPIScalable());
    EXPECT_EQ(item->AssociatedTextStyleNo(), -1) << "no control here has a text style";

    // Assign carries over the properties, including the visibility switched off earlier, but
    // leaves Control null. Two items owning one control would both delete it.
    std::unique_ptr<TCustomRVItemInfo> copy(RVCreateItem(rvsComponent, doc.get()));
    copy->Assign(item);
    auto* c = static_cast<TRVControlItemInfo*>(copy.get());
    EXPECT_EQ(c->PercentWidth, 25);
    EXPECT_TRUE(c->Resizable());
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->Control, nullptr) << "the control is not copied";
}

TEST_F(Controls, OwnershipAndSharedControls) {
    gDestroyed = 0;
    auto* owned = new TCountedButton();
    auto* shared = new TCountedButton();
    Add(owned);
    TRVControlItemInfo* s = Add(shared);
    // Marks the control as belonging to someone else, so the item leaves it alone when it is
    // destroyed. Without this the delete below would free it a second time.
    s->SetExtraIntProperty(rvepShared, 1);
    doc->Clear();
    EXPECT_EQ(gDestroyed, 1) << "only the owned control goes with its item";
    EXPECT_EQ(shared->Parent(), &doc->Host);
    // The document left the shared control under Host, so the test frees it here. Its destruction
    // also takes it out of the parent's list, as the empty Controls() shows.
    delete shared;
    EXPECT_EQ(gDestroyed, 2);
    EXPECT_TRUE(doc->Host.Controls().empty());
}

TEST_F(Controls, ParentAndVisibilityThroughTheDocumentHooks) {
    TRVControlItemInfo* item = Add(Button("OK"));
    fmx::TControl* c = item->Control;
    item->Spacing = 2;

    // Layout places the control inside the item's spacing, 10 + 2 = 12 and 20 + 2 = 22, and this
    // is also the step that makes it visible for the first time.
    item->AdjustInserted(0, doc.get(), nullptr, 10, 20);
    EXPECT_FLOAT_EQ(c->Left(), 12);
    EXPECT_FLOAT_EQ(c->Top(), 22);
    EXPECT_TRUE(c->Visible());

    // An item kept for undo must not leave its control on the screen, so the control loses its
    // parent and is hidden. Coming back restores the parent only; showing it is again the work of
    // layout.
    item->MovingToUndoList(0, doc.get(), nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_FALSE(c->Visible());
    item->MovingFromUndoList(0, doc.get());
    EXPECT_EQ(c->Parent(), &doc->Host);
    // Only the two undo moves are reported. Adding the control and the call to AdjustInserted
    // before them leave nothing in the log.
    EXPECT_EQ(doc->Log, "MoveToUndoList 0 ctrl\nMoveFromUndoList 0 ctrl\n");

    item->Hiding(doc.get());
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_FALSE(c->Visible());
    // The flag has to be off again once the call returns, both here and after Unhiding, or the
    // document would go on as if a control were still being hidden.
    EXPECT_FALSE(doc->State.Contains(rvstControlHiding));
    item->Unhiding(doc.get());
    EXPECT_EQ(c->Parent(), &doc->Host);
    EXPECT_FALSE(doc->State.Contains(rvstControlHiding));

    // Inserting: the document's parent when safe, none otherwise; the insert event fires.
    std::vector<fmx::TControl*> inserted;
    doc->Events.OnInsertControl = [&](fmx::TControl* x) { inserted.push_back(x); };
    TRVUnicodeString text;
    // The last argument says whether giving the control a parent is safe now. With false it is
    // even taken off the parent it had, yet the insert event fires in both cases, so the list
    // holds the control twice.
    item->Inserting(doc.get(), text, false);
    EXPECT_EQ(c->Parent(), nullptr);
    item->Inserting(doc.get(), text, true);
    EXPECT_EQ(c->Parent(), &doc->Host);
    EXPECT_EQ(inserted, (std::vector<fmx::TControl*>{c, c}));

    // An invisible item keeps its control hidden; so does a rotated document.
    item->SetExtraIntProperty(rvepVisible, 0);
    item->AdjustInserted(0, doc.get(), nullptr, 0, 0);
    EXPECT_FALSE(c->Visible());
    // Visibility is put back first, so that the rotation is the only reason left for the control
    // to stay hidden.
    item->SetExtraIntProperty(rvepVisible, 1);
    doc->Rotation = rvrot90;
    item->AdjustInserted(0, doc.get(), nullptr, 0, 0);
    EXPECT_FALSE(c->Visible());
}

TEST_F(Controls, PrintsFromAScreenshotAndRestoresTheWidth) {
    TRVControlItemInfo* item = Add(Button("Print", 40, 20));
    fmx::TBitmap bk(10, 10);
    // Without a percent width the bitmap takes the control's size, growing here from 10 by 10 to
    // 40 by 20.
    EXPECT_TRUE(item->PrintToBitmap(&bk, false, -1, nullptr, doc.get()));
    EXPECT_EQ(bk.Width(), 40);
    EXPECT_EQ(bk.Height(), 20);
    EXPECT_NE(bk.Pixel(20, 1), 0u) << "the screenshot was drawn";

    item->PercentWidth = 50;
    fmx::TBitmap wide(120, 20);
    // With a percent width the bitmap's own 120 pixels decide: the control is widened for the
    // capture and then set back to 40. The pixel at column 110 lies beyond the old width, so it
    // can only be filled if the wider control was captured.
    EXPECT_TRUE(item->PrintToBitmap(&wide, false, -1, nullptr, doc.get()));
    EXPECT_FLOAT_EQ(item->Control->Width(), 40) << "captured at the bitmap's width, then restored";
    EXPECT_NE(wide.Pixel(110, 10), 0u);

    item->SetExtraIntProperty(rvepVisible, 0);
    EXPECT_FALSE(item->PrintToBitmap(&wide, false, -1, nullptr, doc.get()));
}

TEST_F(Controls, PrintingDrawItemSplitsOnlyWhenAMinimumHeightOnAPageIsSet) {
    TRVControlItemInfo* item = Add(Button("", 30, 100));
    // The call with an item number and a scale goes through the base type and returns a general
    // draw item. The control item's two-argument form, used in the next test, returns the split
    // information itself, or null when there is nothing to split.
    TCustomRVItemInfo* asItem = item;
    TRVScreenAndDevice sad;
    // Without a minimum height on a page the control prints whole: a plain draw item.
    std::unique_ptr<TRVDrawLineInfo> plain = asItem->CreatePrintingDrawItem(doc.get(), 0, sad, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<TRVMultiDrawItemInfo*>(plain.get()), nullptr);
    item->SetMinHeightOnPage(20);
    std::unique_ptr<TRVDrawLineInfo> split = asItem->CreatePrintingDrawItem(doc.get(), 0, sad, 1);
    EXPECT_NE(dynamic_cast<TRVMultiImagePrintInfo*>(split.get()), nullptr);
}

TEST_F(Controls, PrintsTheSliceOfAPage) {
    TRVControlItemInfo* item = Add(Button("", 30, 100));
    item->SetMinHeightOnPage(20);
    // Without spacing the item is exactly the 100 rows of the control, so rows of the page bitmaps
    // translate directly into rows of the control.
    item->Spacing = 0;
    TRVScreenAndDevice sad;
    std::unique_ptr<TRVMultiImagePrintInfo> info = item->CreatePrintingDrawItem(doc.get(), sad);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->InitSplit(sad, false, 1));
    TRVCoord maxH = 0;
    TRVNoteListOwner footnotes;
    // Cuts after 50 rows: part 0 shows rows 0 to 49 of the control and part 1 rows 50 to 99.
    // InitSplit comes first, as it prepares the information that is split here.
    ASSERT_TRUE(info->SplitAt(50, sad, true, footnotes, maxH, false, false, 1));
    // The control's frame line is at its bottom row (99): only the second page shows it.
    fmx::TBitmap page1(30, 50), page2(30, 50);
    EXPECT_TRUE(item->PrintToBitmap(&page1, false, 0, info.get(), doc.get()));
    EXPECT_TRUE(item->PrintToBitmap(&page2, false, 1, info.get(), doc.get()));
    // Row 49 of the first page is row 49 of the control, plain like row 25. On the second page row
    // 49 is 50 + 49 = 99, the frame line, so it differs from row 25 there.
    EXPECT_EQ(page1.Pixel(15, 49), page1.Pixel(15, 25));
    EXPECT_NE(page2.Pixel(15, 49), page2.Pixel(15, 25));
    item->SetMinHeightOnPage(0);
    EXPECT_EQ(item->CreatePrintingDrawItem(doc.get(), sad), nullptr);
}

TEST_F(Controls, ExportThroughTheHandlerOrTheControl) {
    TRVControlItemInfo* item = Add(Button("OK"));
    // Affects the RTF output below, which wraps the text in a hidden group. The document and HTML
    // results carry the bare text.
    item->Hidden = true;
    std::vector<TRVSaveFormat> asked;
    // The accented letter makes the encoding visible: one byte E9 in RTF, the two UTF-8 bytes C3
    // A9 in DocX and HTML. The formats are collected so that their order can be compared with the
    // order of the calls.
    doc->Events.OnSaveComponentToFile = [&](const String&, fmx::TControl* c, TRVUnicodeString& Text,
                                            TRVSaveFormat f, Integer ItemNo) {
        EXPECT_EQ(c, item->Control);
        EXPECT_EQ(ItemNo, 0);
        asked.push_back(f);
        Text = u"[\u00e9]";
    };
    EXPECT_EQ(item->AsText(doc.get(), 0, u"", nullptr), u"[\u00e9]");
    rtl::TBytesStream rtf;
    item->SaveRTF(&rtf, doc.get(), 0, 0, nullptr, 0, false);
    EXPECT_EQ(rtf.Bytes(), "{\\v[\xE9]}") << "hidden, in the ANSI code page";
    rtl::TBytesStream docx;
    item->SaveOOXML(&docx, doc.get(), 0, nullptr, false);
    EXPECT_EQ(docx.Bytes(), "[\xC3\xA9]");
    rtl::TBytesStream html;
    item->SaveToHTML(&html, doc.get(), 0, u"", nullptr);
    EXPECT_EQ(html.Bytes(), "[\xC3\xA9]");
    EXPECT_EQ(asked, (std::vector<TRVSaveFormat>{rvsfText, rvsfRTF, rvsfDocX, rvsfHTML}));

    // Without text from the handler: the control's own export, or nothing.
    doc->Events.OnSaveComponentToFile = nullptr;
    EXPECT_EQ(item->AsText(doc.get(), 0, u"", nullptr), u"");
    rtl::TBytesStream none;
    item->SaveToHTML(&none, doc.get(), 0, u"", nullptr);
    // The item is still hidden, but with no text to write not even an empty hidden group is
    // produced.
    item->SaveRTF(&none, doc.get(), 0, 0, nullptr, 0, false);
    EXPECT_EQ(none.Bytes(), "");
    // This is item 1, and it is not hidden, so the RTF below comes without the hidden group. With
    // no handler set, the item turns to the control's IRVControlExport methods.
    TRVControlItemInfo* ex = Add(new TExportingEdit());
    EXPECT_EQ(ex->AsText(doc.get(), 1, u"", nullptr), u"plain");
    TRVUnicodeString md;
    bool encode = true;
    ex->AsMarkdown(doc.get(), 1, u"", nullptr, md, encode);
    EXPECT_EQ(md, u"*md*");
    EXPECT_FALSE(encode);
    rtl::TBytesStream out;
    ex->SaveOOXML(&out, doc.get(), 1, nullptr, false);
    ex->SaveRTF(&out, doc.get(), 1, 0, nullptr, 0, false);
    EXPECT_EQ(out.Bytes(), "<w:r/>{rtf}");
}

TEST_F(Controls, RVFRoundTripWithTheBody) {
    fmx::TButton* b = Button("Press me", 120, 40);
    // This is the control's own tag, stored with its body. It is separate from the item's tag
    // "tg", which the document dump compares.
    b->SetTag(77);
    TRVControlItemInfo* item = Add(b, "button", rtl::S("tg"));
    item->SetExtraIntProperty(rvepResizable, 1);
    item->PercentWidth = 40;
    item->SetMinHeightOnPage(15);
    item->Spacing = 3;
    auto* e = new fmx::TEdit();
    e->SetText(u"typed \u263A");
    Add(e, "edit");
    doc->AddNL(u"after", 0, 0);
    // Taken once before saving, so the copies read from both forms are held against the same
    // description.
    const std::string dump = doctest::DumpDocument(doc.get());

    for (bool binary : {false, true}) {
        doc->Log.clear();
        const std::string saved = Save(binary, true);
        // Each control is announced before and after its own record, with no overlap between two
        // controls. The text, item 2, causes no entry.
        EXPECT_EQ(doc->Log, "BeforeRVFSave 0 ctrl\nAfterRVFSave 0 ctrl\nBeforeRVFSave 1 ctrl\nAfterRVFSave 1 ctrl\n");
        if (!binary) {
            EXPECT_NE(saved.find("\r\nTButton\r\n"), std::string::npos);
            EXPECT_NE(saved.find("resizable=1"), std::string::npos) << saved;
            EXPECT_NE(saved.find("percentwidth=40"), std::string::npos) << saved;
        }
        THostedDoc back(style.get());
        back.Props.RVFOptions = doc->Props.RVFOptions;
        ASSERT_TRUE(Load(back, saved)) << binary;
        EXPECT_TRUE(back.Props.RVFWarnings.Empty());
        EXPECT_EQ(doctest::DumpDocument(&back), dump);
        auto* bi = dynamic_cast<TRVControlItemInfo*>(back.GetItem(0));
        ASSERT_NE(bi, nullptr);
        auto* bb = dynamic_cast<fmx::TButton*>(bi->Control);
        ASSERT_NE(bb, nullptr);
        EXPECT_EQ(bb->Text(), u"Press me");
        EXPECT_FLOAT_EQ(bb->Width(), 120);
        EXPECT_FLOAT_EQ(bb->Height(), 40);
        EXPECT_EQ(bb->Tag(), 77);
        EXPECT_EQ(bb->Parent(), &back.Host);
        EXPECT_FALSE(bb->Visible());
        EXPECT_TRUE(bi->Resizable());
        EXPECT_EQ(bi->PercentWidth, 40);
        EXPECT_EQ(bi->MinHeightOnPage(), 15);
        EXPECT_EQ(bi->Spacing, 3);
        auto* be = dynamic_cast<fmx::TEdit*>(static_cast<TRVControlItemInfo*>(back.GetItem(1))->Control);
        ASSERT_NE(be, nullptr);
        EXPECT_EQ(be->Text(), u"typed \u263A");
        // Saving the copy must give the same bytes as the first save, which catches a property
        // that is lost or changed on reading even if no check above names it. Copying the options
        // earlier makes the copy use the same form.
        rtl::TBytesStream again;
        ASSERT_TRUE(back.SaveRVFToStream(&again, false, 0, nullptr, nullptr, false));
        EXPECT_EQ(again.Bytes(), saved) << binary;
    }
}

TEST_F(Controls, RVFWithoutTheBodyAsksTheApplication) {
    Add(Button("A"), "first", rtl::S("one"));
    Add(Button("B"), "second");
    // With the body left out the record still holds the item's name and tag, and these are all the
    // application has to go by when it supplies a control.
    const std::string saved = Save(false, false);
    EXPECT_EQ(saved.find("TButton"), std::string::npos);

    THostedDoc back(style.get());
    std::vector<std::pair<TRVUnicodeString, TRVTag>> asked;
    // The returned button passes to the item being read, which gives it the document's Host as
    // parent and keeps it hidden until layout.
    back.Events.OnRVFControlNeeded = [&](const TRVUnicodeString& name, const TRVTag& tag) -> fmx::TControl* {
        asked.emplace_back(name, tag);
        return Button("supplied");
    };
    ASSERT_TRUE(Load(back, saved));
    ASSERT_EQ(asked.size(), 2u) << "once per control";
    EXPECT_EQ(asked[0].first, u"first");
    EXPECT_EQ(asked[0].second, rtl::S("one"));
    EXPECT_EQ(asked[1].first, u"second");
    EXPECT_EQ(asked[1].second, TRVTag());
    auto* c = static_cast<TRVControlItemInfo*>(back.GetItem(0))->Control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Parent(), &back.Host);
    EXPECT_FALSE(c->Visible());

    // Nobody supplies a control: a warning.
    THostedDoc none(style.get());
    Load(none, saved);
    EXPECT_TRUE(none.Props.RVFWarnings.Contains(rvfwUnknownCtrls));
}

TEST_F(Controls, UnregisteredClassesAreNotCreated) {
    Add(Button("A"), "btn");
    for (bool binary : {false, true}) {
        std::string saved = Save(binary, true);
        // The class name stands on a line of its own in both the text and the binary form, so one
        // search serves both. The replacement below skips the two line-break characters and the
        // seven letters of TButton.
        const size_t at = saved.find("\r\nTButton\r\n");
        ASSERT_NE(at, std::string::npos);
        for (const char* cls : {"TNoSuchControl", "TCollectionItem", ""}) {
            std::string bad = saved;
            bad.replace(at + 2, 7, cls);
            THostedDoc strict(style.get());
            strict.Props.RVFOptions = doc->Props.RVFOptions;
            // Without rvfoIgnoreUnknownCtrls the whole load fails. With it, as below, the load
            // succeeds, but the warning is set in both cases and no control is left under Host.
            EXPECT_FALSE(Load(strict, bad)) << cls << binary;
            EXPECT_TRUE(strict.Props.RVFWarnings.Contains(rvfwUnknownCtrls)) << cls;
            EXPECT_TRUE(strict.Host.Controls().empty());

            THostedDoc lenient(style.get());
            lenient.Props.RVFOptions = doc->Props.RVFOptions;
            lenient.Props.RVFOptions.Include(rvfoIgnoreUnknownCtrls);
            EXPECT_TRUE(Load(lenient, bad)) << cls << binary;
            EXPECT_TRUE(lenient.Props.RVFWarnings.Contains(rvfwUnknownCtrls)) << cls;
            EXPECT_TRUE(lenient.Host.Controls().empty());
        }
    }
}

TEST_F(Controls, DamagedControlStreams) {
    Add(Button("A"), "btn");
    const std::string saved = Save(false, true);
    // The control's line is the last of the record: replace it by garbage hexadecimal.
    const size_t end = saved.rfind("\r\n", saved.size() - 3);
    ASSERT_NE(end, std::string::npos);
    // The first line is not hexadecimal at all. The other two are, but hold only two and five
    // bytes, so reading breaks off inside the control's data.
    for (const char* line : {"ZZ", "5450", "54504630FF"}) {
        std::string bad = saved.substr(0, end + 2) + line + "\r\n";
        THostedDoc back(style.get());
        back.Props.RVFOptions = doc->Props.RVFOptions;
        EXPECT_FALSE(Load(back, bad)) << line;
        EXPECT_TRUE(back.Host.Controls().empty()) << "the half-read control is freed";
    }
    // A property the class does not have: skipped only when asked to.
    fmx::TControl plain;
    plain.SetWidth(33);
    TRVRawByteString hex = RVSaveControlToHex(&plain);
    // These two functions work without a document: the caller creates the object to be filled and
    // frees it afterwards. The width of 33 set on a plain control arrives in a button, so the two
    // classes need not match.
    rtl::TComponent* target = new fmx::TButton();
    EXPECT_TRUE(RVLoadControlFromHex(hex, target, String(), true, nullptr, nullptr));
    EXPECT_FLOAT_EQ(static_cast<fmx::TControl*>(target)->Width(), 33);
    delete target;
}

TEST_F(Controls, PropertiesTheClassDoesNotHave) {
    Add(Button("A"), "btn");
    const std::string saved = Save(false, true);
    std::string other = saved;
    const size_t at = other.find("\r\nTButton\r\n");
    ASSERT_NE(at, std::string::npos);
    // Only the class name is changed. The body is still that of a button, so the reader creates a
    // TControl and then meets a Text property it cannot set.
    other.replace(at + 2, 7, "TControl");  // a registered control without a Text property

    THostedDoc strict(style.get());
    strict.Props.RVFOptions = doc->Props.RVFOptions;
    EXPECT_FALSE(Load(strict, other));

    THostedDoc lenient(style.get());
    lenient.Props.RVFOptions = doc->Props.RVFOptions;
    // This option covers single properties, not classes: the unknown one is skipped with a
    // warning, and the rest are still applied, among them the width of 100.
    lenient.Props.RVFOptions.Include(rvfoIgnoreUnknownCtrlProperties);
    ASSERT_TRUE(Load(lenient, other));
    EXPECT_TRUE(lenient.Props.RVFWarnings.Contains(rvfwUnknownCtrlProperties));
    auto* c = static_cast<TRVControlItemInfo*>(lenient.GetItem(0))->Control;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName(), u"TControl");
    EXPECT_FLOAT_EQ(c->Width(), 100) << "the properties it has are read";
}

namespace {

// Item classes of their own, none of them a control item, and a control item class of the
// application's: more classes than the answers RVAsControlItem keeps.
template <int N>
class TControlsOtherKind : public TCustomRVItemInfo {
public:
    // Each N makes a separate class with its own style number, -100 for 0 down to -111 for 11, so
    // the twelve kinds share neither.
    explicit TControlsOtherKind(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -100 - N; }
    RV_ITEM_CLASS(TControlsOtherKind)
};

class TControlsOwnControlItem : public TRVControlItemInfo {
public:
    explicit TControlsOwnControlItem(TCustomRVData* d) : TRVControlItemInfo(d) {}
    RV_ITEM_CLASS(TControlsOwnControlItem)
};

// The comma fold runs from left to right, so the items are added in the order of their numbers,
// one class each.
template <int... N>
void ControlsAddOtherKinds(TCustomRVData* d, std::vector<std::unique_ptr<TCustomRVItemInfo>>& items,
    std::integer_sequence<int, N...>) {
    (items.push_back(std::make_unique<TControlsOtherKind<N>>(d)), ...);
}

}  // namespace

TEST_F(Controls, ControlItemsAreToldFromOtherKindsWhateverWasAskedBefore) {
    std::vector<std::unique_ptr<TCustomRVItemInfo>> items;
    ControlsAddOtherKinds(doc.get(), items, std::make_integer_sequence<int, 12>());
    // Controls between the other kinds, of the engine's class and of a class derived from it.
    items.insert(items.begin() + 3, std::make_unique<TRVControlItemInfo>(doc.get()));
    // The positions count the item inserted just before. With the twelve other kinds and one more
    // control at the end there are 15 items, and the controls stand at 3, 9 and 14, as in the
    // expected string.
    items.insert(items.begin() + 9, std::make_unique<TControlsOwnControlItem>(doc.get()));
    items.push_back(std::make_unique<TRVControlItemInfo>(doc.get()));
    // Three rounds, forwards, backwards and forwards: every answer is asked again after others.
    for (int round = 0; round < 3; ++round) {
        std::string answers;
        for (size_t k = 0; k < items.size(); ++k) {
            // The middle round walks from the last item to the first, and its answers are turned
            // round afterwards, so that all three rounds compare with the same string.
            TCustomRVItemInfo* item = items[round == 1 ? items.size() - 1 - k : k].get();
            TRVControlItemInfo* control = RVAsControlItem(item);
            EXPECT_TRUE(control == nullptr || control == item);
            answers += control ? 'C' : '.';
        }
        if (round == 1) std::reverse(answers.begin(), answers.end());
        EXPECT_EQ(answers, "...C.....C....C") << round;
    }
    EXPECT_EQ(RVAsControlItem(nullptr), nullptr);
}

TEST_F(Controls, ReadingTellsTheDocumentOfEachControlAfterOtherKinds) {
    // The document below also holds breaks, whose item class has a registration of its own that
    // the fixture does not call.
    fmxRVItemBreaksInitialization();
    doc->AddNL(u"text", 0, 0);
    Add(Button("A"), "a");
    doc->AddBreakEx(1, rvbsLine, 0);
    doc->AddTab(0, 0);
    Add(Button("B"), "b");
    doc->AddBreakEx(1, rvbsLine, 0);
    Add(Button("C"), "c");
    for (bool binary : {false, true}) {
        const std::string saved = Save(binary, true);
        THostedDoc back(style.get());
        back.Props.RVFOptions = doc->Props.RVFOptions;
        ASSERT_TRUE(Load(back, saved)) << binary;
        EXPECT_EQ(doctest::DumpDocument(&back), doctest::DumpDocument(doc.get()));
        // The numbers are places in the whole document, counting text, breaks and tabs: the
        // controls are items 1, 4 and 6 of 0 to 6. The other kinds cause no entry, and each
        // control is reported once.
        EXPECT_EQ(back.Log, "AfterRVFLoad 1 ctrl\nAfterRVFLoad 4 ctrl\nAfterRVFLoad 6 ctrl\n") << binary;
    }
}
