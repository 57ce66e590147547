// The viewer control: what a new control holds, the style sheet writer and its events, the
// default selection fill, the effective colour, the single insert-control handler, the copied
// and the not copied handlers of AssignEvents, stored-property rules, and the six header and
// footer properties.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "support/RVTestEventLoop.h"

namespace {

// Adds just what a new sheet lacks to reach two text styles and one paragraph style, so style
// numbers 0 and 1 for text and 0 for paragraphs are valid. The caller owns the sheet.
std::unique_ptr<TRVStyle> NewStyle() {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

TEST(Viewer, NewControlDefaults) {
    TRodoVuda v;
    EXPECT_EQ(v.ClassName(), u"TRodoVuda");
    // The options table: member, default membership.
    const std::pair<TRVOption, bool> options[] = {
        {rvoAllowSelection, true}, {rvoSingleClick, false}, {rvoScrollToEnd, true}, {rvoClientTextWidth, false},
        {rvoShowCheckpoints, false}, {rvoShowPageBreaks, true}, {rvoShowSpecialCharacters, false},
        {rvoShowHiddenText, false}, {rvoTagsArePChars, false}, {rvoAutoCopyText, false},
        {rvoAutoCopyUnicodeText, true}, {rvoAssignImageFileNames, false}, {rvoAutoCopyRVF, true},
        {rvoAutoCopyImage, true}, {rvoAutoCopyRTF, true}, {rvoFormatInvalidate, true},
        {rvoDblClickSelectsWord, true}, {rvoRClickDeselects, true}, {rvoDisallowDrag, false},
        {rvoShowItemHints, false}, {rvoShowGridLines, true}, {rvoFastFormatting, true},
        {rvoPercentEncodedURL, false}, {rvoDefaultSelectionFill, true},
    };
    // Compares membership in both directions, so an option that is wrongly on fails as well as one
    // that is wrongly off. The message gives the option's number, as the loop has no name for it.
    for (const auto& [o, in] : options) EXPECT_EQ(v.Options().Contains(o), in) << "option " << int(o);
    // Exactly five flags of seventeen.
    const TRVFlag expectedFlags[] = {rvflUseJumps, rvflTrim, rvflRoot, rvflCanUseCustomPPI, rvflCanProcessGetText};
    // Counting over the whole range catches an additional flag, which the loop over the expected
    // flags would miss. The two checks together fix the exact set.
    int n = 0;
    for (int f = rvflUseJumps; f <= rvflEditor; ++f) n += v.Flags.Contains(TRVFlag(f)) ? 1 : 0;
    EXPECT_EQ(n, 5);
    for (TRVFlag f : expectedFlags) EXPECT_TRUE(v.Flags.Contains(f)) << "flag " << int(f);
    // Pins the end of the counted range: values 0 to 16 make the seventeen flags. A flag added
    // behind this one would escape the loop above, so the loop's bound has to move with it.
    EXPECT_EQ(int(rvflEditor), 16);

    EXPECT_EQ(v.LeftMargin(), 5);
    EXPECT_EQ(v.RightMargin(), 5);
    EXPECT_EQ(v.TopMargin(), 5);
    EXPECT_EQ(v.BottomMargin(), 5);
    EXPECT_EQ(v.MaxTextWidth(), 0);
    EXPECT_EQ(v.MinTextWidth(), 0);
    EXPECT_EQ(v.Width(), 100);
    EXPECT_EQ(v.Height(), 40);
    // Zero means that the control has no colour of its own. With no style sheet either, the
    // effective colour falls back to opaque white.
    EXPECT_EQ(v.Color(), 0u);
    EXPECT_EQ(v.GetEffectiveColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(v.WordWrap());
    EXPECT_EQ(v.TabNavigation(), rvtnTab);
    EXPECT_EQ(v.VAlign(), tlTop);
    EXPECT_EQ(v.CPEventKind(), cpeNone);
    EXPECT_EQ(v.Cursor(), 0);
    EXPECT_EQ(v.MaxLength(), 0);
    EXPECT_EQ(v.AnimationMode(), rvaniManualStart);
    EXPECT_EQ(v.LiveSpellingMode(), rvlspManualStart);
    EXPECT_EQ(v.BiDiMode(), rvbdUnspecified);
    EXPECT_EQ(v.Style(), nullptr);
    EXPECT_EQ(v.ZoomPercent(), 100.f);
    EXPECT_EQ(v.Delimiters().size(), 35u);
    EXPECT_FALSE(v.DarkMode());
    EXPECT_FALSE(v.UseStyleTemplates());
    EXPECT_EQ(v.RVFTextStylesReadMode(), rvf_sInsertMerge);
    EXPECT_EQ(v.RVFParaStylesReadMode(), rvf_sInsertMerge);
    EXPECT_EQ(v.StyleTemplateInsertMode(), rvstimUseTargetFormatting);
    EXPECT_EQ(v.RTFOptions(), (TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng}));
    EXPECT_TRUE(v.AllowSelection());
    EXPECT_FALSE(v.SingleClick());
    // Owned objects that exist from the start.
    ASSERT_NE(v.RVData, nullptr);
    EXPECT_NE(v.BackgroundProperties(), nullptr);
    ASSERT_NE(v.Document(), nullptr);
    EXPECT_EQ(v.Document()->Owner(), &v);
    EXPECT_EQ(v.Document()->FieldFormat(), rvdbRVF);
    EXPECT_EQ(v.Document()->CodePage(), -1);
    EXPECT_TRUE(v.Document()->IsStored());
    EXPECT_NE(v.DocumentArea(), nullptr);
    EXPECT_EQ(v.DocumentArea()->ClassName(), u"TRVDocumentArea");
    EXPECT_EQ(v.ItemCount(), 0);
    EXPECT_TRUE(v.CanObserve(1));
    EXPECT_TRUE(v.CanObserve(4));
    EXPECT_FALSE(v.CanObserve(2));
}

TEST(Viewer, AllowSelectionAndSingleClickAreViewsOfOptions) {
    TRodoVuda v;
    // Both writers change a member of the options set and keep no value of their own, which the
    // checks on Options() prove.
    v.SetAllowSelection(false);
    v.SetSingleClick(true);
    EXPECT_FALSE(v.Options().Contains(rvoAllowSelection));
    EXPECT_TRUE(v.Options().Contains(rvoSingleClick));
    // Replaces the whole set. The single-click option is not in the new one, so SingleClick()
    // turns false although its own writer was not called.
    v.SetOptions(TRVOptions{rvoAllowSelection});
    EXPECT_TRUE(v.AllowSelection());
    EXPECT_FALSE(v.SingleClick());
}

// Counts the style events of a control and its repaints.
class TCountingViewer : public TRodoVuda {
public:
    // The handlers read Style() at the moment they run, so the log tells which side of the change
    // they are on: "before" still sees the old sheet, "after" already sees the new one.
    TCountingViewer() {
        OnBeforeRVStyleChanged = [this](rtl::TObject* Sender) {
            EXPECT_EQ(Sender, this);
            Log += "before(" + std::string(Style() ? "set" : "nil") + ") ";
        };
        OnAfterRVStyleChanged = [this](rtl::TObject* Sender) {
            EXPECT_EQ(Sender, this);
            Log += "after(" + std::string(Style() ? "set" : "nil") + ") ";
        };
    }
    // Counts and then passes the call on, so the control behaves as it would without the counter.
    void Repaint() override {
        ++Repaints;
        TRodoVuda::Repaint();
    }
    std::string Log;
    int Repaints = 0;
};

TEST(Viewer, StyleWriterEvents) {
    auto a = NewStyle();
    auto b = NewStyle();
    // A row gives the sheet held at first, the one assigned next, and the events and repaint
    // expected from that second step alone.
    struct Case {
        const char* Name;
        TRVStyle* From;
        TRVStyle* To;
        const char* Log;
        bool Repaints;
    } cases[] = {
        {"nil to a style", nullptr, a.get(), "after(set) ", true},
        {"the same style", a.get(), a.get(), "", false},
        {"a style to nil", a.get(), nullptr, "before(set) ", true},
        {"one style to another", a.get(), b.get(), "before(set) after(set) ", true},
        {"nil to nil", nullptr, nullptr, "", false},
    };
    // "Before" runs when there is an old sheet to leave and "after" when there is a new one to
    // take, so a change between two sheets logs both. Assigning the value already held logs
    // nothing and does not repaint.
    for (const Case& c : cases) {
        TCountingViewer v;
        v.SetStyle(c.From);
        // The first assignment has run events and perhaps repaints of its own, so both records are
        // emptied before the step under test.
        v.Log.clear();
        v.Repaints = 0;
        v.SetStyle(c.To);
        EXPECT_EQ(v.Log, c.Log) << c.Name;
        // Asks whether a repaint happened and not how many, so the number of repaints per change
        // stays free.
        EXPECT_EQ(v.Repaints > 0, c.Repaints) << c.Name;
        EXPECT_EQ(v.Style(), c.To) << c.Name;
    }
}

TEST(Viewer, StyleChangeRepaintsOnlyWithFormatInvalidate) {
    auto a = NewStyle();
    TCountingViewer v;
    TRVOptions o = v.Options();
    // Works on a copy of the set, which takes effect when it is written back through SetOptions.
    o.Exclude(rvoFormatInvalidate);
    v.SetOptions(o);
    // Goes from no sheet to a sheet, a change that does repaint under the default options, as the
    // table of style writer events shows.
    v.SetStyle(a.get());
    EXPECT_EQ(v.Repaints, 0);
}

TEST(Viewer, FreeingTheStyleSheetForgetsIt) {
    auto a = NewStyle();
    TCountingViewer v;
    v.SetStyle(a.get());
    v.Log.clear();
    // Destroys the sheet while the control still refers to it. The control must drop its pointer,
    // and its "before" event still finds the sheet set, just as when nil is assigned.
    a.reset();
    EXPECT_EQ(v.Style(), nullptr);
    EXPECT_EQ(v.Log, "before(set) ");
    // And a control freed before its style sheet leaves no link behind (ASan checks).
    auto b = NewStyle();
    {
        TRodoVuda w;
        w.SetStyle(b.get());
    }
    b.reset();
}

TEST(Viewer, DefaultSelectionFillFromTheSelectionBrush) {
    // A row holds the brush colour, whether the option is on, and the three values the sheet
    // should end up with. The last row's zeros are not compared, because with the option off the
    // sheet's earlier values are.
    struct Case {
        TRVColor Fill;
        bool Option;
        TRVColor Sel, Inactive;
        TRVOpacity Opacity;
    } cases[] = {
        {0x40123456u, true, 0xFF123456u, 0x80123456u, 25098},  // 0x40 / 255 * 100000 = 25098.04
        {0xFF0078FFu, true, 0xFF0078FFu, 0x800078FFu, 100000},
        {0x00ABCDEFu, true, 0xFFABCDEFu, 0x80ABCDEFu, 0},
        {0x80102030u, true, 0xFF102030u, 0x80102030u, 50196},  // 50196.08
        {0x40123456u, false, 0, 0, 0},                          // option off: the sheet keeps its own
    };
    // The brush's alpha moves into the opacity, on a scale of 0 to 100000, and the colours keep
    // the red, green and blue with alpha FF when active and 80 when inactive. For 0x80102030 the
    // alpha is 128, and 128 * 100000 / 255 = 50196.08 becomes 50196, with 0xFF102030 and
    // 0x80102030 as colours.
    for (const Case& c : cases) {
        auto style = NewStyle();
        // Read before the sheet is assigned, because the assignment writes into the sheet itself.
        const TRVColor sel0 = style->SelColor(), inactive0 = style->InactiveSelColor();
        const TRVOpacity opacity0 = style->SelOpacity();
        TRodoVuda v;
        if (!c.Option) {
            TRVOptions o = v.Options();
            o.Exclude(rvoDefaultSelectionFill);
            v.SetOptions(o);
        }
        // Has to come before SetStyle, so that the brush colour is there when the sheet is taken.
        v.RootProperties()->SelectionFill()->SetColor(c.Fill);  // as the framework style gives it
        v.SetStyle(style.get());
        if (c.Option) {
            EXPECT_EQ(style->SelColor(), c.Sel) << std::hex << c.Fill;
            EXPECT_EQ(style->InactiveSelColor(), c.Inactive) << std::hex << c.Fill;
            EXPECT_EQ(style->SelOpacity(), c.Opacity) << std::hex << c.Fill;
        } else {
            EXPECT_EQ(style->SelColor(), sel0);
            EXPECT_EQ(style->InactiveSelColor(), inactive0);
            EXPECT_EQ(style->SelOpacity(), opacity0);
        }
        v.SetStyle(nullptr);
    }
}

TEST(Viewer, NoSelectionFillWithoutTheBrush) {
    // A control whose framework style gave no "selection" brush leaves the sheet's colours.
    auto style = NewStyle();
    // Values picked by hand, so any write by the control would show. 70000 is 70 percent on the
    // opacity scale.
    style->SetSelColor(0xFF111111u);
    style->SetInactiveSelColor(0xFF222222u);
    style->SetSelOpacity(70000);
    TRodoVuda v;
    // The premise of the test. If a brush existed, the unchanged colours below would say nothing
    // about the case without one.
    ASSERT_FALSE(v.RootProperties()->HasSelectionFill());
    v.SetStyle(style.get());
    EXPECT_EQ(style->SelColor(), 0xFF111111u);
    EXPECT_EQ(style->InactiveSelColor(), 0xFF222222u);
    EXPECT_EQ(style->SelOpacity(), 70000);
    v.SetStyle(nullptr);
}

TEST(Viewer, EffectiveColour) {
    auto style = NewStyle();
    style->SetColor(0xFF203040u);
    // The order of choice is the control's own colour if it is not zero, then the sheet's colour,
    // then opaque white. The third row shows that the control's colour wins over the sheet's.
    struct Case {
        TRVColor Color;
        bool WithStyle;
        TRVColor Effective;
    } cases[] = {
        {0, false, 0xFFFFFFFFu},
        {0, true, 0xFF203040u},
        {0xFF00FF00u, true, 0xFF00FF00u},
        {0xFF00FF00u, false, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        TRodoVuda v;
        v.SetColor(c.Color);
        v.SetStyle(c.WithStyle ? style.get() : nullptr);
        EXPECT_EQ(v.GetEffectiveColor(), c.Effective) << std::hex << c.Color << " " << c.WithStyle;
        // Working out the effective colour must not store it: a control set to 0 still reads 0 and
        // so keeps following its sheet.
        EXPECT_EQ(v.Color(), c.Color);
    }
}

TEST(Viewer, ColourWriterRepaintsOnlyOnChange) {
    TCountingViewer v;
    // Zero is already the colour of a new control, so this write changes nothing and must not
    // repaint.
    v.SetColor(0);
    EXPECT_EQ(v.Repaints, 0);
    v.SetColor(0xFF112233u);
    EXPECT_EQ(v.Repaints, 1);
    // The document reads the same colour as the control, so the writer has to reach both.
    EXPECT_EQ(v.RVData->GetColor(), 0xFF112233u);
}

TEST(Viewer, InsertControlHandlerIsSingle) {
    TRodoVuda v;
    std::string log;
    TRVControlEvent first = [&](TCustomRVControl*, fmx::TControl*) { log += "first "; };
    TRVControlEvent second = [&](TCustomRVControl*, fmx::TControl*) { log += "second "; };
    EXPECT_TRUE(v.SetInsertControlHandler(first));
    // The slot is taken, so the second handler is refused and the first stays. A caller has to
    // look at the result, because a refusal raises nothing.
    EXPECT_FALSE(v.SetInsertControlHandler(second));
    v.RootEvents()->DoOnInsertControl(nullptr);
    EXPECT_EQ(log, "first ");
    EXPECT_TRUE(v.SetInsertControlHandler(nullptr));  // clearing always succeeds
    EXPECT_TRUE(v.SetInsertControlHandler(nullptr));
    // Running the event with no handler set is allowed and does nothing, so the log stays as it
    // was.
    v.RootEvents()->DoOnInsertControl(nullptr);
    EXPECT_EQ(log, "first ");
    // Clearing has freed the slot, so the handler refused before is accepted now.
    EXPECT_TRUE(v.SetInsertControlHandler(second));
    v.RootEvents()->DoOnInsertControl(nullptr);
    EXPECT_EQ(log, "first second ");
}

TEST(Viewer, StoredPropertyRules) {
    TRodoVuda v;
    struct Case {
        float Zoom;
        bool Stored;
    } zooms[] = {{100.f, false}, {100.0005f, false}, {99.9995f, false}, {101.f, true}, {100.01f, true}};
    // A zoom within a small tolerance of 100 counts as the default and is not stored. 0.0005 to
    // either side is still the default and 0.01 above is not, so the limit lies between these two
    // distances.
    for (const Case& c : zooms) {
        v.SetZoomPercent(c.Zoom);
        EXPECT_EQ(v.IsZoomPercentStored(), c.Stored) << c.Zoom;
    }
    EXPECT_FALSE(v.IsDelimitersStored());
    v.SetDelimiters(u" .");
    EXPECT_TRUE(v.IsDelimitersStored());
    // A newly made root properties object supplies the default delimiters. Writing them back makes
    // the property unstored again, so the rule compares the contents and does not remember that a
    // writer was called.
    v.SetDelimiters(TRVDataRootProperties().Delimiters);
    EXPECT_FALSE(v.IsDelimitersStored());
    EXPECT_FALSE(v.IsDocParametersStored());
}

TEST(Viewer, ZoomWriterOnlyStoresAndDrivesTheResolution) {
    TCountingViewer v;
    v.SetZoomPercent(150);
    EXPECT_EQ(v.Repaints, 0);
    // The resolution scales with the zoom: 144 at 150 percent corresponds to 96 at 100 percent.
    EXPECT_FLOAT_EQ(v.GetRealDocumentPixelsPerInch(), 144.f);
}

TEST(Viewer, DarkModeAndThemesRepaintOnChangeOnly) {
    TCountingViewer v;
    // Both properties start as false, so these two writes change nothing and the count must stay
    // at 0.
    v.SetDarkMode(false);
    v.SetUseFMXThemes(false);
    EXPECT_EQ(v.Repaints, 0);
    v.SetDarkMode(true);
    EXPECT_EQ(v.Repaints, 1);
    EXPECT_TRUE(v.DarkMode());
    v.SetUseFMXThemes(true);
    // The count runs on from the line for dark mode: one repaint for each real change, two in
    // total.
    EXPECT_EQ(v.Repaints, 2);
    EXPECT_TRUE(v.UseFMXThemes());
}

TEST(Viewer, OwnedObjectsMadeOnDemandAndFreedByNil) {
    TRodoVuda v;
    TRVDocObjectCollection* objs = v.DocObjects();
    ASSERT_NE(objs, nullptr);
    // A second read returns the same object, so the collection is made once and not on each
    // access.
    EXPECT_EQ(v.DocObjects(), objs);
    // Frees the collection, so objs must not be used from here on.
    v.SetDocObjects(nullptr);
    // Checks for an object and not for a different address, since a new allocation may land where
    // the freed one was.
    EXPECT_NE(v.DocObjects(), nullptr);  // made again on the next read
    // The RTF reader's settings are made on demand as well.
    auto* rtf = v.RTFReadProperties();
    ASSERT_NE(rtf, nullptr);
    EXPECT_EQ(v.RTFReadProperties(), rtf);
    v.SetRTFReadProperties(nullptr);
    EXPECT_NE(v.RTFReadProperties(), nullptr);
}

// The copied handlers of AssignEvents and those deliberately not copied: each row assigns a
// handler in the source and tells whether the target has one afterwards.
TEST(Viewer, AssignEventsCopiesExactlyTheListedHandlers) {
    using Probe = std::function<bool(TCustomRodoVuda&)>;
    using Setter = std::function<void(TCustomRodoVuda&)>;
    // Set puts a handler on a control, Has tells whether one is there, and Copied is the expected
    // result for the target.
    struct Row {
        const char* Name;
        Setter Set;
        Probe Has;
        bool Copied;
    };
    // A shared empty handler for the events that take just a sender. The rows capture it by
    // reference, so it has to stay in scope as long as they are used.
    auto notify = [](rtl::TObject*) {};
// For events that are plain data members. #E turns the event's name into the row's label. Commas
// in a handler's parameter list are shielded by its parentheses, but a bare comma in a body would
// split the macro's arguments.
#define RV_CONTROL_EVENT(E, V, C) \
    Row { #E, [&](TCustomRodoVuda& c) { c.E = V; }, [](TCustomRodoVuda& c) { return bool(c.E); }, C }
// The same row for events reached through a function, hence the call in c.E(). That function must
// return a reference, or the assignment would not reach the stored handler.
#define RV_ROOT_EVENT(E, V, C) \
    Row { #E, [&](TCustomRodoVuda& c) { c.E() = V; }, [](TCustomRodoVuda& c) { return bool(c.E()); }, C }
    // An event converts to false while it is empty, which is what Has relies on. The two scroll
    // events at the end have a separate setter and getter, so neither macro fits and their rows
    // are written out.
    const Row rows[] = {
        RV_ROOT_EVENT(OnSaveHTMLExtra, [](TRVHTMLSaveArea, bool, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnSaveRTFExtra, [](TRVRTFSaveArea, rtl::TObject*, Integer, Integer, bool, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnSaveDocXExtra, [](TRVDocXSaveArea, rtl::TObject*, Integer, Integer, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnSaveComponentToFile,
            [](const String&, fmx::TControl*, TRVUnicodeString&, TRVSaveFormat, Integer) {}, true),
        RV_ROOT_EVENT(OnSaveItemToFile,
            [](const String&, TCustomRVData*, Integer, TRVSaveFormat, bool, TRVUnicodeString&) { return false; }, true),
        RV_ROOT_EVENT(OnSaveParaToHTML, [](TCustomRVData*, Integer, bool, bool, String&) {}, true),
        RV_CONTROL_EVENT(OnSelect, notify, true),
        RV_ROOT_EVENT(OnImportPicture, [](const TRVUnicodeString&, Integer, Integer, TRVGraphicFM*&) {}, true),
        RV_ROOT_EVENT(OnImportFile, [](const TRVUnicodeString&, rtl::TStream*&) {}, true),
        RV_CONTROL_EVENT(OnRVRightClick, [](TCustomRodoVuda*, const TRVUnicodeString&, Integer, float, float) {}, true),
        RV_ROOT_EVENT(OnRVFPictureNeeded,
            [](const TRVUnicodeString&, TCustomRVItemInfo*) -> TRVGraphicFM* { return nullptr; }, true),
        RV_ROOT_EVENT(OnRVFImageListNeeded,
            [](TCustomRVData*, Integer) -> fmx::TCustomImageList* { return nullptr; }, true),
        RV_ROOT_EVENT(OnRVFControlNeeded,
            [](const TRVUnicodeString&, const TRVTag&) -> fmx::TControl* { return nullptr; }, true),
        RV_CONTROL_EVENT(OnRVDblClick, [](TCustomRodoVuda*, const TRVUnicodeString&, Integer) {}, true),
        RV_CONTROL_EVENT(OnJump, [](rtl::TObject*, Integer) {}, true),
        RV_CONTROL_EVENT(OnRVMouseMove, [](rtl::TObject*, Integer) {}, true),
        RV_ROOT_EVENT(OnCopy, notify, true),
        RV_CONTROL_EVENT(OnRVMouseDown,
            [](TCustomRodoVuda*, fmx::TMouseButton, fmx::TShiftState, Integer, float, float) {}, true),
        RV_CONTROL_EVENT(OnRVMouseUp,
            [](TCustomRodoVuda*, fmx::TMouseButton, fmx::TShiftState, Integer, float, float) {}, true),
        RV_CONTROL_EVENT(OnControlAction,
            [](TCustomRodoVuda*, TRVControlAction, Integer, fmx::TControl*&) {}, true),
        RV_CONTROL_EVENT(OnItemAction,
            [](TCustomRodoVuda*, TRVItemAction, TCustomRVItemInfo*, TRVUnicodeString&, TCustomRVData*) {}, true),
        RV_CONTROL_EVENT(OnClick, notify, true),
        RV_CONTROL_EVENT(OnKeyDown, [](rtl::TObject*, Word&, char16_t&, fmx::TShiftState) {}, true),
        RV_CONTROL_EVENT(OnKeyUp, [](rtl::TObject*, Word&, char16_t&, fmx::TShiftState) {}, true),
        RV_ROOT_EVENT(OnHTMLSaveImage,
            [](TCustomRVData*, Integer, const String&, TRVColor, TRVUnicodeString&, bool&) {}, true),
        RV_ROOT_EVENT(OnSaveImage2, [](TCustomRVData*, Integer, TRVGraphicFM*, TRVSaveFormat, const String&,
                                        const String&, Integer&, String&, bool&) {}, true),
        RV_ROOT_EVENT(OnStyleTemplatesChange, notify, true),
        RV_CONTROL_EVENT(OnDblClick, notify, true),
        RV_CONTROL_EVENT(OnItemHint, [](TCustomRodoVuda*, TCustomRVData*, Integer, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnReadHyperlink, [](const TRVUnicodeString&, const TRVUnicodeString&, TRVLoadFormat, Integer&,
                                           TRVTag&, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnWriteHyperlink, [](Integer, TCustomRVData*, Integer, TRVSaveFormat, TRVUnicodeString&,
                                            TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnWriteObjectProperties,
            [](TCustomRVData*, Integer, TRVSaveFormat, TRVObjectExportProperties&) {}, true),
        RV_ROOT_EVENT(OnReadMergeField, [](const TRVUnicodeString&, const TRVUnicodeString&, TRVLoadFormat, Integer&,
                                            TRVTag&, TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnReadField, [](const TRVUnicodeString&, TRVFieldContext, TRVLoadFormat, TRVFieldResultData&,
                                       bool&) {}, true),
        RV_CONTROL_EVENT(OnGetScaleRodoVudaInterface, [](rtl::TObject*&) {}, true),
        RV_CONTROL_EVENT(OnPaint, [](TCustomRodoVuda*, fmx::TCanvas*, bool) {}, true),
        RV_CONTROL_EVENT(OnAddStyle, [](TCustomRodoVuda*, TCustomRVInfo*) {}, true),
        RV_ROOT_EVENT(OnAssignImageFileName, [](TRVUnicodeString&) {}, true),
        RV_ROOT_EVENT(OnTextFound, [](const TRVUnicodeString&, TCustomRVData*, Integer, Integer, Integer, Integer,
                                       bool, bool&) {}, true),
        RV_CONTROL_EVENT(OnNewDocument, notify, true),
        RV_CONTROL_EVENT(OnLoadDocument, notify, true),
        RV_CONTROL_EVENT(OnLoadCustomFormat, [](TCustomRodoVuda*, rtl::TStream*, bool&) {}, true),
        RV_ROOT_EVENT(OnSpellingCheck, [](const TRVUnicodeString&, Integer, bool&) {}, true),
        RV_ROOT_EVENT(OnGetSpellingSuggestions,
            [](const TRVUnicodeString&, Integer, std::vector<TRVUnicodeString>&) {}, true),
        RV_ROOT_EVENT(OnAfterDrawImage,
            [](TCustomRVData*, TCustomRVItemInfo*, TRVFMXCanvas*, const fmx::TRectF&, Integer) {}, true),
        RV_ROOT_EVENT(OnAfterFormatting, [](TCustomRVData*, Integer, Integer) {}, true),
        RV_ROOT_EVENT(OnAdjustIndentsOnFormatting,
            [](TCustomRVData*, Integer, TRVStyleLength&, TRVStyleLength&) {}, true),
        // Not copied.
        RV_CONTROL_EVENT(OnGetItemCursor, [](TCustomRodoVuda*, TCustomRVData*, Integer, TCursor&) {}, false),
        RV_ROOT_EVENT(OnProgress, [](TRVLongOperation, TRVProgressStage, Byte) {}, false),
        RV_CONTROL_EVENT(OnCheckpointVisible, [](TCustomRodoVuda*, TCheckpointData) {}, false),
        RV_CONTROL_EVENT(OnSmartPopupClick, [](TCustomRodoVuda*, fmx::TControl*) {}, false),
        RV_CONTROL_EVENT(OnBeforeRVStyleChanged, notify, false),
        RV_CONTROL_EVENT(OnAfterRVStyleChanged, notify, false),
        Row{"OnVScrolled", [&](TCustomRodoVuda& c) { c.SetOnVScrolled(notify); },
            [](TCustomRodoVuda& c) { return bool(c.OnVScrolled()); }, false},
        Row{"OnHScrolled", [&](TCustomRodoVuda& c) { c.SetOnHScrolled(notify); },
            [](TCustomRodoVuda& c) { return bool(c.OnHScrolled()); }, false},
    };
#undef RV_CONTROL_EVENT
#undef RV_ROOT_EVENT
    TRodoVuda source;
    // Sets the handlers that are not copied as well. Without them in the source, their absence in
    // the target would prove nothing.
    for (const Row& r : rows) r.Set(source);
    TRodoVuda target;
    // The target must start with none of the handlers, or one found after the copy need not have
    // come from the source.
    for (const Row& r : rows) ASSERT_FALSE(r.Has(target)) << r.Name;
    target.AssignEvents(&source);
    int copied = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(r.Has(target), r.Copied) << r.Name;
        copied += r.Copied ? 1 : 0;
    }
    // Counts the rows marked as copied, so it guards the table itself: dropping a row, or flipping
    // its mark, fails here even if the loop above passes.
    EXPECT_EQ(copied, 47);  // every handler of the list
}

TEST(Viewer, HandlerListsOfTheRootEvents) {
    TRodoVuda v;
    // The components serve as the keys under which handlers are registered and removed. They play
    // no other part in the test.
    rtl::TComponent a, b;
    std::string log;
    // Wraps one handler list of the control, so the same steps can run over six of them. Execute
    // sets off the list through whatever call normally runs it.
    struct Row {
        const char* Name;
        std::function<void(rtl::TComponent*, rtl::TNotifyEvent)> Register;
        std::function<void(rtl::TComponent*)> Unregister;
        std::function<void()> Execute;
    } rows[] = {
        {"save", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterSaveHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnRegisterSaveHandler(c); }, [&] { v.DoBeforeSaving(); }},
        {"clear", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterClearHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnRegisterClearHandler(c); }, [&] { v.DoOnClear(); }},
        {"resize", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterResizeHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnregisterResizeHandler(c); },
            [&] { v.SetBounds(0, 0, v.Width() + 1, v.Height()); }},
        {"vscroll", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterVScrollHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnregisterVScrollHandler(c); }, [&] { v.RootEvents()->ExecuteAfterVScroll(); }},
        {"hscroll", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterHScrollHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnregisterHScrollHandler(c); }, [&] { v.RootEvents()->ExecuteAfterHScroll(); }},
        {"before resize", [&](rtl::TComponent* c, rtl::TNotifyEvent e) { v.RegisterBeforeResizeHandler(c, e); },
            [&](rtl::TComponent* c) { v.UnregisterBeforeResizeHandler(c); },
            [&] { v.RootEvents()->ExecuteBeforeResize(); }},
    };
    for (Row& r : rows) {
        log.clear();
        // The handler is registered for a but called with the control as the sender, so it can't
        // learn from Sender whose registration it is.
        r.Register(&a, [&](rtl::TObject* Sender) {
            EXPECT_EQ(Sender, &v);
            log += "a ";
        });
        r.Register(&b, [&](rtl::TObject*) { log += "b "; });
        r.Execute();
        EXPECT_EQ(log, "b a ") << r.Name;  // newest registration first
        // Removal goes by component, so the handler itself need not be passed again.
        r.Unregister(&b);
        r.Unregister(&a);
        log.clear();
        // The resize row widens the control by 1 on each run, from 100 to 101 and then 102, so
        // this second run is a real resize too and the empty log means that the handlers are gone.
        r.Execute();
        EXPECT_EQ(log, "") << r.Name;
    }
    // A control that is not the root of its document runs no save or clear handlers.
    v.RegisterSaveHandler(&a, [&](rtl::TObject*) { log += "save "; });
    // The handler stays registered and is merely not run, so the check for the root is made when
    // saving starts and not when registering.
    v.Flags.Exclude(rvflRoot);
    v.DoBeforeSaving();
    EXPECT_EQ(log, "");
    // The component was declared after the control and is destroyed first, so its registration is
    // taken out while both exist.
    v.UnRegisterSaveHandler(&a);
}

// The six header and footer properties read back the document stored for their kind, and each
// kind is recorded under its name in the extra documents (the name a saved file keeps it
// under): a loaded file's footer comes back where it was.
TEST(Viewer, HeaderAndFooterPropertiesRoundTripByName) {
    // Ties the stored name to its two coordinates, header or footer and the kind of page, and to
    // the property that should read the document back.
    struct Row {
        const char* Name;
        bool Header;
        TRVHFType Kind;
        std::function<TCustomRVData*(TCustomRodoVuda&)> Get;
    } rows[] = {
        {"header", true, rvhftNormal, [](TCustomRodoVuda& v) { return v.HeaderRVData(); }},
        {"headerf", true, rvhftFirstPage, [](TCustomRodoVuda& v) { return v.FirstPageHeaderRVData(); }},
        {"headerr", true, rvhftEvenPages, [](TCustomRodoVuda& v) { return v.EvenPagesHeaderRVData(); }},
        {"footer", false, rvhftNormal, [](TCustomRodoVuda& v) { return v.FooterRVData(); }},
        {"footerf", false, rvhftFirstPage, [](TCustomRodoVuda& v) { return v.FirstPageFooterRVData(); }},
        {"footerr", false, rvhftEvenPages, [](TCustomRodoVuda& v) { return v.EvenPagesFooterRVData(); }},
    };
    // Starts each row with new controls, so an entry left by one kind can't answer for another.
    for (const Row& r : rows) {
        TRodoVuda v;
        TRodoVuda doc;  // another control's document stands in for the header or footer
        // A borrowed pointer: doc keeps ownership, and the controls under test just refer to its
        // document.
        TCustomRVData* d = doc.RVData.get();
        if (r.Header) v.SetHeader(d, r.Kind);
        else v.SetFooter(d, r.Kind);
        // Only this property answers the document.
        for (const Row& other : rows) EXPECT_EQ(other.Get(v), &other == &r ? d : nullptr) << r.Name << " / " << other.Name;
        TRVStringList* extra = v.RootProperties()->GetExtraDocuments();
        ASSERT_NE(extra, nullptr) << r.Name;
        // Exactly one entry, so setting one kind does not create entries for the other five. It
        // also guards the reads at index 0 that follow.
        ASSERT_EQ(extra->Count(), 1) << r.Name;
        // Building the string from a pair of character pointers widens each char to the string's
        // own unit, which is right for these plain ASCII names.
        EXPECT_EQ(extra->Strings(0), String(r.Name, r.Name + std::char_traits<char>::length(r.Name)));
        EXPECT_EQ(extra->Objects(0), d) << r.Name;
        // A loader that finds the document under its name and hands it back by the name's kind
        // fills the same property.
        TRodoVuda loaded;
        const String name = extra->Strings(0);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this asks whether the name begins with "header".
        const bool header = name.rfind(u"header", 0) == 0;
        // Both words have six letters. "headerf" leaves "f", and "footer" leaves an empty string,
        // because a start equal to the length is allowed.
        const String suffix = name.substr(6);  // after "header" or "footer"
        // Turns the suffix back into the kind: "footerr" leaves "r" and so means even pages.
        // Anything other than "f" or "r" counts as the normal kind.
        const TRVHFType kind = suffix == u"f" ? rvhftFirstPage : suffix == u"r" ? rvhftEvenPages : rvhftNormal;
        if (header) loaded.SetHeader(d, kind);
        else loaded.SetFooter(d, kind);
        EXPECT_EQ(r.Get(loaded), d) << r.Name;
        // Nil removes the entry.
        if (r.Header) v.SetHeader(nullptr, r.Kind);
        else v.SetFooter(nullptr, r.Kind);
        EXPECT_EQ(r.Get(v), nullptr);
        // The list object itself stays and just loses its entry, so the pointer taken earlier can
        // still be read here.
        EXPECT_EQ(extra->Count(), 0) << r.Name;
        // Lets go of the borrowed document here as well, while its owner still exists.
        if (r.Header) loaded.SetHeader(nullptr, kind);
        else loaded.SetFooter(nullptr, kind);
    }
}

TEST(Viewer, MessageHandlersRegisteredAndRemoved) {
    // Must come before the control is made, because the constructor registers its message handlers
    // with this system.
    fmxRVMessagesInitialization();
    {
        TRodoVuda v;
        TRVMessage m;
        // Select all (1045) is handled; an empty document stays empty.
        m.Msg = 1045;
        // Delivers directly and does not post, so the handler has run by the time the call
        // returns. The point is that selecting all in an empty document does no harm.
        RVMessagingSystem()->DeliverMessage(&v, m);
        // A second registration of the same message for the control would raise: the
        // constructor registered it.
        EXPECT_THROW(RVMessagingSystem()->RegisterMessageHandler(&v, 1039, [](TRVMessage&) {}), rtl::Exception);
    }
    // Comes after the inner block, so the control is destroyed while the messaging system still
    // exists.
    fmxRVMessagesFinalization();
}

TEST(Viewer, NameSettingMarksTheRootDocument) {
    TRodoVuda v;
    EXPECT_FALSE(v.RVData->State.Contains(rvstNameSet));
    v.SetName(u"Viewer1");
    EXPECT_EQ(v.Name(), u"Viewer1");
    // Setting the name has to mark the document as well as store the text. The check before it
    // shows that a new control does not carry the mark.
    EXPECT_TRUE(v.RVData->State.Contains(rvstNameSet));
}

}  // namespace

namespace {

// A control with a style sheet, an image canvas to format on, and a two-paragraph document.
class ViewerFormatted : public ::testing::Test {
protected:
    void SetUp() override {
        Style = NewStyle();
        Image = QImage(300, 200, QImage::Format_ARGB32_Premultiplied);
        // The canvas draws on the Image member and does not own it, so Image has to be assigned
        // first and outlive the canvas.
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        V = std::make_unique<TCountingViewer>();
        V->SetBounds(0, 0, 300, 200);
        V->SetStyle(Style.get());
        // Needed before anything formats, since the control is in no window that could provide a
        // canvas. The fixture does not format here; the tests rely on starting without a layout.
        V->SetTempCanvas(Canvas.get());
        V->AddNL(u"Hello world", 0, 0);
        V->AddNL(u"Second", 0, 0);
    }
    // The control gives up the borrowed canvas before the fixture's members are destroyed.
    void TearDown() override { V->SetTempCanvas(nullptr); }
    // Members are destroyed in reverse order: the control goes first, then the canvas, the image
    // under it and the style sheet last. Reordering them would leave one referring to something
    // already gone.
    std::unique_ptr<TRVStyle> Style;
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    std::unique_ptr<TCountingViewer> V;
};

TEST_F(ViewerFormatted, BiDiModeWriterDeselectsAndFormats) {
    // A height of 0 stands for a document not yet formatted. The tests of this fixture use it to
    // tell whether a call has formatted.
    ASSERT_EQ(V->DocumentHeight(), 0);
    V->SetBiDiMode(rvbdUnspecified);  // the same value: nothing
    EXPECT_EQ(V->DocumentHeight(), 0);
    V->SetBiDiMode(rvbdRightToLeft);
    EXPECT_EQ(V->BiDiMode(), rvbdRightToLeft);
    // No format call was made here, so the height must come from the writer itself.
    EXPECT_GT(V->DocumentHeight(), 0);
    // A selection goes.
    V->RVData->SelectAll();
    // Makes sure that there is a selection to lose, since -1 as the start means none.
    ASSERT_GE(V->RVData->FSelStartNo, 0);
    V->SetBiDiMode(rvbdLeftToRight);
    EXPECT_EQ(V->RVData->FSelStartNo, -1);
}

TEST_F(ViewerFormatted, BiDiModeWriterSkipsFormattingWhileTheDocumentSaysSo) {
    // The flag is on just around the writer. The new mode must still be stored; it is the
    // formatting alone that is left out.
    V->RVData->State.Include(rvstSkipFormatting);
    V->SetBiDiMode(rvbdRightToLeft);
    V->RVData->State.Exclude(rvstSkipFormatting);
    EXPECT_EQ(V->BiDiMode(), rvbdRightToLeft);
    EXPECT_EQ(V->DocumentHeight(), 0);
}

TEST_F(ViewerFormatted, LoadedFormatsOnAFormWithAStyle) {
    // The style sheet is there but the parent is missing, so this shows that a sheet alone is not
    // enough.
    V->Loaded();  // no parent: not on a form
    EXPECT_EQ(V->DocumentHeight(), 0);
    fmx::TControl form;
    V->SetParent(&form);
    V->Loaded();
    EXPECT_GT(V->DocumentHeight(), 0);
    // The form is local and is destroyed before the fixture's control, so the control is detached
    // first.
    V->SetParent(nullptr);
}

TEST_F(ViewerFormatted, DoFormatFormats) {
    V->DoFormat();
    EXPECT_GT(V->DocumentHeight(), 0);
    V->Repaints = 0;
    V->ClearTemporal();
    // The list of draw items may be null after clearing, which counts as empty here.
    EXPECT_EQ(V->RVData->DrawItems ? V->RVData->DrawItems->Count() : 0, 0);
}

TEST_F(ViewerFormatted, RVFRoundTripKeepsTextColourAndLayout) {
    V->SetColor(0xFF102030u);
    V->SetLeftMargin(17);
    // Saving and loading have separate options, and the reader below takes over the same set, so
    // both halves are on for the background and for the layout.
    V->SetRVFOptions(V->RVFOptions() + TRVFOptions{rvfoSaveBack, rvfoLoadBack, rvfoSaveLayout, rvfoLoadLayout});
    rtl::TMemoryStream stream;
    ASSERT_TRUE(V->SaveRVFToStream(&stream, false));
    TRodoVuda w;
    w.SetStyle(Style.get());
    w.SetRVFOptions(V->RVFOptions());
    // Writing leaves the position at the end, so without going back to the start the reader would
    // find nothing.
    stream.SetPosition(0);
    ASSERT_TRUE(w.LoadRVFFromStream(&stream));
    ASSERT_EQ(w.ItemCount(), 2);
    EXPECT_EQ(w.GetItemText(0), u"Hello world");
    EXPECT_EQ(w.GetItemText(1), u"Second");
    // A new control has colour 0 and a left margin of 5, so these two values can only have come
    // from the stream.
    EXPECT_EQ(w.Color(), 0xFF102030u);
    EXPECT_EQ(w.LeftMargin(), 17);
}

TEST(Viewer, JumpArrivesLaterThroughThePostedMessage) {
    fmxRVMessagesInitialization();
    {
        TRodoVuda v;
        std::vector<Integer> jumps;
        v.OnJump = [&](rtl::TObject* Sender, Integer id) {
            EXPECT_EQ(Sender, &v);
            jumps.push_back(id);
        };
        // Posts the jump and returns. OnJump runs later, when PumpUntil lets the event loop
        // deliver the message, so a caller must not expect the handler's effects right after this
        // call.
        v.RVData->DoJump(7);
        EXPECT_TRUE(jumps.empty());  // not inside the caller
        EXPECT_TRUE(rvtest::PumpUntil([&] { return !jumps.empty(); }));
        EXPECT_EQ(jumps, std::vector<Integer>{7});
        // A jump posted to a control freed before delivery is dropped.
        auto gone = std::make_unique<TRodoVuda>();
        bool called = false;
        gone->OnJump = [&](rtl::TObject*, Integer) { called = true; };
        gone->RVData->DoJump(1);
        // Frees the control while its jump is still waiting. Delivery must notice that and not
        // call into a destroyed object.
        gone.reset();
        // Posted after the jump of the freed control, so waiting for this one gives the earlier
        // message its turn before the flag is checked.
        v.RVData->DoJump(8);
        EXPECT_TRUE(rvtest::PumpUntil([&] { return jumps.size() == 2; }));
        EXPECT_FALSE(called);
    }
    // As in the test of the message handlers, the controls have to be gone before the messaging
    // system is shut down.
    fmxRVMessagesFinalization();
}

}  // namespace
