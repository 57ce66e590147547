// The root document's properties and events: defaults, lazily made members, headers and
// footers recorded as extra documents, the last search hit, handler lists, and the hooks'
// default behaviour with and without an application handler.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "fmx/SpellCheckerService.h"
#include "layout/fmxRVDataRootPropsEx.h"

using namespace doctest;

namespace {

// A missing list gives "(none)" and an empty one gives "", so the tests can tell a list that was
// never made from one whose entries are gone.
std::string Names(TRVStringList* List) {
    std::string r;
    if (!List) return "(none)";
    for (Integer i = 0; i < List->Count(); ++i) r += (i ? " " : "") + rtl::UTF8Encode(List->Strings(i));
    return r;
}

TEST(RootProps, Defaults) {
    TRVDataRootProperties p;
    EXPECT_EQ(p.TextColor, 0xFF000000u);
    EXPECT_EQ(p.NoteText, u"?");
    EXPECT_FLOAT_EQ(p.ZoomPercent, 100);
    EXPECT_FALSE(p.UseStyleTemplates);
    EXPECT_EQ(p.RVFTextStylesReadMode, rvf_sInsertMerge);
    EXPECT_EQ(p.RVFParaStylesReadMode, rvf_sInsertMerge);
    // Compares the complete set, so an option added to the defaults fails here just as a missing
    // one does.
    EXPECT_EQ(p.RVFOptions, (TRVFOptions{rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoSaveBinary, rvfoSaveTextStyles,
                                rvfoSaveParaStyles, rvfoSaveDocProperties, rvfoLoadDocProperties, rvfoSaveDocObjects,
                                rvfoLoadDocObjects}));
    EXPECT_EQ(p.RTFOptions, (TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng}));
    // Nothing made before it is asked for.
    EXPECT_EQ(p.GetExtraDocuments(), nullptr);
    // This getter only looks. GetGraphicCache and similar getters make the object on request, so
    // they would not do for this check.
    EXPECT_EQ(p.ExistingThumbnailCache(), nullptr);
    EXPECT_FALSE(p.IsDocParametersAssigned());
    // Having no parameters object counts as having default parameters.
    EXPECT_TRUE(p.AreAllDocParametersDefault());
    EXPECT_FALSE(p.HasHeaderOrFooter());
}

TEST(RootProps, ThirtyFiveDelimitersInOrder) {
    // Given as code points because several entries are spaces of different kinds, or have no width
    // at all, and could not be told apart as literals.
    const char16_t expected[] = {0x0020, 0x002E, 0x003B, 0x002C, 0x003A, 0x0028, 0x0029, 0x007B, 0x007D, 0x0022, 0x002F,
        0x005C, 0x003C, 0x003E, 0x0021, 0x003F, 0x005B, 0x005D, 0x2018, 0x2019, 0x201C, 0x201D, 0x002D, 0x002B, 0x002A,
        0x003D, 0x00A0, 0x201E, 0x00AB, 0x00BB, 0x2026, 0x200B, 0x2002, 0x2003, 0x2005};
    TRVDataRootProperties p;
    ASSERT_EQ(p.Delimiters.size(), 35u);
    // The array has no terminating zero, so its length has to be passed. Keep it in step with the
    // number of entries above.
    EXPECT_EQ(p.Delimiters, std::u16string(expected, 35));
}

TEST(RootProps, DocumentResolutionFollowsZoom) {
    TRVDataRootProperties p;
    EXPECT_FLOAT_EQ(p.GetRealDocumentPixelsPerInch(), 96);
    p.ZoomPercent = 150;
    // The resolution is 96 scaled by the zoom: 96 * 150 / 100 = 144, and 96 * 62.5 / 100 = 60.
    EXPECT_FLOAT_EQ(p.GetRealDocumentPixelsPerInch(), 144);
    p.ZoomPercent = 62.5f;
    EXPECT_FLOAT_EQ(p.GetRealDocumentPixelsPerInch(), 60);
}

TEST(RootProps, HeadersAndFootersAreRecordedByName) {
    TRVDataRootProperties p;
    // Six distinct objects, so that a document stored under a wrong name is found out by its
    // address. They live on the stack: the properties only refer to them.
    rtl::TPersistent h, hf, hr, f, ff, fr;
    p.SetHeader(&h, rvhftNormal);
    p.SetHeader(&hf, rvhftFirstPage);
    p.SetHeader(&hr, rvhftEvenPages);
    p.SetFooter(&f, rvhftNormal);
    p.SetFooter(&ff, rvhftFirstPage);
    p.SetFooter(&fr, rvhftEvenPages);
    // The entry name tells the kind of page: no suffix for normal pages, "f" for the first page
    // and "r" for even pages. Entries stand in the order in which they were set.
    EXPECT_EQ(Names(p.GetExtraDocuments()), "header headerf headerr footer footerf footerr");
    EXPECT_EQ(p.GetHeaderFooter(rvfhftNormalHeader), &h);
    EXPECT_EQ(p.GetHeaderFooter(rvfhftFirstPageHeader), &hf);
    EXPECT_EQ(p.GetHeaderFooter(rvfhftEvenPagesHeader), &hr);
    EXPECT_EQ(p.GetHeaderFooter(rvfhftNormalFooter), &f);
    EXPECT_EQ(p.GetHeaderFooter(rvfhftFirstPageFooter), &ff);
    EXPECT_EQ(p.GetHeaderFooter(rvfhftEvenPagesFooter), &fr);
    TRVStringList* list = p.GetExtraDocuments();
    EXPECT_EQ(list->Objects(list->IndexOf(u"footerr")), &fr);
    EXPECT_TRUE(p.HasHeaderOrFooter());

    // Another document replaces the entry's object; nil deletes the entry.
    rtl::TPersistent h2;
    p.SetHeader(&h2, rvhftNormal);
    EXPECT_EQ(list->Objects(list->IndexOf(u"header")), &h2);
    p.SetHeader(nullptr, rvhftFirstPage);
    // Only headerf is gone; the other entries keep their order.
    EXPECT_EQ(Names(list), "header headerr footer footerf footerr");
    EXPECT_EQ(p.GetHeaderFooter(rvfhftFirstPageHeader), nullptr);
    for (TRVHFType t : {rvhftNormal, rvhftEvenPages}) p.SetHeader(nullptr, t);
    for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) p.SetFooter(nullptr, t);
    // The empty string, not "(none)", shows that the list itself remains after its last entry is
    // deleted. HasHeaderOrFooter therefore has to look at the entries, not just at the pointer.
    EXPECT_EQ(Names(list), "");
    EXPECT_FALSE(p.HasHeaderOrFooter());
}

TEST(RootProps, NilHeaderNeverCreatesTheList) {
    TRVDataRootProperties p;
    // Clearing a footer that was never set has nothing to delete, so it must return before the
    // list would be made.
    p.SetFooter(nullptr, rvhftEvenPages);
    EXPECT_EQ(p.GetExtraDocuments(), nullptr);
}

TEST(RootProps, LentExtraDocumentListIsUsedAndNotFreed) {
    // Declared outside the inner block so that it outlives the properties object that borrows it.
    TRVStringList lent;
    lent.AddObject(u"other", nullptr);
    {
        TRVDataRootProperties p;
        p.ExtraDocuments = &lent;
        rtl::TPersistent h;
        p.SetHeader(&h, rvhftNormal);
        EXPECT_EQ(p.ExtraDocumentsList(), &lent);
        EXPECT_EQ(Names(&lent), "other header");
        // The entry refers to h, which dies with the block, so it is removed before the list is
        // looked at again.
        p.SetHeader(nullptr, rvhftNormal);
    }
    // Reads the list after the properties object is destroyed, which works only if its destructor
    // leaves a lent list alone. The entry that was there before is untouched.
    EXPECT_EQ(Names(&lent), "other");
}

TEST(RootProps, SearchResultIsNormalised) {
    TRVDataRootProperties p;
    rtl::TObject doc;
    // (item, offset) start and end of a hit, and whether it was found backwards.
    struct Case {
        Integer s, so, e, eo;
        // The four cases cover both orders of the two ends with and without the backward flag. All
        // describe the same range, from item 1 offset 3 to item 4 offset 2.
        bool inverted;
    } cases[] = {{1, 3, 4, 2, false}, {1, 3, 4, 2, true}, {4, 2, 1, 3, false}, {4, 2, 1, 3, true}};
    for (const Case& c : cases) {
        p.StoreSearchResult(&doc, c.s, c.so, c.e, c.eo, c.inverted);
        rtl::TObject* d = nullptr;
        Integer s = 0, so = 0, e = 0, eo = 0;
        // Orders the ends by position and ignores the flag. {1, 3, 4, 2, true} is stored swapped
        // as 4, 2, 1, 3 and swapped back here, while {4, 2, 1, 3, true} is already in order once
        // stored.
        p.GetNormalizedSearchResult(d, s, so, e, eo);
        EXPECT_EQ(d, &doc);
        EXPECT_EQ(std::vector<Integer>({s, so, e, eo}), std::vector<Integer>({1, 3, 4, 2}));
    }
    // Inside one item the offsets decide.
    p.StoreSearchResult(&doc, 2, 9, 2, 5, false);
    rtl::TObject* d = nullptr;
    Integer s = 0, so = 0, e = 0, eo = 0;
    // Both ends are in item 2, so offsets 9 and 5 are compared and change places.
    p.GetNormalizedSearchResult(d, s, so, e, eo);
    EXPECT_EQ(std::vector<Integer>({s, so, e, eo}), std::vector<Integer>({2, 5, 2, 9}));
    // An inverted hit is kept swapped.
    p.StoreSearchResult(&doc, 1, 1, 3, 3, true);
    // Read from the fields themselves, without normalising: the hit from (1, 1) to (3, 3) now
    // starts in item 3 and ends at offset 1.
    EXPECT_EQ(p.FoundStartItemNo, 3);
    EXPECT_EQ(p.FoundEndItemOffs, 1);
}

TEST(RootProps, SelectionFillStartsSolidBlueAndTakesAssignedBrush) {
    TRVDataRootProperties p;
    fmx::TBrush* b = p.SelectionFill();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Kind(), fmx::bkSolid);
    EXPECT_EQ(b->Color(), 0xFF0078FFu);
    // The brush is made on the first request and kept; a second request must not make another one.
    EXPECT_EQ(p.SelectionFill(), b);
    fmx::TBrush red(fmx::bkSolid, 0x80FF0000u);
    p.SetSelectionFill(&red);
    // Compared by colour and fetched again, so the test does not depend on whether the brush
    // object is the one from before.
    EXPECT_EQ(p.SelectionFill()->Color(), 0x80FF0000u);
    p.SetSelectionFill(nullptr);
    EXPECT_EQ(p.SelectionFill()->Color(), 0xFF0078FFu);  // made again on the next request
}

TEST(RootProps, LazyMembersAndDocParameters) {
    TRVDataRootProperties p;
    TRVStringList* props = p.GetDocProperties();
    props->Add(u"Author=me");
    EXPECT_EQ(p.GetDocProperties(), props);
    p.ClearDocProperties();
    // Clearing empties the list but keeps the object, so a pointer obtained earlier stays usable.
    EXPECT_EQ(props->Count(), 0);
    rtl::TStringList src;
    src.Add(u"Title=x");
    p.SetDocProperties(&src);
    EXPECT_EQ(p.GetDocProperties()->Strings(0), u"Title=x");

    EXPECT_EQ(p.GetGraphicCache(), p.GetGraphicCache());
    p.ClearThumbnailCache();  // nothing to clear: none is made
    EXPECT_EQ(p.ExistingThumbnailCache(), nullptr);

    p.DocParameters = std::make_unique<TRVDocParameters>();
    EXPECT_TRUE(p.IsDocParametersAssigned());
    // Assigned and default are separate questions: the object now exists, yet its values are still
    // the default ones. Changing a single value below is enough to make the answer false.
    EXPECT_TRUE(p.AreAllDocParametersDefault());
    p.DocParameters->ZoomPercent = 150;
    EXPECT_FALSE(p.AreAllDocParametersDefault());
}

// ---------------------------------------------------------------- handler lists

TEST(RootEvents, HandlerListsRunNewestFirstAndGoWhenEmpty) {
    rtl::TObject owner;
    TRVDataRootEvents ev(&owner);
    rtl::TComponent a, b, c;
    std::string log;
    EXPECT_EQ(ev.ClearHandlers, nullptr);
    ev.ExecuteClear();  // no list: nothing
    // The component serves as the key for unregistering later. The list pointer is passed by
    // reference, so that registering can create the list and unregistering can free it. A "+" in
    // the log means the handler received the owner as its sender.
    auto reg = [&](rtl::TComponent& who, const char* name) {
        TCustomRVDataEvents::RegisterEventHandler(&who, [&, name](rtl::TObject* Sender) {
            log += name;
            log += Sender == &owner ? "+ " : "? ";
        }, ev.ClearHandlers);
    };
    reg(a, "a");
    reg(b, "b");
    reg(c, "c");
    ev.ExecuteClear();
    // Handlers run in the reverse order of registration. A later one can thus act before those
    // that were there first.
    EXPECT_EQ(log, "c+ b+ a+ ");
    TCustomRVDataEvents::UnregisterEventHandler(&b, ev.ClearHandlers);
    log.clear();
    ev.ExecuteClear();
    EXPECT_EQ(log, "c+ a+ ");
    TCustomRVDataEvents::UnregisterEventHandler(&a, ev.ClearHandlers);
    // One handler is left, so the list has to stay. It is freed only when the last one goes.
    EXPECT_NE(ev.ClearHandlers, nullptr);
    TCustomRVDataEvents::UnregisterEventHandler(&c, ev.ClearHandlers);
    EXPECT_EQ(ev.ClearHandlers, nullptr);
    TCustomRVDataEvents::UnregisterEventHandler(&c, ev.ClearHandlers);  // no list: nothing
    EXPECT_EQ(ev.ClearHandlers, nullptr);
}

TEST(RootEvents, AHandlerMayUnregisterEveryHandlerWhileTheListRuns) {
    TRVDataRootEvents ev;
    rtl::TComponent a, b, c;
    std::string log;
    TCustomRVDataEvents::RegisterEventHandler(&a, [&](rtl::TObject*) { log += "a "; }, ev.ResizeHandlers);
    TCustomRVDataEvents::RegisterEventHandler(&b, [&](rtl::TObject*) { log += "b "; }, ev.ResizeHandlers);
    // The newest handler runs first and removes all three: the others are not called and the
    // emptied list is freed once the run is over.
    TCustomRVDataEvents::RegisterEventHandler(&c, [&](rtl::TObject*) {
        log += "c ";
        // The running handler removes itself as well. The list and the function being called must
        // survive until it returns, so freeing has to wait for the end of the run.
        for (rtl::TComponent* who : {&a, &b, &c}) TCustomRVDataEvents::UnregisterEventHandler(who, ev.ResizeHandlers);
    }, ev.ResizeHandlers);
    ev.ExecuteResize();
    EXPECT_EQ(log, "c ");
    EXPECT_EQ(ev.ResizeHandlers, nullptr);
    // Runs again after the list was freed: a missing list is simply skipped.
    ev.ExecuteResize();
    EXPECT_EQ(log, "c ");
}

TEST(RootEvents, EachExecuteRunsItsOwnList) {
    TRVDataRootEvents ev;
    rtl::TComponent who;
    std::string log;
    struct Row {
        // Holds the address of the list pointer, not its value, because the lists do not exist
        // until a handler is registered.
        std::unique_ptr<TRVEventHandlerList>* List;
        void (TRVDataRootEvents::*Run)();
        const char* Name;
    } rows[] = {{&ev.HScrollHandlers, &TRVDataRootEvents::ExecuteAfterHScroll, "h"},
        {&ev.VScrollHandlers, &TRVDataRootEvents::ExecuteAfterVScroll, "v"},
        {&ev.ResizeHandlers, &TRVDataRootEvents::ExecuteResize, "r"},
        {&ev.BeforeResizeHandlers, &TRVDataRootEvents::ExecuteBeforeResize, "br"},
        {&ev.SaveHandlers, &TRVDataRootEvents::ExecuteSave, "s"},
        {&ev.ClearHandlers, &TRVDataRootEvents::ExecuteClear, "c"},
        {&ev.StyleTemplatesChangeHandlers, &TRVDataRootEvents::ExecuteStyleTemplatesChange, "st"}};
    // The same component is registered in seven lists. Registrations in one list do not affect
    // another, even with the same key.
    for (Row& r : rows)
        TCustomRVDataEvents::RegisterEventHandler(&who, [&log, n = r.Name](rtl::TObject*) { log += n; log += " "; },
            *r.List);
    // Calls the methods in table order, so a method wired to the wrong list would put its name out
    // of place in the log.
    for (Row& r : rows) (ev.*r.Run)();
    EXPECT_EQ(log, "h v r br s c st ");
    log.clear();
    ev.OnStyleTemplatesChange = [&](rtl::TObject*) { log += "event "; };
    // The event property is called before the registered handlers.
    ev.ExecuteStyleTemplatesChange();
    EXPECT_EQ(log, "event st ");
}

TEST(RootEvents, SelectLockNests) {
    TRVDataRootEvents ev;
    EXPECT_FALSE(ev.IsOnSelectLocked());
    ev.LockOnSelect();
    ev.LockOnSelect();
    // Locks are counted: after two locks, one unlock still leaves the event locked.
    ev.UnlockOnSelect();
    EXPECT_TRUE(ev.IsOnSelectLocked());
    ev.UnlockOnSelect();
    EXPECT_FALSE(ev.IsOnSelectLocked());
}

// ---------------------------------------------------------------- hooks

TEST(RootEvents, ReadHyperlinkMapsStylesAndTagsWithoutHandler) {
    TRVDataRootEvents ev;
    // StyleNo before -> after, without a handler.
    struct Case {
        Integer in, out;
    } cases[] = {{rvsPicture, rvsHotPicture}, {rvsBullet, rvsHotspot}, {0, 0}, {rvsHotPicture, rvsHotPicture}};
    for (const Case& c : cases) {
        // Passed by reference and changed in place. Only plain pictures and bullets have a hot
        // counterpart to change to; text style 0 and an already hot picture stay as they are.
        Integer style = c.in;
        TRVTag tag = u"old";
        TRVUnicodeString name = u"n";
        ev.ReadHyperlink(nullptr, u"http://example.com/", u"", rvlfRTF, style, tag, name);
        EXPECT_EQ(style, c.out);
        // The target replaces the old tag, while the item name is left alone.
        EXPECT_EQ(tag, u"http://example.com/");
        EXPECT_EQ(name, u"n");
    }
}

TEST(RootEvents, ReadHyperlinkHandlerSeesMappedStyleAndOwnsTheTag) {
    TRVDataRootEvents ev;
    EXPECT_FALSE(ev.IsOnReadHyperlinkAssigned());
    Integer seen = 0;
    ev.OnReadHyperlink = [&](const TRVUnicodeString& Target, const TRVUnicodeString& Extras, TRVLoadFormat,
                             Integer& StyleNo, TRVTag& ItemTag, TRVUnicodeString& ItemName) {
        // The picture style has already been mapped when the handler runs, so it sees the style
        // the item will have unless it changes it.
        seen = StyleNo;
        ItemTag = u"#" + Target + Extras;
        ItemName = u"link";
    };
    EXPECT_TRUE(ev.IsOnReadHyperlinkAssigned());
    Integer style = rvsPicture;
    TRVTag tag;
    TRVUnicodeString name;
    ev.ReadHyperlink(nullptr, u"t", u"x", rvlfDocX, style, tag, name);
    EXPECT_EQ(seen, rvsHotPicture);
    // The handler's value stands: "#", target "t" and extras "x". The default does not write the
    // target over it afterwards.
    EXPECT_EQ(tag, u"#tx");
    EXPECT_EQ(name, u"link");
}

// The order of the members matters: the style is made before the document that points to it and
// destroyed after it.
struct HookDoc : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(4, 4);
    TRVTestRootData doc{style.get()};
};

TEST_F(HookDoc, WriteHyperlinkHintAndTag) {
    doc.AddNL(u"link", 2, 0);
    doc.GetItem(0)->Hint = u"Go \"there\"";
    doc.GetItem(0)->Tag = u"http://x/";
    TRVDataRootEvents& ev = doc.Events;
    // Filled with old text to show that both results are overwritten and not appended to.
    TRVUnicodeString target = u"stale", extras = u"stale";
    ev.WriteHyperlink(1, &doc, 0, rvsfRTF, target, extras);
    EXPECT_EQ(target, u"http://x/");
    // The hint stands between double quotes in the RTF field code, so its own double quotes are
    // turned into single ones.
    EXPECT_EQ(extras, u"\\o \"Go 'there'\"");
    // A handler gets the hint attribute and decides the target.
    ev.OnWriteHyperlink = [](Integer id, TCustomRVData*, Integer, TRVSaveFormat, TRVUnicodeString& Target,
                              TRVUnicodeString& Extras) {
        // The tag is not offered as a target when a handler is assigned, but the hint is already
        // in Extras and can be added to.
        EXPECT_EQ(Target, u"");
        // Turns the id into one character, so it works for ids 0 to 9 only; 7 gives "id7".
        Target = u"id" + TRVUnicodeString(1, char16_t(u'0' + id));
        Extras += u"!";
    };
    ev.WriteHyperlink(7, &doc, 0, rvsfDocX, target, extras);
    EXPECT_EQ(target, u"id7");
    // In DocX the hint is an XML attribute, so its quotes are escaped as &quot; and can be kept,
    // unlike in RTF.
    EXPECT_EQ(extras, u"w:tooltip=\"Go &quot;there&quot;\"!");
}

class FixedSpeller : public fmx::IFMXSpellCheckerService {
public:
    std::vector<String> CheckSpelling(const String& Word) override {
        ++Calls;
        // The only word with suggestions. An empty answer for other words is what the events class
        // reads as correct spelling.
        if (Word == u"teh") return {u"the", u"ten"};
        return {};
    }
    int Calls = 0;
};

TEST_F(HookDoc, IsWordMisspelledEventFirstThenService) {
    doc.AddNL(u"teh word", 3, 0);
    TRVDataRootEvents& ev = doc.Events;
    // Neither: nothing can be checked and nothing is misspelled.
    EXPECT_FALSE(ev.CanCheckSpelling());
    EXPECT_FALSE(ev.IsWordMisspelled(&doc, 0, 1, u"teh"));
    // The service: misspelled when it has at least one suggestion.
    auto speller = std::make_shared<FixedSpeller>();
    // The test keeps its own reference, so that it can still read and reset Calls.
    ev.SpellService = speller;
    EXPECT_TRUE(ev.CanCheckSpelling());
    EXPECT_TRUE(ev.IsWordMisspelled(&doc, 0, 1, u"teh"));
    // Word positions count from 1: in "teh word" the second word starts at 5.
    EXPECT_FALSE(ev.IsWordMisspelled(&doc, 0, 5, u"word"));
    std::vector<TRVUnicodeString> sugg{u"old"};
    ev.GetSpellingSuggestions(u"teh", 3, sugg);
    // The old content of the vector is replaced, not extended.
    EXPECT_EQ(sugg, (std::vector<TRVUnicodeString>{u"the", u"ten"}));
    // The event wins over the service and gets the item's text style; unset means correct.
    Integer seenStyle = -1;
    ev.OnSpellingCheck = [&](const TRVUnicodeString& W, Integer StyleNo, bool& Misspelled) {
        seenStyle = StyleNo;
        // Sets the flag for one word only. For "teh" it stays at its initial false, so the word
        // counts as correct although the service would object.
        if (W == u"word") Misspelled = true;
    };
    // Reset after the calls made above, so that the zero checked below proves the service was not
    // asked while the event is assigned.
    speller->Calls = 0;
    EXPECT_FALSE(ev.IsWordMisspelled(&doc, 0, 1, u"teh"));
    EXPECT_TRUE(ev.IsWordMisspelled(&doc, 0, 5, u"word"));
    EXPECT_EQ(seenStyle, 3);
    EXPECT_EQ(speller->Calls, 0);
    // Suggestions: the handler when there is one.
    ev.OnGetSpellingSuggestions = [](const TRVUnicodeString&, Integer, std::vector<TRVUnicodeString>& S) {
        // The vector still held "the" and "ten" from the previous call, so it is emptied before
        // the handler gets it.
        EXPECT_TRUE(S.empty());
        S.push_back(u"mine");
    };
    ev.GetSpellingSuggestions(u"teh", 3, sugg);
    EXPECT_EQ(sugg, (std::vector<TRVUnicodeString>{u"mine"}));
    ev.SpellService.reset();
    ev.OnSpellingCheck = nullptr;
    // The suggestions handler is still assigned, but it cannot say whether a word is wrong, so it
    // does not count as a way of checking.
    EXPECT_FALSE(ev.CanCheckSpelling());
}

TEST_F(HookDoc, SaveImage2NamesTheItemInTheStyleSheetMeanwhile) {
    doc.AddNL(u"x", 0, 0);
    TRVDataRootEvents& ev = doc.Events;
    Integer ImageSaveNo = 0;
    String Location;
    bool DoDefault = true;
    ev.OnSaveImage2 = [&](TCustomRVData* RVData, Integer ItemNo, TRVGraphicFM*, TRVSaveFormat, const String&,
                          const String&, Integer&, String& L, bool& D) {
        // While the handler runs, the style names the document and the item being saved, so a
        // handler can find them there.
        EXPECT_EQ(style->RVData, RVData);
        EXPECT_EQ(style->ItemNo, ItemNo);
        L = u"img.png";
        D = false;
        // Leaves by an exception to prove that the style is reset on that way out too, not only
        // after a normal return.
        throw rtl::Exception("stop");
    };
    EXPECT_THROW(ev.SaveImage2(&doc, 0, nullptr, rvsfHTML, u"/p", u"i", ImageSaveNo, Location, DoDefault),
        rtl::Exception);
    // Back to no document and -1, so the style does not keep pointing to a document that may be
    // destroyed later.
    EXPECT_EQ(style->RVData, nullptr);
    EXPECT_EQ(style->ItemNo, -1);
    EXPECT_EQ(Location, u"img.png");
    EXPECT_FALSE(DoDefault);
}

TEST(RootEvents, DefaultsWithoutHandlers) {
    TRVDataRootEvents ev;
    TRVUnicodeString text;
    EXPECT_FALSE(ev.SaveItemToFile(u"", nullptr, 0, rvsfHTML, true, text));
    EXPECT_FALSE(ev.IsOnSaveItemToFileAssigned());
    EXPECT_EQ(ev.GetExtraRTFCode(TRVRTFSaveArea(0), nullptr, -1, -1, false), "");
    EXPECT_EQ(ev.GetExtraDocXCode(TRVDocXSaveArea(0), nullptr, -1, -1), "");
    EXPECT_EQ(ev.GetExtraHTMLCode(TRVHTMLSaveArea(0), true), u"");
    EXPECT_EQ(ev.GetImageFileName(u"a.png"), u"a.png");
    EXPECT_EQ(ev.ImportFile(u"x"), nullptr);
    // Starts as true to show that the call clears it even when there is no handler.
    bool invalid = true;
    EXPECT_EQ(ev.ImportPicture(u"x", 1, 1, invalid), nullptr);
    EXPECT_FALSE(invalid);
    // Starts as false: without a handler the call itself has to ask for the default action.
    bool doDefault = false;
    ev.TextFound(u"a", nullptr, 0, 0, 0, 1, false, doDefault);
    EXPECT_TRUE(doDefault);
    EXPECT_FALSE(ev.IsOnCopyAssigned());
    ev.DoCopy();
}

TEST(RootEvents, SaveItemToFileResultIsNotDoDefault) {
    TRVDataRootEvents ev;
    ev.OnSaveItemToFile = [](const String&, TCustomRVData*, Integer ItemNo, TRVSaveFormat, bool,
                              TRVUnicodeString& Text) {
        // False leaves the item to the normal saving code, true means that Text is to be written
        // in its place. This is the opposite sense of a DoDefault flag.
        if (ItemNo != 1) return false;  // default processing
        Text = u"<b>mine</b>";
        return true;
    };
    TRVUnicodeString text;
    EXPECT_FALSE(ev.SaveItemToFile(u"", nullptr, 0, rvsfHTML, true, text));
    EXPECT_TRUE(ev.SaveItemToFile(u"", nullptr, 1, rvsfHTML, true, text));
    EXPECT_EQ(text, u"<b>mine</b>");
}

TEST(RootEvents, ExtraCodeInTheStyleCodePageAndUtf8) {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(1, 1);
    // RTF text is written in bytes of a code page, which is taken from the style of the control.
    // Another page here would give a different byte for Zhe.
    style->SetDefCodePage(1251);
    TCustomRodoVuda control;
    control.SetStyle(style.get());
    TRVDataRootEventsEx ev(&control);
    ev.OnSaveRTFExtra = [](TRVRTFSaveArea, rtl::TObject*, Integer, Integer, bool, TRVUnicodeString& Text) {
        Text = u"\\x \u0416";  // Cyrillic Zhe: 0xC6 in code page 1251
    };
    ev.OnSaveDocXExtra = [](TRVDocXSaveArea, rtl::TObject*, Integer, Integer, TRVUnicodeString& Text) {
        Text = u"<w:x/>\u0416";
    };
    ev.OnSaveHTMLExtra = [](TRVHTMLSaveArea, bool CSS, TRVUnicodeString& Text) { Text = CSS ? u"css" : u"plain"; };
    EXPECT_EQ(ev.GetExtraRTFCode(TRVRTFSaveArea(0), nullptr, 0, 0, true), "\\x \xC6");
    // DocX text is UTF-8 whatever the style's code page is: U+0416 becomes the bytes D0 96. The
    // HTML code below stays Unicode.
    EXPECT_EQ(ev.GetExtraDocXCode(TRVDocXSaveArea(0), nullptr, 0, 0), "<w:x/>\xD0\x96");
    EXPECT_EQ(ev.GetExtraHTMLCode(TRVHTMLSaveArea(0), false), u"plain");
}

TEST(RootEvents, ImportPictureReadsTheControlsInvalidFlag) {
    TCustomRodoVuda control;
    TRVDataRootEventsEx ev(&control);
    control.CurPictureInvalid = true;  // stale from before: cleared before the handler
    ev.OnImportPicture = [&](const TRVUnicodeString& Location, Integer W, Integer H, TRVGraphicFM*& Graphic) {
        EXPECT_FALSE(control.CurPictureInvalid);
        EXPECT_EQ(W, 10);
        EXPECT_EQ(H, 20);
        Graphic = nullptr;
        if (Location == u"bad") control.CurPictureInvalid = true;
    };
    bool invalid = false;
    // No picture is returned in either call, so the flag alone tells an invalid picture from one
    // that was not supplied.
    EXPECT_EQ(ev.ImportPicture(u"bad", 10, 20, invalid), nullptr);
    EXPECT_TRUE(invalid);
    // The flag is moved to the caller and cleared in the control, so the next import starts fresh.
    EXPECT_FALSE(control.CurPictureInvalid);
    EXPECT_EQ(ev.ImportPicture(u"good", 10, 20, invalid), nullptr);
    EXPECT_FALSE(invalid);
    // Without a control the handler still runs, and nothing is reported invalid.
    TRVDataRootEvents plain;
    bool called = false;
    plain.OnImportPicture = [&](const TRVUnicodeString&, Integer, Integer, TRVGraphicFM*&) { called = true; };
    invalid = true;
    plain.ImportPicture(u"bad", 1, 1, invalid);
    EXPECT_TRUE(called);
    // The flag lives in the control. With none to ask, the true set above has to become false.
    EXPECT_FALSE(invalid);
}

TEST(RootEvents, DrawHyperlinkOnlyThroughTheControlsEvents) {
    TCustomRodoVuda control;
    TRVDataRootEventsEx ev(&control);
    EXPECT_EQ(ev.GetOwner(), &control);
    Integer drawn = -1;
    ev.DoDrawHyperlink(nullptr, 3, fmx::TRectF{0, 0, 1, 1});  // unassigned: nothing
    ev.OnDrawHyperlink = [&](TCustomRVData*, Integer ItemNo, const fmx::TRectF&) { drawn = ItemNo; };
    // Called through the base class, as the document code holds it, so the call must be virtual to
    // reach the control's event.
    TRVDataRootEvents& base = ev;
    base.DoDrawHyperlink(nullptr, 3, fmx::TRectF{0, 0, 1, 1});
    EXPECT_EQ(drawn, 3);
}

TEST(RootEvents, SetNamedDocumentTable) {
    TRVStringList list;
    rtl::TObject a, b;
    RVSetNamedDocument(list, u"x", nullptr);  // absent and nil: nothing
    EXPECT_EQ(list.Count(), 0);
    RVSetNamedDocument(list, u"x", &a);
    RVSetNamedDocument(list, u"y", &b);
    // The name exists already, so only its object is replaced. The entry keeps its place at index
    // 0 and no second "x" is added.
    RVSetNamedDocument(list, u"x", &b);
    EXPECT_EQ(Names(&list), "x y");
    EXPECT_EQ(list.Objects(0), &b);
    RVSetNamedDocument(list, u"x", nullptr);
    EXPECT_EQ(Names(&list), "y");
}

TEST(RootProps, ReadFieldStartsFromAnEmptyResultAndPassesAContextCopy) {
    TRVDataRootEvents ev;
    TRVFieldContext ctx;
    ctx.FirstTime = true;
    ctx.ParaNo = 3;
    ctx.FieldResultText = u"old";
    TRVFieldResultData result;
    // Leftovers from an earlier field. ReadField has to clear them, or a handler that sets nothing
    // would insert old text.
    result.Text = u"stale";
    result.StyleNo = 7;
    bool doDefault = true;
    // Without a handler: the result is emptied, DoDefault stays.
    ev.ReadField(u"DATE", ctx, rvlfRTF, result, doDefault);
    EXPECT_TRUE(result.Text.empty());
    // -1 stands for no style chosen, since 0 is a real text style.
    EXPECT_EQ(result.StyleNo, -1);
    EXPECT_EQ(result.Item, nullptr);
    EXPECT_EQ(result.FieldResultAction, rvrtffraInsert);
    EXPECT_TRUE(doDefault);
    EXPECT_FALSE(ev.IsOnReadFieldAssigned());
    // The handler sees the code, a copy of the context and the format, and answers.
    ev.OnReadField = [](const TRVUnicodeString& Code, TRVFieldContext C, TRVLoadFormat F, TRVFieldResultData& R,
                         bool& D) {
        C.ParaNo = 99;  // a copy: the caller's context is not changed
        // Built from all three inputs, so "TIME:old:docx" proves that the code, the context and
        // the format arrived.
        R.Text = Code + u":" + C.FieldResultText + (F == rvlfDocX ? u":docx" : u":other");
        R.FieldResultAction = rvrtffraCollectText;
        D = false;
    };
    ev.ReadField(u"TIME", ctx, rvlfDocX, result, doDefault);
    EXPECT_EQ(result.Text, u"TIME:old:docx");
    EXPECT_EQ(result.FieldResultAction, rvrtffraCollectText);
    EXPECT_FALSE(doDefault);
    EXPECT_EQ(ctx.ParaNo, 3);
}

}  // namespace
