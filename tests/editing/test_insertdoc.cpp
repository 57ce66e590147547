// Inserting whole documents at the caret of an editor's document: RVF through the real reader
// (round trips between two editors), RTF, HTML and Markdown through test readers that insert in
// editing mode the way the real ones do (the first item through InsertFirstRVFItem, the others
// after it). Each case compares the item dump and the caret, and undoes the insertion in one step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <functional>

#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "rtl/Classes.h"
#include "test_insert_fixture.h"
#include "support/RVTestFailureMode.h"
#include "import_word/fmxRVRTFReadProps.h"

namespace {

using editdatatest::Dump;
using editdatatest::Narrow;
using editdatatest::ParseTextWord;
using editdatatest::SplitWords;
using editdatatest::TTextWord;

// The text of a word, with "~" standing for a no-break space.
std::u16string WordChars(const TTextWord& W) { return W.Text == "~" ? std::u16string(u"\u00A0") : W.Chars(); }

// Reads "text/style/para" words (para -1 continues the paragraph; "_" is an empty text, "~" a
// no-break space) and inserts them at Index in editing mode, counting into the reader's fields as
// the items go in. "!fail" stops the reading with a failure after what was inserted so far;
// "!raise" raises there.
struct TWordsInserter {
    bool& FailedBecauseOfProtect;
    Integer& NonFirstItemsAdded;
    bool& FullReformat;

    bool Insert(const std::string& Words, TCustomRVData* RVData, Integer& Index) {
        FailedBecauseOfProtect = false;
        NonFirstItemsAdded = 0;
        FullReformat = false;
        auto* ed = dynamic_cast<TRVEditRVData*>(RVData);
        if (!ed) return false;
        bool first = true;
        Integer at = Index;
        for (const std::string& w : SplitWords(Words)) {
            if (w == "!fail") return false;
            if (w == "!raise") throw rtl::Exception(u"reader raised");
            TTextWord t;
            if (!ParseTextWord(w, t)) return false;
            std::u16string text = WordChars(t);
            const Integer styleNo = t.StyleNo;
            const Integer paraNo = t.ParaNo;
            TCustomRVItemInfo* item =
                ed->CreateTextItem(TRVTag(), paraNo < 0 ? 0 : paraNo, styleNo, paraNo < 0, false);
            if (first) {
                bool fr = false;
                Integer listNo = -1;
                Integer index = at;
                if (!ed->InsertFirstRVFItem(index, text, item, true, fr, listNo)) {
                    delete item;
                    FailedBecauseOfProtect = true;
                    return false;
                }
                FullReformat = FullReformat || fr;
                Index = index;
                at = item ? index + 1 : index;
                first = false;
                continue;
            }
            item->Inserting(ed, text, true);
            ed->Items()->InsertObject(at, text, item);
            item->Inserted(ed, at);
            ed->DoOnAddSpecialItem(at);
            ++at;
            ++NonFirstItemsAdded;
        }
        return true;
    }
};

std::string ReadRest(rtl::TStream* Stream) {
    std::string bytes(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
    if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    return bytes;
}

class TWordsRTFReader : public TRVRTFReaderProperties {
public:
    std::vector<TRVLoadFormat> Formats;
    bool ReadFromFile(const String&, TCustomRVData*, bool, TRVLoadFormat) override { return false; }
    bool ReadFromStream(rtl::TStream*, TCustomRVData*, bool, TRVLoadFormat) override { return false; }
    bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* RVData, Integer& Index,
        TRVLoadFormat DocFormat) override {
        Formats.push_back(DocFormat);
        TWordsInserter w{FailedBecauseOfProtect, NonFirstItemsAdded, FullReformat};
        return w.Insert(ReadRest(Stream), RVData, Index);
    }
};

class TWordsHTMLLoader : public TRVHTMLLoader {
public:
    std::string Clipboard;
    bool LoadFromStream(rtl::TStream*, TCustomRVData*, bool, const String&, bool, TRVCodePage) override { return false; }
    bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* RVData, Integer& Index, const String&, bool,
        TRVCodePage) override {
        return Run(ReadRest(Stream), RVData, Index);
    }
    bool InsertFromClipboardStringEd(const TRVAnsiString& AContent, TCustomRVData* RVData, Integer& Index) override {
        Clipboard = AContent;
        return Run(AContent, RVData, Index);
    }

private:
    bool Run(const std::string& Words, TCustomRVData* RVData, Integer& Index) {
        TWordsInserter w{FailedBecauseOfProtect, NonFirstItemsAdded, FullReformat};
        return w.Insert(Words, RVData, Index);
    }
};

// What the Markdown test loader saw: the first byte of the stream at its position.
std::string gMarkdownSeen;

class TWordsMarkdownLoader : public TRVMarkdownLoader {
public:
    bool LoadFromStream(rtl::TStream*, TCustomRVData*, const String&) override { return false; }
    bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* RVData, const String&, Integer& Index) override {
        const std::string words = ReadRest(Stream);
        gMarkdownSeen = words;
        TWordsInserter w{FailedBecauseOfProtect, NonFirstItemsAdded, FullReformat};
        return w.Insert(words, RVData, Index);
    }
};

class TDocEditor : public editdatatest::TTestEditorOf<inserttest::TInsertData> {
public:
    String ClassName() const override { return u"TDocEditor"; }
    bool WithRTFReader = true;
    std::unique_ptr<TRVCustomRTFReaderProperties> GetRTFReadPropertiesClass() override {
        if (!WithRTFReader) return nullptr;
        return std::make_unique<TWordsRTFReader>();
    }
};

class InsertDocTest : public inserttest::EditorTestOf<TDocEditor> {
protected:
    void SetUp() override {
        EditorTestOf::SetUp();
        E->RootProperties()->HTMLLoader = &Html;
        SavedMarkdown = RVCreateMarkdownLoader;
        RVCreateMarkdownLoader = [](TRVDataRootProperties*) { return std::make_unique<TWordsMarkdownLoader>(); };
    }
    void TearDown() override {
        RVCreateMarkdownLoader = SavedMarkdown;
        if (E) E->RootProperties()->HTMLLoader = nullptr;
        EditorTestOf::TearDown();
    }

    // A fresh document of Words, formatted, the caret at (ItemNo, Offs), the undo list empty.
    void Prepare(const std::string& Words, Integer ItemNo, Integer Offs) {
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        Build(Words);
        Format();
        SetCaret(ItemNo, Offs);
    }
    static std::unique_ptr<rtl::TMemoryStream> StreamOf(const std::string& Bytes) {
        auto s = std::make_unique<rtl::TMemoryStream>();
        if (!Bytes.empty()) s->Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
        s->SetPosition(0);
        return s;
    }
    bool InsertRTF(const std::string& Words) { return D()->InsertRTFOrDocXFromStreamEd(StreamOf(Words).get(), rvlfRTF); }
    bool InsertRVF(const std::string& Bytes) { return D()->InsertRVFFromStreamEd_(StreamOf(Bytes).get()); }
    bool InsertHTML(const std::string& Words) {
        return D()->InsertHTMLFromStreamEd(StreamOf(Words).get(), u"", false, 65001);
    }

    // The RVF of a document of Words, saved from a second editor over the same style sheet with
    // the background colour Color.
    std::string RvfOf(const std::string& Words, TRVColor Color = rvclNone) {
        TDocEditor other;
        other.SetBounds(0, 0, 400, 300);
        other.SetStyle(Style.get());
        other.SetTempCanvas(Screen.Canvas());
        TRVEditRVData* d = other.Data();
        for (const std::string& w : SplitWords(Words)) {
            TTextWord t;
            EXPECT_TRUE(ParseTextWord(w, t)) << w;
            d->AddNL(WordChars(t), t.StyleNo, t.ParaNo);
        }
        other.SetColor(Color);
        d->GetRootProperties()->RVFOptions.Include(rvfoSaveBack);
        TRVMemoryStream s;
        EXPECT_TRUE(other.SaveRVFToStream(&s, false));
        other.SetTempCanvas(nullptr);
        const auto* c = static_cast<const char*>(s.Memory());
        return std::string(c, c + s.Size());
    }

    // One undo of the whole insertion gives Before back; a redo gives After again.
    void ExpectOneUndoStep(const std::string& Before, const std::string& After) {
        Undo();
        EXPECT_EQ(Dump(D()), Before) << "after one undo";
        Redo();
        EXPECT_EQ(Dump(D()), After) << "after redo";
    }

    TWordsHTMLLoader Html;
    std::function<std::unique_ptr<TRVMarkdownLoader>(TRVDataRootProperties*)> SavedMarkdown;
};

// ---------------------------------------------------------------- joining with the caret's text

TEST_F(InsertDocTest, RTFJoinsTheCaretTextAndPutsTheCaretAfterTheBlock) {
    struct Row {
        const char* Name;
        const char* Doc;
        Integer CaretItem, CaretOffs;
        const char* Inserted;
        const char* After;
        Integer EndItem, EndOffs;
    };
    const Row rows[] = {
        {"mid-word, same style: both halves joined", "abcdef/0/0", 0, 4, "XY/0/0", "abcXYdef/0/0", 0, 6},
        {"mid-word, two paragraphs", "abcdef/0/0", 0, 4, "XY/0/0 PQ/0/0", "abcXY/0/0 PQdef/0/0", 1, 3},
        {"mid-word, two runs", "abcdef/0/0", 0, 4, "XY/0/0 PQ/1/-1", "abcXY/0/0 PQ/1/0[S] def/0/0[S]", 1, 3},
        {"mid-word, other style", "abcdef/0/0", 0, 4, "XY/1/0", "abc/0/0 XY/1/0[S] def/0/0[S]", 1, 3},
        {"at the end of the document", "abc/0/0", 0, 4, "XY/0/0 PQ/0/0", "abcXY/0/0 PQ/0/0", 1, 3},
        {"at the start of a paragraph", "abc/0/0 def/0/0", 1, 1, "XY/0/0", "abc/0/0 XYdef/0/0", 1, 3},
        {"after a picture", "abc/0/0 #", 1, 1, "XY/0/0", "abc/0/0 /-3/0[S] XY/0/0[S]", 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.CaretItem, r.CaretOffs);
        const std::string before = Dump(D());
        EXPECT_TRUE(InsertRTF(r.Inserted));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), std::make_pair(r.EndItem, r.EndOffs));
        ExpectOneUndoStep(before, r.After);
    }
}

TEST_F(InsertDocTest, AnInsertionIntoAnEmptyParagraphLeavesNoEmptyItem) {
    for (const char* inserted : {"XY/0/0", "XY/0/0 PQ/1/-1", "XY/0/0 PQ/0/0"}) {
        SCOPED_TRACE(inserted);
        Prepare("abc/0/0 _/0/0 def/0/0", 1, 1);
        const std::string before = Dump(D());
        EXPECT_TRUE(InsertRTF(inserted));
        const std::string after = Dump(D());
        EXPECT_EQ(after.find(" /0/0"), std::string::npos) << after;
        ExpectOneUndoStep(before, after);
    }
    Prepare("abc/0/0 _/0/0 def/0/0", 1, 1);
    EXPECT_TRUE(InsertRTF("XY/0/0 PQ/1/-1"));
    EXPECT_EQ(Dump(D()), "abc/0/0 XY/0/0 PQ/1/0[S] def/0/0");
    EXPECT_EQ(Caret(), std::make_pair(2, 3));
}

// ---------------------------------------------------------------- the no-break space rule

TEST_F(InsertDocTest, ANoBreakSpaceParagraphIsEmptiedForRTFAndHTMLButKeptForRVF) {
    const std::string words = "XY/0/0 ~/0/0";
    Prepare("abc/0/0", 0, 4);
    EXPECT_TRUE(InsertRTF(words));
    EXPECT_EQ(Dump(D()), "abcXY/0/0 /0/0");
    EXPECT_EQ(Caret(), std::make_pair(1, 1));

    Prepare("abc/0/0", 0, 4);
    EXPECT_TRUE(InsertHTML(words));
    EXPECT_EQ(Dump(D()), "abcXY/0/0 /0/0");

    Prepare("abc/0/0", 0, 4);
    EXPECT_TRUE(InsertRVF(RvfOf(words)));
    EXPECT_EQ(Dump(D()), "abcXY/0/0 \xA0/0/0");
    EXPECT_EQ(Caret(), std::make_pair(1, 2));

    // A no-break space inside a paragraph is text.
    Prepare("abc/0/0", 0, 4);
    EXPECT_TRUE(InsertRTF("XY/0/0 ~/1/0 Z/0/-1"));
    EXPECT_EQ(Dump(D()), "abcXY/0/0 \xA0/1/0 Z/0/0[S]");
}

// ---------------------------------------------------------------- RVF round trips

TEST_F(InsertDocTest, RVFSavedFromOneEditorGoesInAtTheCaretOfAnother) {
    const std::string rvf = RvfOf("one/0/0 two/1/-1 three/0/0", 0xFF112233u);
    Prepare("abcdef/0/0", 0, 4);
    E->SetColor(0xFF445566u);
    const std::string before = Dump(D());
    EXPECT_TRUE(InsertRVF(rvf));
    const std::string after = "abcone/0/0 two/1/0[S] threedef/0/0";
    EXPECT_EQ(Dump(D()), after);
    EXPECT_EQ(Caret(), std::make_pair(2, 6));
    // The control's colour goes through the reader, which keeps it when inserting (only loading
    // takes the stream's).
    EXPECT_EQ(E->Color(), 0xFF445566u);
    ExpectOneUndoStep(before, after);

    // Into an empty paragraph, and one item alone.
    Prepare("abc/0/0 _/0/0", 1, 1);
    EXPECT_TRUE(InsertRVF(RvfOf("one/0/0 two/0/0")));
    EXPECT_EQ(Dump(D()), "abc/0/0 one/0/0 two/0/0");
    EXPECT_EQ(Caret(), std::make_pair(2, 4));
    Prepare("abcdef/0/0", 0, 2);
    EXPECT_TRUE(InsertRVF(RvfOf("one/0/0")));
    EXPECT_EQ(Dump(D()), "aonebcdef/0/0");
    EXPECT_EQ(Caret(), std::make_pair(0, 5));
}

TEST_F(InsertDocTest, AFullWidthItemAtTheEndOfTheBlockMakesTheFollowingTextStartAParagraph) {
    // The block's last item is a break (full width); "def" continued the caret's line.
    Prepare("abcdef/0/0", 0, 4);
    Integer index = 0;
    // Written by hand: a text item through the caret placement, then a break after it.
    D()->BeginUndoSequence(rvutInsert, true);
    const std::string before = "abcdef/0/0";
    TCustomRVItemInfo* text = D()->CreateTextItem(TRVTag(), 0, 0, true, false);
    TRVUnicodeString s = u"XY";
    bool fr = false;
    Integer listNo = -1;
    ASSERT_TRUE(D()->InsertFirstRVFItem(index, s, text, true, fr, listNo));
    auto* brk = new TRVBreakItemInfo(D());
    brk->ParaNo = 0;
    TRVUnicodeString empty;
    brk->Inserting(D(), empty, true);
    D()->Items()->InsertObject(index + 1, empty, brk);
    brk->Inserted(D(), index + 1);
    TRVUndoInsertItemsInfo* ui = D()->Do_InsertItems_1(index + 1, 1);
    D()->Do_InsertItems_2(index + 1, 1, ui, fr);
    Integer insertPoint = index, last = index + 1, added = 3, offs = 1;
    D()->ConcateAfterAdding(insertPoint, last, added, offs, true);
    EXPECT_EQ(Dump(D()), "abcXY/0/0 /-1/0 def/0/0");
    // The first item joined "abc": the block ends with the break, now item 1, the caret after it.
    EXPECT_EQ(last, 1);
    EXPECT_EQ(offs, 1);
    EXPECT_EQ(added, 2);
    (void)insertPoint;
    Undo();
    EXPECT_EQ(Dump(D()), before);
}

// ---------------------------------------------------------------- failures

TEST_F(InsertDocTest, GarbageAndDamagedStreamsAnswerFalseAndUndoRestoresTheDocument) {
    const std::string valid = RvfOf("one/0/0 two/1/-1 three/0/0");
    std::vector<std::string> inputs = {"garbage", std::string("\0\0\0\0", 4), "-8 1 3\r\n", "\xFF\xFE\x00"};
    // Every prefix of a valid stream, and byte flips.
    for (size_t n = 1; n < valid.size(); n += 3) inputs.push_back(valid.substr(0, n));
    for (size_t n = 0; n < valid.size(); n += 7) {
        std::string flipped = valid;
        flipped[n] = static_cast<char>(flipped[n] ^ 0x5A);
        inputs.push_back(flipped);
    }
    int partlyRead = 0;
    for (const std::string& in : inputs) {
        SCOPED_TRACE(::testing::PrintToString(in));
        Prepare("abcdef/0/0", 0, 4);
        const std::string before = Dump(D());
        if (!InsertRVF(in) && Dump(D()) != before) ++partlyRead;
        // Whatever was inserted is one undo step; the document comes back.
        Undo();
        EXPECT_EQ(Dump(D()), before);
    }
    // Some damaged streams fail after items went in: those items are recorded too.
    EXPECT_GT(partlyRead, 0);
    // Plain garbage changes nothing and answers false.
    Prepare("abcdef/0/0", 0, 4);
    EXPECT_FALSE(InsertRVF("garbage"));
    EXPECT_EQ(Dump(D()), "abcdef/0/0");
}

TEST_F(InsertDocTest, AReaderFailureFormatsTheWholeDocumentKeepsWhatWasReadAndOneUndoRemovesIt) {
    // The test's reader raises an error that input cannot cause: a program's guard reports it and
    // the insertion fails (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    for (const char* words : {"XY/0/0 PQ/0/0 !fail", "XY/0/0 PQ/0/0 RS/1/-1 !raise", "!fail"}) {
        SCOPED_TRACE(words);
        Prepare("abcdef/0/0", 0, 4);
        const std::string before = Dump(D());
        D()->Log.clear();
        EXPECT_FALSE(InsertRTF(words));
        EXPECT_NE(std::find(D()->Log.begin(), D()->Log.end(), "format"), D()->Log.end());
        Undo();
        EXPECT_EQ(Dump(D()), before);
    }
}

TEST_F(InsertDocTest, AProtectedParagraphRefusesAndNothingChanges) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->Items(1)->SetOptions(readOnly);
    Prepare("abcdef/0/1", 0, 4);
    EXPECT_FALSE(InsertRTF("XY/0/0 PQ/0/0"));
    EXPECT_EQ(Dump(D()), "abcdef/0/1");
    EXPECT_FALSE(InsertRVF(RvfOf("XY/0/0 PQ/0/0")));
    EXPECT_EQ(Dump(D()), "abcdef/0/1");
}

TEST_F(InsertDocTest, StreamsAtTheirEndAndMissingReaders) {
    Prepare("abc/0/0", 0, 2);
    // RTF, DOCX and Markdown: nothing left is true at once.
    EXPECT_TRUE(InsertRTF(""));
    EXPECT_TRUE(D()->InsertRTFOrDocXFromStreamEd(StreamOf("").get(), rvlfDocX));
    EXPECT_TRUE(D()->InsertMarkdownFromStreamEd(StreamOf("").get(), u""));
    EXPECT_TRUE(D()->InsertMarkdownFromStreamEd(StreamOf("\xEF\xBB\xBF").get(), u""));
    EXPECT_EQ(Dump(D()), "abc/0/0");
    // The DOCX format reaches the reader.
    EXPECT_TRUE(D()->InsertRTFOrDocXFromStreamEd(StreamOf("Q/0/0").get(), rvlfDocX));
    EXPECT_EQ(Dump(D()), "aQbc/0/0");

    // Without readers: false, nothing changed.
    RVCreateMarkdownLoader = nullptr;
    E->RootProperties()->HTMLLoader = nullptr;
    Prepare("abc/0/0", 0, 2);
    EXPECT_FALSE(InsertHTML("XY/0/0"));
    EXPECT_FALSE(D()->InsertHTMLFromClipboardStringEd("XY/0/0"));
    EXPECT_FALSE(D()->InsertMarkdownFromStreamEd(StreamOf("XY/0/0").get(), u""));
    EXPECT_EQ(Dump(D()), "abc/0/0");
}

TEST_F(InsertDocTest, WithoutAnRTFReaderTheEditorAnswersFalse) {
    E->WithRTFReader = false;
    Prepare("abc/0/0", 0, 2);
    EXPECT_FALSE(InsertRTF("XY/0/0"));
    EXPECT_EQ(Dump(D()), "abc/0/0");
}

TEST_F(InsertDocTest, MarkdownSkipsAByteOrderMarkAndClipboardHTMLGoesToTheLoader) {
    Prepare("abc/0/0", 0, 2);
    EXPECT_TRUE(D()->InsertMarkdownFromStreamEd(StreamOf("\xEF\xBB\xBFXY/0/0").get(), u""));
    EXPECT_EQ(gMarkdownSeen, "XY/0/0");
    EXPECT_EQ(Dump(D()), "aXYbc/0/0");
    EXPECT_EQ(Caret(), std::make_pair(0, 4));

    Prepare("abc/0/0", 0, 2);
    EXPECT_TRUE(D()->InsertHTMLFromClipboardStringEd("PQ/0/0 RS/0/0"));
    EXPECT_EQ(Html.Clipboard, "PQ/0/0 RS/0/0");
    EXPECT_EQ(Dump(D()), "aPQ/0/0 RSbc/0/0");
    EXPECT_EQ(Caret(), std::make_pair(1, 3));
}

// ---------------------------------------------------------------- saving and stored formatting

TEST_F(InsertDocTest, TheRootEditorWritesHyperlinksWithTheJumpListBuiltAndClearsItAfterwards) {
    Style->TextStyles()->Items(1)->SetJump(true);
    Prepare("a/0/0 link/1/-1 b/0/-1 other/1/0", 0, 1);
    std::vector<Integer> ids;
    E->OnWriteHyperlink() = [&](Integer id, TCustomRVData*, Integer, TRVSaveFormat, TRVUnicodeString& Target,
                                TRVUnicodeString&) {
        ids.push_back(id);
        Target = u"http://example.com/";
    };
    for (bool rootEditor : {false, true}) {
        SCOPED_TRACE(rootEditor ? "root editor" : "other editor document");
        ids.clear();
        TRVFlags f = E->Flags;
        if (rootEditor)
            f.Include(rvflRootEditor);
        else
            f.Exclude(rvflRootEditor);
        f.Exclude(rvflUseJumps);
        E->Flags = f;
        for (Integer i = 0; i < D()->ItemCount(); ++i) D()->GetItem(i)->JumpID = -1;
        rtl::TMemoryStream s;
        TRVRTFSavingData sd;
        EXPECT_TRUE(D()->SaveRTFToStream(&s, false, 0, rvclNone, nullptr, &sd, rvrtfdtMain, true, false));
        EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
        if (rootEditor)
            EXPECT_EQ(ids, (std::vector<Integer>{0, 1}));
        else
            EXPECT_EQ(ids, (std::vector<Integer>{-1, -1}));
    }
}

TEST_F(InsertDocTest, LoadingStoredFormattingPutsTheCaretAtTheStart) {
    Prepare("abc/0/0 def/0/0", 1, 3);
    rtl::TMemoryStream s;
    D()->SaveFormattingToStream(&s);
    s.SetPosition(0);
    D()->State.Include(rvstEditorUnformatted);
    D()->LoadFormattingFromStream(&s);
    EXPECT_FALSE(D()->State.Contains(rvstEditorUnformatted));
    EXPECT_EQ(D()->CaretDrawItemNo, 0);
    EXPECT_EQ(Caret(), std::make_pair(0, 1));
}

// ---- the engine's Markdown loader: text goes in at the caret as one undoable step; a protected
// paragraph refuses it.
TEST_F(InsertDocTest, MarkdownThroughTheEngineLoader) {
    fmxRVMarkdownLoadInitialization();
    Prepare("abcdef/0/0", 0, 2);
    EXPECT_TRUE(D()->InsertMarkdownFromStreamEd(StreamOf("XY\n\nPQ").get(), u""));
    EXPECT_EQ(Dump(D()), "aXY/0/0 PQbcdef/0/0");
    ExpectOneUndoStep("abcdef/0/0", "aXY/0/0 PQbcdef/0/0");

    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->Items(1)->SetOptions(readOnly);
    Prepare("abcdef/0/1", 0, 4);
    EXPECT_FALSE(D()->InsertMarkdownFromStreamEd(StreamOf("XY\n\nPQ").get(), u""));
    EXPECT_EQ(Dump(D()), "abcdef/0/1");
    fmxRVMarkdownLoadFinalization();
}

}  // namespace
