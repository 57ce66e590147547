// Inserting strings (InsertTextW and its byte-string, stream and file front ends): the string is
// cut into paragraphs, line breaks, page breaks and tab items; each row inserts into a small
// document inside one undo step and compares the items and the caret after it, after Undo and
// after Redo.
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "test_insert_fixture.h"

using namespace inserttest;

namespace {

// One case of a table test. Doc is in the notation the fixture builds from ("_" is an empty text,
// "|" a full-width item, paragraph -1 continues the line), while After is in the notation Dump
// prints, where "[S]" marks an item continuing the paragraph, "[B]" one after a line break and
// "[P]" one after a page break. The pairs are item index and offset; text offsets start at 1, so
// {0, 3} in "abcd" lies between "b" and "c".
struct TextRow {
    const char* Name;
    std::string Doc;
    std::pair<Integer, Integer> At;
    std::u16string Text;
    std::string After;
    std::pair<Integer, Integer> CaretAfter;
    Integer SpacesInTab = 0;
};

}  // namespace

class InsertTextTest : public InsertTest {
protected:
    // Sets the current text and paragraph styles explicitly, so the styles in an expected dump do
    // not depend on the preceding case. The paragraph style is read from the caret's item, which
    // is why the document must be built first.
    void Prepare(const std::string& Doc, Integer ItemNo, Integer Offs) {
        E->Clear();
        Build(Doc);
        Format();
        SetCaret(ItemNo, Offs);
        D()->SetCurTextStyleNo(0);
        D()->SetCurParaStyleNo(D()->GetItem(ItemNo)->ParaNo);
    }
    // Sets SpacesInTab for every row, even when it is 0, because the style sheet is shared by the
    // rows and a value from an earlier one would otherwise persist.
    void Run(const TextRow& r) {
        SCOPED_TRACE(r.Name);
        Style->SetSpacesInTab(r.SpacesInTab);
        Prepare(r.Doc, r.At.first, r.At.second);
        // Taken from Dump, not from Doc, because the two notations differ: "_/0/0" is dumped as
        // "/0/0".
        const std::string before = Dump(D());
        D()->BeginUndoSequence(rvutInsert, true);
        D()->InsertTextW(r.Text, false, false);
        D()->EndUndoSequence();
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        // An insertion that changes nothing must leave no undo record, even though a sequence was
        // opened and closed around it.
        if (r.After == before) {
            EXPECT_EQ(D()->UndoList->Count(), 0);
            return;
        }
        // However many pieces the string was cut into, they make one record. A failed ASSERT
        // leaves only Run, so the remaining rows still execute.
        ASSERT_EQ(D()->UndoList->Count(), 1);
        // The second round undoes a state that Redo produced, so a redo that restores the items
        // but spoils the record is caught too.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Dump(D()), before) << "after undo, round " << round;
            Redo();
            EXPECT_EQ(Dump(D()), r.After) << "after redo, round " << round;
        }
    }
};

TEST_F(InsertTextTest, Breaks) {
    // A CR and LF pair counts once in either order, but a repeated character counts twice, which
    // leaves an empty paragraph between. In the joining row, "xy" at offset 3 moves the caret to 3
    // + 2 = 5. The NUL row passes its length, as the literal would otherwise end at the NUL. In
    // the swapped row, 0x6100 becomes 0x0061, "a".
    const TextRow rows[] = {
        {"CR LF is one break", "_/0/0", {0, 1}, u"a\r\nb", "a/0/0 b/0/0", {1, 2}},
        {"LF CR is one break", "_/0/0", {0, 1}, u"a\n\rb", "a/0/0 b/0/0", {1, 2}},
        {"CR CR makes an empty paragraph", "_/0/0", {0, 1}, u"a\r\rb", "a/0/0 /0/0 b/0/0", {2, 2}},
        {"LF LF makes an empty paragraph", "_/0/0", {0, 1}, u"a\n\nb", "a/0/0 /0/0 b/0/0", {2, 2}},
        {"U+2028 is a line break", "_/0/0", {0, 1}, u"a\u2028b", "a/0/0 b/0/0[B]", {1, 2}},
        {"VT is a line break", "_/0/0", {0, 1}, u"a\vb", "a/0/0 b/0/0[B]", {1, 2}},
        {"U+2029 is a paragraph break", "_/0/0", {0, 1}, u"a\u2029b", "a/0/0 b/0/0", {1, 2}},
        {"FF is a page break", "_/0/0", {0, 1}, u"a\fb", "a/0/0 b/0/0[P]", {1, 2}},
        {"a leading break inserts an empty first item", "_/0/0", {0, 1}, u"\rb", "/0/0 b/0/0", {1, 2}},
        {"inside a text item the ends join the halves", "abcd/0/0", {0, 3}, u"x\ry", "abx/0/0 ycd/0/0", {1, 2}},
        {"one piece inside a text item joins both halves", "abcd/0/0", {0, 3}, u"xy", "abxycd/0/0", {0, 5}},
        {"NUL becomes a question mark", "_/0/0", {0, 1}, std::u16string(u"a\0b", 3), "a?b/0/0", {0, 4}},
        {"a byte-order mark is skipped", "_/0/0", {0, 1}, u"\uFEFFab", "ab/0/0", {0, 3}},
        {"a swapped byte-order mark: the text is byte-swapped", "_/0/0", {0, 1}, u"\uFFFE\u6100\u6200", "ab/0/0",
            {0, 3}},
    };
    for (const TextRow& r : rows) Run(r);
}

TEST_F(InsertTextTest, Tabs) {
    // With a tab item, "x" joins "cd" in item 2 and the caret follows it at offset 2. With four
    // spaces everything stays in item 0, and the caret ends at 3 + 4 + 1 = 8.
    const TextRow rows[] = {
        {"a tab item when SpacesInTab is 0", "abcd/0/0", {0, 3}, u"\tx", "ab/0/0 /-12/0[S] xcd/0/0[S]", {2, 2}, 0},
        {"spaces when SpacesInTab is 4", "abcd/0/0", {0, 3}, u"\tx", "ab    xcd/0/0", {0, 8}, 4},
    };
    for (const TextRow& r : rows) Run(r);
}

TEST_F(InsertTextTest, EmptyString) {
    // The second row leaves the dump as it was, so Run takes its early exit and checks for an
    // empty undo list.
    const TextRow rows[] = {
        {"after a full-width item: one empty item", "ab/0/0 |", {1, 1}, u"", "ab/0/0 /-1/0 /0/0", {2, 1}},
        {"elsewhere nothing", "ab/0/0", {0, 2}, u"", "ab/0/0", {0, 2}},
    };
    for (const TextRow& r : rows) Run(r);
}

TEST_F(InsertTextTest, NewParagraphsInAListGetACopyOfTheMarker) {
    AddNumberedList();
    // The marker is item 0 and the text item 1, so the caret goes into item 1. After the break,
    // the copied marker is item 2 and "ycd" item 3.
    Prepare("*0/0 abcd/0/-1", 1, 3);
    const std::string before = Dump(D());
    ASSERT_EQ(before, "/-11/0 abcd/0/0[S]");
    D()->BeginUndoSequence(rvutInsert, true);
    D()->InsertTextW(u"x\ry", false, false);
    EXPECT_EQ(Dump(D()), "/-11/0 abx/0/0[S] /-11/0 ycd/0/0[S]");
    EXPECT_EQ(Caret(), std::make_pair(3, 2));
    auto* first = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(0));
    auto* copy = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ListNo, 0);
    // The copy does not restart the numbering, so its counter goes on from 1 to 2.
    EXPECT_FALSE(copy->Reset);
    EXPECT_EQ(first->Counter, 1);
    EXPECT_EQ(copy->Counter, 2);
    Undo();
    EXPECT_EQ(Dump(D()), before);
    Redo();
    EXPECT_EQ(Dump(D()), "/-11/0 abx/0/0[S] /-11/0 ycd/0/0[S]");
}

TEST_F(InsertTextTest, ReadOnlyParagraphRefusesTheFirstPiece) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    // Only paragraph style 1 becomes read-only, and the document below uses it.
    Style->ParaStyles()->Items(1)->SetOptions(readOnly);
    Prepare("abcd/0/1", 0, 3);
    D()->BeginUndoSequence(rvutInsert, true);
    D()->InsertTextW(u"x\ry", false, false);
    D()->EndUndoSequence();
    // Neither "x" nor "y" is in the document: once the first piece is refused, the rest is not
    // inserted either.
    EXPECT_EQ(Dump(D()), "abcd/0/1");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(InsertTextTest, CurrentTagWithAutoTag) {
    Prepare("_/0/0", 0, 1);
    D()->SetCurTag(u"t", 0);
    D()->BeginUndoSequence(rvutInsert, true);
    // With the second argument true, the current tag goes to the pieces on both sides of the
    // break.
    D()->InsertTextW(u"a\rb", true, false);
    EXPECT_EQ(Dump(D()), "a/0/0[T=t] b/0/0[T=t]");
}

TEST_F(InsertTextTest, CaretBeforeTheInsertedText) {
    Prepare("abcd/0/0", 0, 3);
    D()->BeginUndoSequence(rvutInsert, true);
    D()->InsertTextW(u"xy", false, true);
    EXPECT_EQ(Dump(D()), "abxycd/0/0");
    // With the last argument true the caret stays at offset 3 instead of moving past "xy" to 5.
    EXPECT_EQ(Caret(), std::make_pair(0, 3));
}

TEST_F(InsertTextTest, ByteStringsAndStreams) {
    Prepare("_/0/0", 0, 1);
    D()->BeginUndoSequence(rvutInsert, true);
    // Byte 0xE9 in code page 1252 is U+00E9, so the result shows that the code page was used in
    // the conversion.
    D()->InsertTextA(TRVAnsiString("caf\xE9", 4), false, false, 1252);
    EXPECT_EQ(D()->GetItemText(0), u"caf\u00E9");

    // UTF-16 from the stream's position to its end.
    Prepare("_/0/0", 0, 1);
    rtl::TMemoryStream w;
    const char16_t units[] = u"zzab";
    // Eight bytes are the four UTF-16 units without the literal's terminating zero. Position 4
    // then skips "zz", leaving "ab" to be read.
    w.Write(units, 8);
    w.SetPosition(4);
    D()->BeginUndoSequence(rvutInsert, true);
    EXPECT_TRUE(D()->InsertTextFromStreamW(&w, false));
    EXPECT_EQ(Dump(D()), "ab/0/0");

    // Nothing left: true at once.
    EXPECT_TRUE(D()->InsertTextFromStreamW(&w, false));

    // An odd byte count is a failed read: false, nothing inserted, no exception.
    rtl::TMemoryStream odd;
    odd.Write("abc", 3);
    odd.SetPosition(0);
    EXPECT_FALSE(D()->InsertTextFromStreamW(&odd, false));
    EXPECT_EQ(Dump(D()), "ab/0/0");

    // Bytes: NUL becomes '?'.
    Prepare("_/0/0", 0, 1);
    rtl::TMemoryStream b;
    // The explicit count carries the embedded NUL into the stream.
    b.Write("a\0b", 3);
    b.SetPosition(0);
    D()->BeginUndoSequence(rvutInsert, true);
    EXPECT_TRUE(D()->InsertTextFromStream(&b, false, false, 1252));
    EXPECT_EQ(Dump(D()), "a?b/0/0");
}

TEST_F(InsertTextTest, Files) {
    // A folder of this process's own: two runs of the suite at once must not share it.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("rv_insert_text_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.txt").string(), odd = (dir / "odd.txt").string();
    {
        // Binary mode keeps the CR LF pair exactly as written on any platform. Each file is closed
        // before it is read, so that buffered bytes have reached it.
        FILE* f = std::fopen(good.c_str(), "wb");
        std::fwrite("x\r\ny", 1, 4, f);
        std::fclose(f);
        f = std::fopen(odd.c_str(), "wb");
        std::fwrite("abc", 1, 3, f);
        std::fclose(f);
    }
    auto u16 = [](const std::string& s) { return rtl::S(s); };

    Prepare("_/0/0", 0, 1);
    D()->BeginUndoSequence(rvutInsert, true);
    EXPECT_TRUE(D()->InsertTextFromFile(u16(good), false, false, 1252));
    EXPECT_EQ(Dump(D()), "x/0/0 y/0/0");

    Prepare("_/0/0", 0, 1);
    D()->BeginUndoSequence(rvutInsert, true);
    // Three bytes cannot be whole UTF-16 units, so this read fails like those of the missing
    // files. One dump after all three calls shows that none of them inserted anything.
    EXPECT_FALSE(D()->InsertTextFromFileW(u16(odd), false));
    EXPECT_FALSE(D()->InsertTextFromFileW(u16((dir / "missing.txt").string()), false));
    EXPECT_FALSE(D()->InsertTextFromFile(u16((dir / "missing.txt").string()), false, false, 1252));
    EXPECT_EQ(Dump(D()), "/0/0");
    // The checks above are EXPECTs, which do not leave the test when they fail, so the folder is
    // still removed then.
    std::filesystem::remove_all(dir);
}
