// Sub-documents, moving items between documents, load dispatch, the merge pass and
// normalisation.
#include "DocTestUtil.h"

#include "rtl/FileUtils.h"
#include "import_word/fmxRVRTFReadProps.h"

using namespace doctest;

namespace {

// The style is declared before the document that holds a raw pointer to it. Members are destroyed
// in reverse order, so the document goes first and never outlives its style. The tests below rely
// on text styles 0 to 3 and on paragraph styles 0 to 2.
struct SubFixture : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(4, 3);
    TRVTestRootData doc{style.get()};
    std::string Dump() { return DumpDocument(&doc); }
};

}  // namespace

// Builds a note inside a note and asks the innermost document for its surroundings. The parent and
// the root, absolute or not, are all the outermost document, so a caller can't use GetParentData
// to reach the middle level, note->Doc.
TEST_F(SubFixture, SubDocumentsAnswerWithTheOutermostDocument) {
    doc.AddNL(u"a", 0, 0);
    auto* note = new TTestNoteItem(&doc);
    doc.AddItem(u"", note);
    auto* inner = new TTestNoteItem(&note->Doc);
    note->Doc.AddItem(u"", inner);
    inner->Doc.AddNL(u"deep", 1, 0);
    TRVSubData& d = inner->Doc;
    EXPECT_EQ(d.GetParentData(), &doc);
    EXPECT_EQ(d.GetRootData(), &doc);
    EXPECT_EQ(d.GetAbsoluteParentData(), &doc);
    EXPECT_EQ(d.GetAbsoluteRootData(), &doc);
    EXPECT_EQ(d.GetRVStyle(), style.get());
    EXPECT_EQ(d.GetRootProperties(), &doc.Props);
    EXPECT_EQ(d.GetOwnerItem(), inner);
    EXPECT_TRUE(d.GetFlags().Contains(rvflTrim));
    EXPECT_FALSE(d.GetFlags().Contains(rvflRoot));
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"a\"\n"
        "item s-300 p0 para \"\"\n"
        "  item s-300 p0 para \"\"\n"
        "    text s1 p0 para \"deep\"\n");
    // Item actions of a sub-document reach the root.
    doc.LogActions = true;
    // One insertion logs two lines, one before it with the text and one after it with nothing
    // behind the word.
    d.AddNL(u"x", 0, 0);
    EXPECT_EQ(doc.ActionLog, "inserting x\ninserted \n");
}

// Draining empties the source and carries over both kinds of checkpoint: those already attached to
// an item and the one still waiting for an item.
TEST_F(SubFixture, DrainFromMovesItemsAndCheckpoints) {
    doc.AddNL(u"own", 0, 1);
    TRVTestRootData victim(style.get());
    victim.AddNamedCheckpoint(u"v1");
    victim.AddNL(u"first", 1, 0);
    // As a continuation, "first" extends the paragraph of "own" once it is moved. That is why the
    // dump shows it with paragraph style 1 and not the 0 it was added with.
    victim.GetItem(0)->SetSameAsPrev(true);
    victim.AddNL(u"second", 0, 2);
    // No item follows this checkpoint, so it stays pending in NotAddedCP. CPCount includes it:
    // "v1" plus "vpending" makes 2.
    victim.AddNamedCheckpoint(u"vpending");
    doc.DrainFrom(&victim);
    EXPECT_EQ(victim.ItemCount(), 0);
    EXPECT_EQ(victim.CPCount, 0);
    EXPECT_EQ(victim.NotAddedCP, nullptr);
    EXPECT_EQ(Dump(),
        "text s0 p1 para \"own\"\n"
        "text s1 p1 cont cp=\"v1\" \"first\"\n"
        "text s0 p2 para \"second\"\n");
    EXPECT_EQ(doc.CPCount, 2);
    ASSERT_TRUE(doc.NotAddedCP);
    EXPECT_EQ(doc.NotAddedCP->Name, u"vpending");
    // "v1" was on item 0 of the source. One item already stood in the target, so the checkpoint
    // now answers with 1.
    EXPECT_EQ(doc.GetCheckpointItemNo(doc.GetCheckpointByNo(0)), 1);
}

// Unlike DrainFrom, appending leaves the source as it was. The target receives its own items, with
// tags and paragraph continuation kept.
TEST_F(SubFixture, AppendFromCopies) {
    TRVTestRootData src(style.get());
    src.AddNL(u"a", 0, 0, u"tg");
    src.AddNamedCheckpoint(u"c");
    src.AddNL(u"b", 1, -1);
    doc.AddNL(u"x", 2, 2);
    doc.AppendFrom(&src);
    EXPECT_EQ(src.ItemCount(), 2);
    EXPECT_EQ(Dump(),
        "text s2 p2 para \"x\"\n"
        "text s0 p0 para tag=\"tg\" \"a\"\n"
        "text s1 p0 cont cp=\"c\" \"b\"\n");
    EXPECT_EQ(doc.CPCount, 1);
    // The pointers must differ: the copied item has a checkpoint object of its own, so the two
    // documents don't share one.
    EXPECT_NE(doc.GetItem(2)->Checkpoint, src.GetItem(1)->Checkpoint);
}

// ---------------------------------------------------------------- load dispatch

namespace {

// Records what the load methods pass in, adds fixed text, then returns Answer or throws. Tests can
// so tell the work of the dispatch code from that of a reader.
class FakeRTF : public TRVRTFReaderProperties {
public:
    bool ReadFromFile(const String& FileName, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat) override {
        (void)InsertMode;
        // The path has to be noted during the call, because the test expects BasePath to be empty
        // again as soon as the load has returned.
        SeenPath = BasePath;
        SeenFormat = DocFormat;
        // An empty run and a text run, both continuing the current paragraph, give the merge pass
        // one run to remove and one to join.
        ARVData->AddNL(u"", 0, -1);
        ARVData->AddNL(u"read " + rtl::ExtractFileName(FileName), 0, -1);
        // Thrown after the items were added, so the document already holds partial content when
        // the error leaves the reader.
        if (Throw) throw ERodoVudaError("reader failed");
        return Answer;
    }
    bool ReadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool InsertMode, TRVLoadFormat DocFormat) override {
        (void)Stream; (void)InsertMode;
        SeenFormat = DocFormat;
        ARVData->AddNL(u"more", 0, -1);
        return Answer;
    }
    String SeenPath;
    TRVLoadFormat SeenFormat = rvlfText;
    bool Answer = true;
    bool Throw = false;
};

// Adds a line of text and a line holding just a no-break space, then optionally fails. The second
// line shows whether the cleaning of such lines runs after a load.
class FakeHTML : public TRVHTMLLoader {
public:
    bool LoadFromStream(rtl::TStream*, TCustomRVData* ARVData, bool, const String& BasePath, bool XHTMLExt, TRVCodePage) override {
        SeenPath = BasePath;
        SeenXHTML = XHTMLExt;
        ARVData->AddNL(u"a", 0, 0);
        ARVData->AddNL(u"\u00A0", 0, 0);
        if (Throw) throw rtl::EReadError("bad html");
        return true;
    }
    String SeenPath;
    bool SeenXHTML = false;
    bool Throw = false;
};

class FakeMarkdown : public TRVMarkdownLoader {
public:
    bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, const String&) override {
        // Reads from the current stream position, so the resulting paragraph shows exactly which
        // bytes the caller left for the loader.
        std::string rest = Stream->ReadRemainingBytes();
        ARVData->AddNL(rtl::S(rest), 0, 0);
        return true;
    }
};

}  // namespace

// Follows a load from the file name through the reader to the merge pass. The reader gets the
// directory with its trailing separator in BasePath, and the format that matches the method
// called.
TEST_F(SubFixture, RTFAndDocXGoThroughTheReaderProperties) {
    doc.AddNL(u"before", 0, 0);
    EXPECT_FALSE(doc.LoadRTF(u"/tmp/x.rtf"));  // no reader properties: nothing happens
    EXPECT_EQ(doc.ItemCount(), 1);
    FakeRTF rtf;
    doc.RTFProperties = &rtf;
    // Three runs exist after the read: "before", an empty one and "read file.docx". The pass drops
    // the empty run and joins the others, also across the border between old and imported items.
    EXPECT_TRUE(doc.LoadDocX(u"/some/dir/file.docx"));
    EXPECT_EQ(rtf.SeenPath, u"/some/dir/");
    EXPECT_EQ(rtf.SeenFormat, rvlfDocX);
    EXPECT_TRUE(rtf.BasePath.empty());
    // The merge pass starts at the item before the imported ones.
    EXPECT_EQ(Dump(), "text s0 p0 para \"beforeread file.docx\"\n");
    rtf.Answer = false;
    rtl::TBytesStream s;
    EXPECT_FALSE(doc.LoadRTFFromStream(&s));  // a failed read is merged the same way
    EXPECT_EQ(rtf.SeenFormat, rvlfRTF);
    EXPECT_EQ(Dump(), "text s0 p0 para \"beforeread file.docxmore\"\n");
    rtf.Throw = true;
    // An exception of the reader reaches the caller here, unlike in the HTML load, and BasePath is
    // still cleared on the way out.
    EXPECT_THROW(doc.LoadRTF(u"/a/b.rtf"), ERodoVudaError);
    EXPECT_TRUE(rtf.BasePath.empty());
}

// A missing file, a missing loader and an exception in the loader all come back as false, so
// callers have to test the result.
TEST_F(SubFixture, HTMLAndMarkdownNeverRaise) {
    EXPECT_FALSE(doc.LoadMarkdown(u"/nonexistent/dir/file.md"));
    EXPECT_FALSE(doc.LoadHTML(u"/nonexistent/file.html", 0));
    rtl::TBytesStream s("x");
    EXPECT_FALSE(doc.LoadHTMLFromStream(&s, u"", false, 0));  // no HTML reader
    FakeHTML html;
    doc.Props.HTMLLoader = &html;
    EXPECT_TRUE(doc.LoadHTMLFromStream(&s, u"/p/", true, 0));
    EXPECT_TRUE(html.SeenXHTML);
    EXPECT_EQ(Dump(), "text s0 p0 para \"a\"\ntext s0 p0 para \"\"\n");  // a no-break-space line is emptied
    html.Throw = true;
    EXPECT_FALSE(doc.LoadHTMLFromStream(&s, u"", false, 0));
    doc.Props.HTMLLoader = nullptr;

    // The factory is a global variable. It is saved here and put back below, since otherwise later
    // tests would get the fake loader.
    auto saved = RVCreateMarkdownLoader;
    RVCreateMarkdownLoader = [](TRVDataRootProperties*) { return std::make_unique<FakeMarkdown>(); };
    // Clears what the HTML loads left behind, which would otherwise show up in the Markdown dump.
    doc.Clear();
    // The first three bytes are the UTF-8 byte order mark. They must be skipped before the loader
    // reads, so the text begins with "#".
    rtl::TBytesStream bom("\xEF\xBB\xBF# T");
    EXPECT_TRUE(doc.LoadMarkdownFromStream(&bom, u""));
    // This input is shorter than a byte order mark. Looking for the mark must not swallow its two
    // characters.
    rtl::TBytesStream plain("ab");
    EXPECT_TRUE(doc.LoadMarkdownFromStream(&plain, u""));
    EXPECT_EQ(Dump(), "text s0 p0 para \"# T\"\ntext s0 p0 para \"ab\"\n");
    RVCreateMarkdownLoader = saved;

    // Just the last extension counts, without regard to case: "a.xhtml.bak" fails because of its
    // ending, and "xml" because it has no dot.
    struct { const char16_t* name; bool xhtml; } exts[] = {
        {u"a.xml", true}, {u"a.XHTML", true}, {u"a.html", false}, {u"a.xhtml.bak", false}, {u"xml", false}};
    for (const auto& e : exts) EXPECT_EQ(TCustomRVData::IsXHTMLExtension(e.name), e.xhtml);
}

// ---------------------------------------------------------------- merge pass

TEST_F(SubFixture, MergePassJoinsCompatibleRuns) {
    // Each pair below differs in a single respect, while neighbouring pairs differ in style or
    // paragraph. A run that stays separate therefore points to one rule.
    style->TextStyles()->GetItem(2)->SetProtection(TRVProtectOptions{rvprConcateProtect});
    doc.AddNL(u"ab", 0, 0);
    doc.AddNL(u"cd", 0, -1);          // joins
    doc.AddNL(u"ef", 0, 0);           // a new paragraph: stays
    doc.AddNL(u"p1", 2, -1);
    doc.AddNL(u"p2", 2, -1);          // protected style: stays
    doc.AddNL(u"t1", 1, -1, u"x");
    doc.AddNL(u"t2", 1, -1, u"y");    // other tag: stays
    doc.AddNL(u"h1", 3, -1);
    doc.AddNL(u"h2", 3, -1);
    // Item 8 is "h2" by the numbering before the pass. The hint must be set now, because joining
    // "ab" and "cd" shifts all later items down by one.
    doc.GetItem(8)->Hint = u"hint";   // other hint: stays
    doc.AddNL(u"c1", 1, -1);
    doc.AddNamedCheckpoint(u"cp");
    doc.AddNL(u"c2", 1, -1);          // carries a checkpoint: stays
    doc.MassSimpleConcateAll();
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"abcd\"\n"
        "text s0 p0 para \"ef\"\n"
        "text s2 p0 cont \"p1\"\n"
        "text s2 p0 cont \"p2\"\n"
        "text s1 p0 cont tag=\"x\" \"t1\"\n"
        "text s1 p0 cont tag=\"y\" \"t2\"\n"
        "text s3 p0 cont \"h1\"\n"
        "text s3 p0 cont \"h2\"\n"
        "text s1 p0 cont \"c1\"\n"
        "text s1 p0 cont cp=\"cp\" \"c2\"\n");
}

TEST_F(SubFixture, MergePassRemovesEmptyRuns) {
    // Styles 1 and 2 get a width for empty runs. Such a run goes only when its neighbour has the
    // same style and tag, whereas an empty run of style 0 needs no such match.
    style->TextStyles()->GetItem(1)->SetEmptyWidth(4);
    style->TextStyles()->GetItem(2)->SetEmptyWidth(4);
    style->TextStyles()->GetItem(2)->SetProtection(TRVProtectOptions{rvprDeleteProtect});
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"", 0, -1);                 // removed
    AddKind(doc, rvsPicture, 0, "pic1");
    doc.AddNL(u"", 0, -1);                 // between two pictures: removed
    AddKind(doc, rvsPicture, -1, "pic2");
    AddKind(doc, rvsListMarker, 0);
    // A marker keeps an item after it in its paragraph, even an empty one. NormalizeDocument
    // follows the same rule and adds an empty item after a trailing marker.
    doc.AddNL(u"", 0, -1);                 // right after a marker: stays
    doc.AddNL(u"b", 0, 0);
    doc.AddNL(u"", 1, -1);                 // wide empty run of another style: stays
    doc.AddNL(u"c", 1, 0);
    doc.AddNL(u"", 1, -1);                 // wide, same style and tag: removed
    doc.AddNL(u"", 2, -1);                 // wide and protected: stays
    doc.MassSimpleConcateAll();
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"a\"\n"
        "picture s-3 p0 para \"pic1\"\n"
        "picture s-3 p0 cont \"pic2\"\n"
        "marker s-11 p0 para \"\"\n"
        "text s0 p0 cont \"\"\n"
        "text s0 p0 para \"b\"\n"
        "text s1 p0 cont \"\"\n"
        "text s1 p0 para \"c\"\n"
        "text s2 p0 cont \"\"\n");
}

TEST_F(SubFixture, MergePassKeepsCheckpointsOfEmptyRuns) {
    doc.AddNL(u"a", 0, 0);
    // A checkpoint attaches to the next item added, so "mark" first sits on the empty run and not
    // on "a".
    doc.AddNamedCheckpoint(u"mark");
    doc.AddNL(u"", 0, -1);       // empty with a checkpoint: the checkpoint moves to "a"
    doc.AddNamedCheckpoint(u"first");
    doc.AddNL(u"b", 0, 0);
    // An item holds one checkpoint. Removing this empty run would lose either "first" or "second",
    // so the run stays.
    doc.AddNamedCheckpoint(u"second");
    doc.AddNL(u"", 0, -1);       // both carry one: not merged
    // Here the empty run starts the paragraph. If "c" took just the checkpoint and not the
    // paragraph start, it would slip into the paragraph above.
    doc.AddNamedCheckpoint(u"lead");
    doc.AddNL(u"", 0, 0);
    doc.AddNL(u"c", 0, -1);      // an empty first run hands its checkpoint and paragraph start on
    doc.MassSimpleConcateAll();
    EXPECT_EQ(Dump(),
        "text s0 p0 para cp=\"mark\" \"a\"\n"
        "text s0 p0 para cp=\"first\" \"b\"\n"
        "text s0 p0 cont cp=\"second\" \"\"\n"
        "text s0 p0 para cp=\"lead\" \"c\"\n");
    EXPECT_EQ(doc.CPCount, 4);
    std::string order;
    // Walks the checkpoint chain to show that it still follows item order and that the numbers
    // match the shortened list: "lead" was on item 4 of six and is now on item 3 of four.
    for (TCheckpointData cp = doc.GetFirstCheckpoint(); cp; cp = doc.GetNextCheckpoint(cp))
        order += rtl::ToUTF8(cp->Name) + "@" + std::to_string(doc.GetCheckpointItemNo(cp)) + " ";
    EXPECT_EQ(order, "mark@0 first@1 second@2 lead@3 ");
}

TEST_F(SubFixture, NoBreakSpaceLinesAreEmptiedAlsoInSubDocuments) {
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"\u00A0", 0, 0);
    doc.AddNL(u"x\u00A0", 0, 0);
    doc.AddNL(u"\u00A0", 0, 0);
    // Joins the no-break space before it, giving one line with visible text, which is not emptied.
    doc.AddNL(u"y", 0, -1);  // not alone on its line
    auto* note = new TTestNoteItem(&doc);
    doc.AddItem(u"", note);
    note->Doc.AddNL(u"a", 0, 0);
    note->Doc.AddNL(u"\u00A0", 0, 0);
    note->Doc.AddNL(u"b", 0, 0);
    note->Doc.AddNL(u"c", 0, -1);
    // The range includes its last item. The false leaves lone no-break spaces of the outer
    // document alone, while runs are still joined.
    doc.MassSimpleConcate(0, doc.ItemCount() - 1, false);
    // The sub-document is cleaned even when the outer pass is not.
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"a\"\n"
        "text s0 p0 para \"\xC2\xA0\"\n"
        "text s0 p0 para \"x\xC2\xA0\"\n"
        "text s0 p0 para \"\xC2\xA0y\"\n"
        "item s-300 p0 para \"\"\n"
        "  text s0 p0 para \"a\"\n"
        "  text s0 p0 para \"\"\n"
        "  text s0 p0 para \"bc\"\n");
    doc.MassSimpleConcateAll();
    EXPECT_EQ(doc.GetItemTextW(1), u"");
    // A no-break space next to other text is content and survives the cleaning pass too.
    EXPECT_EQ(doc.GetItemTextW(2), u"x\u00A0");
}

TEST_F(SubFixture, MergePassIsLinear) {
    // 200,000 runs of one line merge into one item quickly (a quadratic pass would not finish).
    for (int i = 0; i < 200000; ++i) doc.AddNL(u"ab", 0, i == 0 ? 0 : -1);
    doc.MassSimpleConcateAll();
    ASSERT_EQ(doc.ItemCount(), 1);
    // Two characters from each of the 200,000 runs make 400,000, so no text is lost in the
    // joining.
    EXPECT_EQ(doc.GetItemTextW(0).size(), 400000u);
}

// ---------------------------------------------------------------- normalisation

TEST_F(SubFixture, NormalizeRepairsParagraphFlags) {
    // Sets the paragraph number and the options directly and adds the item as it is, so that
    // contradictory flags reach NormalizeDocument unrepaired.
    auto add = [&](Integer styleNo, Integer para, const char* text, std::initializer_list<TRVItemOption> opts) {
        TCustomRVItemInfo* it = RVCreateItem(styleNo, &doc);
        it->ParaNo = para;
        it->ItemOptions = TRVItemOptions(opts);
        doc.AddItemAsIs(U(text), it);
        return it;
    };
    add(0, 1, "starts", {rvioSameAsPrev});          // first item: made a paragraph start
    add(0, 2, "cont", {rvioSameAsPrev});            // takes the paragraph's style, then joins
    add(rvsBreak, 0, "", {rvioSameAsPrev});         // full-width: a paragraph
    add(0, 2, "after break", {rvioBR});             // after full-width: a paragraph
    add(rvsListMarker, 1, "", {});
    add(rvsListMarker, 1, "", {});                  // two markers: an empty line between
    // Becomes a continuation and takes paragraph style 1 from the marker. "x" and "y" then follow
    // it, and the three end as "itemxy".
    add(0, 0, "item", {});                          // after a marker: joins its paragraph
    add(0, 0, "x", {rvioSameAsPrev});
    add(0, 0, "y", {rvioSameAsPrev});               // same style, tag, hint: joins "x"
    add(0, 0, "", {});                              // empty line start: the next takes over
    // The surviving item keeps its own paragraph style, 2, and not the 0 of the empty run it
    // replaces.
    add(1, 2, "next", {rvioSameAsPrev});
    add(0, 0, "z", {});
    add(0, 0, "", {rvioSameAsPrev});                // empty continuation: removed
    add(rvsListMarker, 2, "", {});                  // a trailing marker gets an empty item
    doc.NormalizeDocument(0, false);
    EXPECT_EQ(Dump(),
        "text s0 p1 para \"startscont\"\n"
        "break s-1 p0 para \"\"\n"
        "text s0 p2 para \"after break\"\n"
        "marker s-11 p1 para \"\"\n"
        "text s0 p1 cont \"\"\n"
        "marker s-11 p1 para \"\"\n"
        "text s0 p1 cont \"itemxy\"\n"
        "text s1 p2 para \"next\"\n"
        "text s0 p0 para \"z\"\n"
        "marker s-11 p2 para \"\"\n"
        "text s0 p2 cont \"\"\n");
}

TEST_F(SubFixture, NormalizeKeepsCheckpoints) {
    auto add = [&](const char* text, bool cont) {
        TCustomRVItemInfo* it = RVCreateItem(0, &doc);
        it->ParaNo = 0;
        if (cont) it->SetSameAsPrev(true);
        doc.AddItemAsIs(U(text), it);
    };
    add("a", false);
    doc.AddNamedCheckpoint(u"c1");
    // In normalisation the checkpoint of an empty continuation goes forward to the next item. The
    // merge pass above gives it to the item before.
    add("", true);   // its checkpoint moves on to "b"
    add("b", true);
    doc.AddNamedCheckpoint(u"c2");
    add("c", false);
    doc.AddNamedCheckpoint(u"c3");
    // Both neighbours are taken, "c" by c2 and "d" by c4, so the empty item has to stay as the
    // holder of c3.
    add("", true);   // "d" has its own checkpoint: c3 moves back to... "c" has one too: kept
    doc.AddNamedCheckpoint(u"c4");
    add("d", true);
    doc.NormalizeDocument(0, false);
    EXPECT_EQ(Dump(),
        "text s0 p0 para \"a\"\n"
        "text s0 p0 cont cp=\"c1\" \"b\"\n"
        "text s0 p0 para cp=\"c2\" \"c\"\n"
        "text s0 p0 cont cp=\"c3\" \"\"\n"
        "text s0 p0 cont cp=\"c4\" \"d\"\n");
    EXPECT_EQ(doc.CPCount, 4);
}

TEST_F(SubFixture, UnifyParagraphParaNo) {
    doc.AddNL(u"a", 0, 1);
    doc.AddNL(u"b", 0, -1);
    doc.AddNL(u"c", 0, -1);
    doc.AddNL(u"d", 0, 2);
    // Breaks the rule that items of one paragraph share a paragraph style. The call then restores
    // the 1 of the paragraph's first item and doesn't touch "d", which starts the next one.
    doc.GetItem(2)->ParaNo = 0;
    doc.UnifyParagraphParaNo(2);
    EXPECT_EQ(doc.GetItem(2)->ParaNo, 1);
    EXPECT_EQ(doc.GetItem(3)->ParaNo, 2);
    // An item number past the end is accepted and changes nothing that would raise an error.
    doc.UnifyParagraphParaNo(99);
}
