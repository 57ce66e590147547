// Footnotes, endnotes and note references: their documents in RVF (block or hex line), the
// replacement of a note's document with undo and redo, and their RTF, DOCX, HTML, Markdown and
// plain-text forms.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSavingData.h"

using namespace doctest;

namespace {

// Registers the note kinds with the item factory while a test runs (when nothing else did).
class NoteKinds {
public:
    // Asks the factory for a footnote item: a null result means the kinds are unknown so far, and
    // only then does this object register them and remember that it did. The probe item is freed
    // when the constructor ends.
    NoteKinds() {
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwn = true;
        }
    }
    // Takes back only a registration made by this object, so one made elsewhere, or by an outer
    // NoteKinds, stays in force.
    ~NoteKinds() {
        if (FOwn) fmxRVNoteFinalization();
    }

private:
    bool FOwn = false;
};

// Copies the whole buffer whatever the stream position is. The length is passed explicitly, so
// zero bytes inside a binary stream are kept.
std::string NotesBytes(TRVMemoryStream& m) { return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())); }

// The size in bytes is halved to get the count of UTF-16 units, and the result is converted to
// UTF-8 so that it can be compared with ordinary string literals.
std::string NotesUtf16(TRVMemoryStream& m) {
    TRVUnicodeString s(static_cast<size_t>(m.Size() / 2), u'\0');
    if (!s.empty()) std::memcpy(s.data(), m.Memory(), s.size() * 2);
    return rtl::ToUTF8(s);
}

// The text of a document's items, paragraphs separated by "|", notes as "{...}".
std::string Text(TCustomRVData* d) {
    // Calls itself for the document of a note, so nesting shows as nested braces: a footnote
    // holding "outer" and an endnote "inner" gives {-203:outer{-204:inner}}.
    std::string r;
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        TCustomRVItemInfo* item = d->GetItem(i);
        // The first item opens the first paragraph and gets no separator, even if it claims to
        // continue a previous one.
        if (i > 0 && !item->SameAsPrev()) r += "|";
        // Has to come before the test of StyleNo: notes have negative numbers too and would
        // otherwise print as <-203>, without their text.
        if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item))
            r += "{" + std::to_string(item->StyleNo) + ":" + Text(note->Document()) + "}";
        else if (item->StyleNo >= 0)
            r += rtl::ToUTF8(d->GetItemTextW(i));
        else
            r += "<" + std::to_string(item->StyleNo) + ">";
    }
    return r;
}

// Builds a note of class T, fills its document and appends it to d. A null Text leaves the
// document empty, for tests that put a reference or another note in it first. The pointer returned
// is for looking at the note; callers do not delete it.
template <class T>
T* AddNote(TCustomRVData& d, const char16_t* Text) {
    auto* note = new T(&d);
    // Makes the note continue the current paragraph, so "main" and its note come out as main{...}
    // with no bar between them.
    note->ParaNo = -1;
    if (Text) note->Document()->AddNLW(Text, 0, 0);
    d.AddItem(u"", note);
    return note;
}

// The order of the members matters. They are built from the top down, so the note kinds are
// registered before a document exists and the style is there when root takes its raw pointer.
// Destruction runs the other way: root goes first, while the style and the kinds are still in
// place.
struct Fixture : ::testing::Test {
    Fixture() : style(MakeStyle(3, 2)), root(style.get()) {}
    NoteKinds kinds;
    std::unique_ptr<TRVStyle> style;
    TRVTestRootData root;

    // Sets or clears the binary option on root and leaves it so, which means that a later save of
    // root in the same test has the form chosen here. A failed save is reported but does not stop
    // the test; the bytes written so far are returned.
    std::string SaveRVF(bool Binary) {
        if (Binary)
            root.Props.RVFOptions.Include(rvfoSaveBinary);
        else
            root.Props.RVFOptions.Exclude(rvfoSaveBinary);
        TRVMemoryStream m;
        EXPECT_TRUE(root.SaveRVFToStream(&m, false, 0, nullptr, nullptr, false));
        return NotesBytes(m);
    }
    // The color is an output the reader insists on; the tests have no use for it. The result is
    // handed back unchecked because some tests expect the read to fail.
    bool LoadRVF(TRVTestRootData& Into, const std::string& Data) {
        rtl::TBytesStream in(Data);
        TRVColor color = 0;
        return Into.LoadRVFFromStream(&in, color, nullptr, nullptr);
    }
};

// The lines of a text-form RVF stream.
std::vector<std::string> NotesLines(const std::string& s) {
    // A closing line break adds no empty line: "a\r\nb\r\n" gives a and b, since p is then equal
    // to the size. A last line without a break is kept as well, because e falls back to the end of
    // the string.
    std::vector<std::string> r;
    size_t p = 0;
    while (p < s.size()) {
        size_t e = s.find("\r\n", p);
        if (e == std::string::npos) e = s.size();
        r.push_back(s.substr(p, e - p));
        p = e + 2;
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- RVF

TEST_F(Fixture, RvfTextFormStoresTheDocumentAsOneHexLine) {
    root.AddNLW(u"main", 0, 0);
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"note text");
    // Values that differ from what a plain footnote would carry, so that each can be recognized in
    // its own line of the record and again after loading.
    fn->FormatString = u"*";
    fn->Reset = true;
    fn->StartFrom = 7;
    const std::string rvf = SaveRVF(false);
    std::vector<std::string> lines = NotesLines(rvf);
    // The record: header (9 lines: 4 label lines, Reset, StartFrom, name, "format", document).
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("-203 ", 0) == 0; });
    ASSERT_NE(it, lines.end());
    // The label's extra lines come first, then "format".
    const Integer count = 8 + fn->GetRVFExtraPropertyCount();
    // Eight characters are the five of "-203 ", two digits and a space, so the comparison needs a
    // count from 10 to 99.
    EXPECT_EQ(it->substr(0, 8), "-203 " + std::to_string(count) + " ");
    // The count covers the lines after the header. Eight of them are fixed, the rest are extra
    // properties with the format as the last, and the document closes the record. With the header
    // that makes count + 1 lines, so it[count] below is still inside the vector.
    ASSERT_EQ(lines.end() - it, count + 1) << "the document line ends the stream";
    EXPECT_EQ(it[5], "1");
    EXPECT_EQ(it[6], "7");
    EXPECT_EQ(it[count - 1], "format=*");
    const std::string& hex = it[count];
    ASSERT_FALSE(hex.empty());
    // The writer uses capital digits; a lower-case one would be found here and fail the test.
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;

    TRVTestRootData back(style.get());
    ASSERT_TRUE(LoadRVF(back, rvf));
    EXPECT_EQ(Text(&back), "main{-203:note text}");
    auto* loaded = dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FormatString, u"*");
    EXPECT_TRUE(loaded->Reset);
    EXPECT_EQ(loaded->StartFrom, 7);
    EXPECT_EQ(loaded->SeqName, u"@footnote@");
    // The loaded document must point to the root it was read into. A pointer kept from the saved
    // document would still look right in the text comparison above.
    EXPECT_EQ(loaded->Document()->MainRVData, &back);
    EXPECT_EQ(loaded->ParentRVData(), &back);
}

TEST_F(Fixture, RvfBinaryFormStoresTheDocumentAsABlock) {
    root.AddNLW(u"main", 0, 0);
    // The line break is part of the text of one item. In the text form it would split a line,
    // while a block with a byte count carries it unchanged.
    AddNote<TRVEndnoteItemInfo>(root, u"end\r\nnote");
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"outer");
    AddNote<TRVEndnoteItemInfo>(*fn->Document(), u"inner");
    const std::string rvf = SaveRVF(true);
    // Finds the first endnote, not the inner one: root writes its items in order and the endnote
    // was added before the footnote.
    const size_t header = rvf.find("-204 ");
    ASSERT_NE(header, std::string::npos);
    // Read type 2 in the header; the document follows the name line as a counted block.
    const size_t eol = rvf.find("\r\n", header);
    const std::string head = rvf.substr(header, eol - header);
    std::vector<std::string> fields;
    // Splits the header at its spaces. For the last field no space is found, q becomes the size,
    // and p = q + 1 then ends the loop. The test with <= keeps an empty field after a trailing
    // space.
    for (size_t p = 0, q; p <= head.size(); p = q + 1) {
        q = head.find(' ', p);
        if (q == std::string::npos) q = head.size();
        fields.push_back(head.substr(p, q - p));
    }
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[4], "2");
    TRVTestRootData back(style.get());
    ASSERT_TRUE(LoadRVF(back, rvf));
    EXPECT_EQ(Text(&back), "main{-204:end\r\nnote}{-203:outer{-204:inner}}");
    // Saved again, the same bytes.
    back.Props.RVFOptions = root.Props.RVFOptions;
    TRVMemoryStream again;
    // The options taken over above include the binary one. Without them the second save could
    // choose another form and the bytes could not match.
    ASSERT_TRUE(back.SaveRVFToStream(&again, false, 0, nullptr, nullptr, false));
    EXPECT_EQ(NotesBytes(again), rvf);
}

TEST_F(Fixture, RvfBadDocumentLineFailsTheRead) {
    root.AddNLW(u"main", 0, 0);
    AddNote<TRVFootnoteItemInfo>(root, u"x");
    const std::string rvf = SaveRVF(false);
    // The stream ends with a line break at size - 2. Starting the backward search at size - 3
    // passes over it and finds the break before, and adding 2 gives the start of the last line,
    // which holds the document.
    const size_t last = rvf.rfind("\r\n", rvf.size() - 3) + 2;
    // Three ways to spoil the hexadecimal line: an odd number of digits, a character that is no
    // digit, and the real line without its last digit, which leaves half a byte at the end.
    for (const std::string& bad : {rvf.substr(0, last) + "ABC\r\n", rvf.substr(0, last) + "0G\r\n",
             rvf.substr(0, rvf.size() - 3) + "\r\n"}) {
        TRVTestRootData back(style.get());
        EXPECT_FALSE(LoadRVF(back, bad));
    }
    // The untouched stream loads, so the failures above come from the damaged line and not from
    // the rest of the record.
    TRVTestRootData ok(style.get());
    EXPECT_TRUE(LoadRVF(ok, rvf));
}

TEST_F(Fixture, RvfNestingIsBounded) {
    // Each level of the text form doubles the size of the level inside (hexadecimal), so only
    // the binary form can nest deeper than the reader goes.
    TCustomRVData* d = &root;
    // The document of each new note becomes the parent of the next one, so the text ends up 80
    // notes deep. Saving that succeeds; it is the reader that refuses it.
    for (int i = 0; i < 80; ++i) d = AddNote<TRVFootnoteItemInfo>(*d, nullptr)->Document();
    d->AddNLW(u"deep", 0, 0);
    const std::string rvf = SaveRVF(true);
    TRVTestRootData back(style.get());
    EXPECT_FALSE(LoadRVF(back, rvf));
    // A few levels load in both forms.
    TRVTestRootData few(style.get());
    TCustomRVData* f = &few;
    for (int i = 0; i < 4; ++i) f = AddNote<TRVEndnoteItemInfo>(*f, nullptr)->Document();
    f->AddNLW(u"deep", 0, 0);
    // The text form has to come first: the binary option is added in the second pass and not
    // removed again.
    for (bool binary : {false, true}) {
        if (binary) few.Props.RVFOptions.Include(rvfoSaveBinary);
        TRVMemoryStream m;
        ASSERT_TRUE(few.SaveRVFToStream(&m, false, 0, nullptr, nullptr, false));
        TRVTestRootData again(style.get());
        ASSERT_TRUE(LoadRVF(again, NotesBytes(m)));
        EXPECT_EQ(Text(&again), "{-204:{-204:{-204:{-204:deep}}}}");
    }
}

TEST_F(Fixture, AssignCopiesTheDocument) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"copy me");
    fn->FormatString = u"#";
    // The copy is not added to root, so the test owns it and frees it.
    std::unique_ptr<TCustomRVItemInfo> copy(fn->CreateCopy(&root, false));
    auto* c = dynamic_cast<TRVFootnoteItemInfo*>(copy.get());
    ASSERT_NE(c, nullptr);
    // Two separate documents with equal text: sharing one would let an edit of the copy change the
    // original and would leave two notes owning it.
    EXPECT_NE(c->Document(), fn->Document());
    EXPECT_EQ(Text(c->Document()), "copy me");
    EXPECT_EQ(c->FormatString, u"#");
}

// ---------------------------------------------------------------- replacing the document

namespace {

// A root that records undo like an editor: records go to the undo list, or to the redo list
// while undoing.
class TUndoRoot : public TRVTestRootData, public IRVNoteUndoHost {
public:
    using TRVTestRootData::TRVTestRootData;
    bool HasUndoList() override { return UndoOn; }
    // Undoing a record produces the opposite record, which arrives here as well. While Undo runs
    // it goes to the redo list; during Redo, or for a fresh edit, it goes to the undo list. One
    // replacement followed by undo and redo thus moves a single record over and back.
    void AddNoteDocUndo(std::unique_ptr<TRVNoteDocUndo> Info) override {
        (Undoing ? RedoList : UndoList).push_back(std::move(Info));
    }
    void BeginModifyItemUndo() override { ++Groups; }
    void NoteDocChanged() override { ++Changes; }
    void Undo() { Run(UndoList, true); }
    void Redo() { Run(RedoList, false); }
    bool UndoOn = true;
    bool Undoing = false;
    int Groups = 0, Changes = 0;
    std::vector<std::unique_ptr<TRVNoteDocUndo>> UndoList, RedoList;

private:
    // An empty list fails the test and leaves this function only, not the test that called it, so
    // the checks after the call still run.
    void Run(std::vector<std::unique_ptr<TRVNoteDocUndo>>& List, bool AsUndo) {
        ASSERT_FALSE(List.empty());
        // Taken out of the list before it is applied, so the list no longer counts a record in
        // use; it is freed when the function returns.
        std::unique_ptr<TRVNoteDocUndo> info = std::move(List.back());
        List.pop_back();
        // Holds just for the call below, since AddNoteDocUndo reads it to choose the list for the
        // opposite record.
        Undoing = AsUndo;
        info->Undo(this);
        Undoing = false;
    }
};

// Writes a one-item document to a stream in the form ReplaceDocumentEd reads. The temporary root
// is gone when the stream is returned, so the stream cannot depend on it. The position stays where
// the save put it.
std::unique_ptr<TRVMemoryStream> NoteStream(TRVStyle* Style, const char16_t* Text) {
    TRVTestRootData src(Style);
    src.AddNLW(Text, 0, 0);
    auto m = std::make_unique<TRVMemoryStream>();
    src.SaveRVFToStream(m.get(), false, 0, nullptr, nullptr, false);
    return m;
}

}  // namespace

TEST(NoteUndo, ReplaceDocumentUndoAndRedo) {
    // Declared first so that it is destroyed last, after root and its notes.
    NoteKinds kinds;
    auto style = MakeStyle(3, 2);
    TUndoRoot root(style.get());
    root.AddNLW(u"main", 0, 0);
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"original");
    // Marks the main document with values that a nested read or write could disturb. They are
    // changed again after the replacement, so a record that carried them along would bring back 2,
    // "me" and "p=1" and be noticed.
    root.GetDocParameters(true)->LeftMargin = 2;
    root.GetDocParameters(true)->Author = u"me";
    root.Props.GetDocProperties()->Add(u"p=1");
    const TRVFOptions options = root.Props.RVFOptions;

    auto replacement = NoteStream(style.get(), u"replaced");
    fn->ReplaceDocumentEd(replacement.get());
    EXPECT_EQ(Text(fn->Document()), "replaced");
    EXPECT_EQ(root.Groups, 1);
    EXPECT_EQ(root.Changes, 1);
    ASSERT_EQ(root.UndoList.size(), 1u);
    // The note is item 1, after the text "main". The record finds its note by this number.
    EXPECT_EQ(root.UndoList[0]->ItemNo, 1);
    EXPECT_EQ(root.Props.RVFOptions, options) << "the options are put back";

    // The main document changes meanwhile; undo and redo touch only the note.
    root.GetDocParameters(true)->LeftMargin = 3;
    root.GetDocParameters(true)->Author = u"you";
    root.Props.GetDocProperties()->Clear();
    root.Props.GetDocProperties()->Add(u"p=2");
    // Undo and redo read a document back in. Comparing the count at the end shows that this adds
    // no styles to the shared style sheet.
    const Integer textStyles = style->TextStyles()->Count();

    root.Undo();
    EXPECT_EQ(Text(fn->Document()), "original");
    ASSERT_EQ(root.RedoList.size(), 1u);
    root.Redo();
    EXPECT_EQ(Text(fn->Document()), "replaced");
    // The redo put its opposite record back on the undo list, which the undo before had emptied.
    // This is what makes the second undo possible.
    EXPECT_EQ(root.UndoList.size(), 1u);
    root.Undo();
    EXPECT_EQ(Text(fn->Document()), "original");

    EXPECT_EQ(root.GetDocParameters(false)->LeftMargin, 3);
    EXPECT_EQ(root.GetDocParameters(false)->Author, u"you");
    ASSERT_EQ(root.Props.GetDocProperties()->Count(), 1);
    EXPECT_EQ(root.Props.GetDocProperties()->Strings(0), u"p=2");
    EXPECT_EQ(root.Props.RVFOptions, options);
    EXPECT_EQ(style->TextStyles()->Count(), textStyles);
}

TEST(NoteUndo, NoRecordWithoutUndoListOrOutsideAnEditor) {
    NoteKinds kinds;
    auto style = MakeStyle(3, 2);
    TUndoRoot root(style.get());
    root.UndoOn = false;
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"a");
    // A null stream empties the document. The host says it has no undo list, so no record is
    // handed to it.
    fn->ReplaceDocument(nullptr, -1);
    EXPECT_EQ(fn->Document()->ItemCount(), 0);
    EXPECT_TRUE(root.UndoList.empty());

    // This root does not implement the undo host interface. The replacement still has to take
    // place, just without a record.
    TRVTestRootData plain(style.get());
    TRVEndnoteItemInfo* en = AddNote<TRVEndnoteItemInfo>(plain, u"b");
    auto s = NoteStream(style.get(), u"c");
    en->ReplaceDocumentEd(s.get());
    EXPECT_EQ(Text(en->Document()), "c");

    // An undo record for an item that is not a note changes nothing.
    TRVNoteDocUndo rec;
    rec.ItemNo = 0;
    plain.AddNLW(u"t", 0, 0);
    // Item 1 is the text "t", and 99 lies far beyond the two items of the document. The first is
    // no note and the second does not exist, and in both cases the call returns with the document
    // unchanged.
    rec.ItemNo = 1;
    rec.Undo(&plain);
    rec.ItemNo = 99;
    rec.Undo(&plain);
    EXPECT_EQ(Text(&plain), "{-204:c}|t");
}

// ---------------------------------------------------------------- RTF

TEST_F(Fixture, RtfFootnoteWithCustomMarkAndEndnote) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"fn");
    fn->FormatString = u"*";
    // The format was set after the note got its number, and nothing here asks the sequence list to
    // compute the strings again, so the mark is also set directly.
    fn->SetText(u"*");
    TRVEndnoteItemInfo* en = AddNote<TRVEndnoteItemInfo>(root, u"en");
    TRVRTFSavingData sd;
    // A custom mark stands in for \chftn, and an endnote is told from a footnote by \ftnalt. With
    // a hidden parent the mark and the note are wrapped in a \v group, and the note's own text
    // gets \v too. Inside another note, a header or footer, or a text box the expected output is
    // empty.
    struct Case {
        TCustomRVItemInfo* item;
        Integer docType;
        bool hiddenParent;
        const char* expected;
    } cases[] = {
        {fn, rvrtfdtMain, false, "*{\\footnote{}\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20 fn}"},
        {en, rvrtfdtMain, false, "\\chftn{\\footnote\\ftnalt \r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20 en}"},
        {en, rvrtfdtMain, true, "{\\v \\chftn{\\footnote\\ftnalt \r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20\\v en}}"},
        {fn, rvrtfdtNote, false, ""},
        {en, rvrtfdtHeaderFooter, false, ""},
        {en, rvrtfdtTextBox, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TRVMemoryStream m;
        c.item->SaveRTF(&m, &root, root.GetItemNo(c.item), 0, &sd, c.docType, c.hiddenParent);
        EXPECT_EQ(NotesBytes(m), c.expected);
    }
}

TEST_F(Fixture, RtfNoteReferenceByDocumentType) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, nullptr);
    // The reference is made for the document of the note, not for root: that document is how it
    // finds the note it belongs to.
    auto* ref = new TRVNoteReferenceItemInfo(fn->Document());
    fn->Document()->AddItem(u"", ref);
    fn->Document()->AddNLW(u" text", 0, -1);
    TRVRTFSavingData sd;
    TRVMemoryStream m;
    fn->SaveRTF(&m, &root, 0, 0, &sd, rvrtfdtMain, false);
    // Of the two spaces before "text", the first ends the control word \chftn and the second is
    // the one the text itself starts with.
    EXPECT_EQ(NotesBytes(m), "\\chftn{\\footnote{}\r\n\\pard\\fi0\\li0\\ql\\ri0\\sb0\\sa0\\itap0 \\plain \\fs20 \\chftn  text}");
    TRVMemoryStream h;
    // Both saves below write to the same stream, yet one mark is expected: the reference is
    // written inside a note and left out for the main document type.
    ref->Hidden = true;
    ref->SaveRTF(&h, fn->Document(), 0, 0, &sd, rvrtfdtNote, false);
    ref->SaveRTF(&h, fn->Document(), 0, 0, &sd, rvrtfdtMain, false);
    EXPECT_EQ(NotesBytes(h), "{\\v\\chftn}");
    // Outside a note: no owner, nothing.
    auto* stray = new TRVNoteReferenceItemInfo(&root);
    root.AddItem(u"", stray);
    EXPECT_EQ(stray->GetOwnerNote(), nullptr);
    TRVMemoryStream s;
    stray->SaveRTF(&s, &root, 1, 0, &sd, rvrtfdtSidenote, false);
    EXPECT_EQ(NotesBytes(s), "");
}

// ---------------------------------------------------------------- DOCX

TEST_F(Fixture, DocxNotesAndReferences) {
    root.AddNLW(u"A", 0, 0);
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, nullptr);
    fn->FormatString = u"*";
    fn->SetText(u"*");
    fn->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(fn->Document()));
    fn->Document()->AddNLW(u"f<1>", 0, -1);
    // A footnote inside a footnote is dropped and leaves an empty run behind, while the endnote
    // added next is written and gets a number.
    AddNote<TRVFootnoteItemInfo>(*fn->Document(), u"omitted");
    AddNote<TRVEndnoteItemInfo>(*fn->Document(), u"kept");
    TRVEndnoteItemInfo* en = AddNote<TRVEndnoteItemInfo>(root, nullptr);
    en->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(en->Document()));
    AddNote<TRVEndnoteItemInfo>(*en->Document(), u"nested");

    // Carries the counters, the two note streams and the current part through the whole save,
    // nested notes included.
    TRVDocXSavingData sd;
    TRVMemoryStream m;
    ASSERT_TRUE(root.SaveOOXMLDocumentToStream(&m, u"", false, false, false, false, 0, nullptr, &sd));
    EXPECT_EQ(NotesBytes(m),
        "<w:p><w:r><w:t>A</w:t></w:r>"
        "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>*</w:t></w:r>"
        "<w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p>");
    EXPECT_EQ(sd.FootnoteIndex, 1);
    // Endnotes take their numbers as the writer meets them: "kept" inside the footnote gets 1, the
    // endnote in the main text 2, and "nested" inside that one 3. The dropped footnote used no
    // number, so the footnote counter stays at 1.
    EXPECT_EQ(sd.EndnoteIndex, 3);
    ASSERT_TRUE(sd.FootnotesStream);
    ASSERT_TRUE(sd.EndnotesStream);
    EXPECT_EQ(NotesBytes(*sd.FootnotesStream),
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
        "<w:r><w:t>f&lt;1&gt;</w:t></w:r><w:r></w:r>"
        "<w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>");
    // A note inside a note's text adds its element before the enclosing one is complete.
    EXPECT_EQ(NotesBytes(*sd.EndnotesStream),
        "<w:endnote w:id=\"1\"><w:p><w:r><w:t>kept</w:t></w:r></w:p></w:endnote>"
        "<w:endnote w:id=\"3\"><w:p><w:r><w:t>nested</w:t></w:r></w:p></w:endnote>"
        "<w:endnote w:id=\"2\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:endnoteReference w:id=\"3\"/></w:r>"
        "</w:p></w:endnote>");
    // Writing a note switches to the part of its kind; at the end the main part must be current
    // again.
    EXPECT_EQ(sd.CurPart, rvdocxpMain);
    // The streams hold fragments with no single root element, so each is wrapped in one before
    // parsing. The parser then shows that the tags are balanced and that text such as f<1> was
    // escaped.
    for (TRVMemoryStream* s : {&m, sd.FootnotesStream.get(), sd.EndnotesStream.get()}) {
        const std::string xml = "<root xmlns:w=\"w\">" + NotesBytes(*s) + "</root>";
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    }
}

TEST_F(Fixture, DocxFootnoteOnlyInMainHeaderAndFooterOutsideTextBoxes) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"f");
    TRVEndnoteItemInfo* en = AddNote<TRVEndnoteItemInfo>(root, u"e");
    // A footnote is accepted in the main text, in headers and in footers, but not in the note
    // parts or the numbering part. The last row repeats the main part with the text box flag set,
    // which alone is enough to suppress it.
    struct Case {
        TRVDocXPart part;
        bool inTextBox;
        bool footnote;
    } cases[] = {
        {rvdocxpMain, false, true},         {rvdocxpHeader, false, true},     {rvdocxpFooterEven, false, true},
        {rvdocxpHeader1, false, true},      {rvdocxpFootnotes, false, false}, {rvdocxpEndnotes, false, false},
        {rvdocxpNumbering, false, false},   {rvdocxpMain, true, false},
    };
    for (const Case& c : cases) {
        // The last digit of the trace is the text box flag, which tells apart the two rows for the
        // main part.
        SCOPED_TRACE(static_cast<int>(c.part) * 10 + c.inTextBox);
        // New data for each row starts the counters at 0, which is why the endnote has the number
        // 1 every time.
        TRVDocXSavingData sd;
        sd.CurPart = c.part;
        sd.CurInTextBox = c.inTextBox;
        TRVMemoryStream m;
        fn->SaveOOXML(&m, &root, 0, &sd, false);
        EXPECT_EQ(!NotesBytes(m).empty(), c.footnote);
        // A footnote that is left out must not use up a number, or the next one written would
        // leave a gap.
        EXPECT_EQ(sd.FootnoteIndex, c.footnote ? 1 : 0);
        TRVMemoryStream e;
        en->SaveOOXML(&e, &root, 1, &sd, false);
        EXPECT_EQ(NotesBytes(e), "<w:endnoteReference w:id=\"1\"/>") << "an endnote is written everywhere";
        EXPECT_EQ(sd.CurPart, c.part);
    }
}

// ---------------------------------------------------------------- Markdown

TEST_F(Fixture, MarkdownWithAndWithoutTheFootnoteExtension) {
    root.AddNLW(u"A*", 0, 0);
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, nullptr);
    fn->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(fn->Document()));
    fn->Document()->AddNLW(u" note_1", 0, -1);
    AddNote<TRVFootnoteItemInfo>(*fn->Document(), u"ignored");
    AddNote<TRVEndnoteItemInfo>(root, u"end");
    {
        // With the default settings both notes become references and their texts follow the
        // paragraph. The reference inside the first note and the footnote nested in it leave
        // nothing in the output.
        TRVMarkdownSavingData sd;
        TRVMemoryStream m;
        ASSERT_TRUE(root.DoSaveMarkdownToStream(&m, &sd, false));
        EXPECT_EQ(NotesUtf16(m), "A\\*[^1][^2]\r\n\r\n[^1]: note\\_1\r\n\r\n[^2]: end\r\n");
        // After two notes the counter stands at the next free number. The values checked below are
        // changed for the text of a note and have to be back at their defaults.
        EXPECT_EQ(sd.NoteIndex, 3);
        EXPECT_FALSE(sd.SingleLine);
        EXPECT_EQ(sd.Level, 0);
        EXPECT_EQ(sd.CurNoteRefStr, u"");
    }
    {
        TRVMarkdownSavingData sd;
        // Tables are the one extension allowed here, so footnote syntax is not available. The
        // notes stand in place in escaped brackets, and the reference inside the first one now
        // shows its number, 1.
        sd.Extensions = TRVMarkdownExtensions{rvmdeTables};
        TRVMemoryStream m;
        ASSERT_TRUE(root.DoSaveMarkdownToStream(&m, &sd, false));
        EXPECT_EQ(NotesUtf16(m), "A\\*\\[1 note\\_1\\]\\[end\\]\r\n");
    }
    {
        // Endnotes not written as references stand in place.
        TRVMarkdownSavingData sd;
        sd.NotesAsReferences = TRVNoteTypes{rvntFootnote};
        TRVMemoryStream m;
        ASSERT_TRUE(root.DoSaveMarkdownToStream(&m, &sd, false));
        EXPECT_EQ(NotesUtf16(m), "A\\*[^1]\\[end\\]\r\n\r\n[^1]: note\\_1\r\n");
    }
}

// ---------------------------------------------------------------- formatting streams

TEST_F(Fixture, FormattingStreamCarriesIdentifierZero) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"x");
    TRVMemoryStream m;
    fn->SaveFormattingToStream(&m);
    // Four bytes at the front, which are skipped before loading, and four for the identifier at
    // the end.
    ASSERT_GE(m.Size(), 8);
    const std::string bytes = NotesBytes(m);
    // The string of zeros is built with a length, because a literal would end at its first zero.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    TRVFootnoteItemInfo other(&root);
    m.SetPosition(4);  // the -1 is the caller's
    EXPECT_TRUE(other.LoadFormattingFromStream(&m));
    // Any other identifier needs a host that is not there; a short stream fails too.
    std::string withId = bytes;
    // Changing one of the four identifier bytes is enough to make it nonzero.
    withId[withId.size() - 4] = 5;
    rtl::TBytesStream in(withId);
    in.SetPosition(4);
    EXPECT_FALSE(other.LoadFormattingFromStream(&in));
    // Cuts the identifier in half: two of its four bytes are left, so reading it must fail.
    rtl::TBytesStream shortIn(bytes.substr(0, bytes.size() - 2));
    shortIn.SetPosition(4);
    EXPECT_FALSE(other.LoadFormattingFromStream(&shortIn));
}

// ---------------------------------------------------------------- numbering and lookup

TEST_F(Fixture, FootnotesAndEndnotesNumberApart) {
    root.AddNLW(u"a", 0, 0);
    TRVFootnoteItemInfo* f1 = AddNote<TRVFootnoteItemInfo>(root, u"one");
    TRVEndnoteItemInfo* e1 = AddNote<TRVEndnoteItemInfo>(root, u"end");
    TRVFootnoteItemInfo* f2 = AddNote<TRVFootnoteItemInfo>(root, u"two");
    EXPECT_EQ(f1->Text(), u"1");
    EXPECT_EQ(f2->Text(), u"2");
    // Endnotes number in the style sheet's endnote type (lower Roman by default).
    EXPECT_EQ(e1->Text(), u"i");
    EXPECT_EQ(e1->NumberType(), rvseqLowerRoman);
    // The number type cannot be set; it follows the style sheet.
    f1->SetNumberType(rvseqUpperRoman);
    EXPECT_EQ(f1->NumberType(), rvseqDecimal);
    style->SetNumberingTypeProperty(rvsntpFootnote, rvseqUpperAlpha);
    // The notes keep the strings they show, so after a change of the style sheet the list is asked
    // to build them again. The second footnote then turns from 2 into B.
    root.GetSeqList(false)->RecalcDisplayStrings(style.get());
    EXPECT_EQ(f2->Text(), u"B");
    // A one-character pattern is a custom mark; other patterns wrap the number.
    f1->FormatString = u"*";
    f2->FormatString = u"(%s)";
    root.GetSeqList(false)->RecalcDisplayStrings(style.get());
    EXPECT_EQ(f1->Text(), u"*");
    EXPECT_EQ(f2->Text(), u"(B)");
    // A note's document numbers its own fields: a footnote inside a footnote starts at 1.
    TRVFootnoteItemInfo* inner = AddNote<TRVFootnoteItemInfo>(*f2->Document(), u"inner");
    // The letter is the number 1 in the upper-case type set above. Had it shared the list of root,
    // it would have been the third footnote and shown C.
    EXPECT_EQ(inner->Text(), u"A");
    EXPECT_NE(f2->Document()->GetSeqList(false), root.GetSeqList(false));
}

TEST_F(Fixture, ReferenceFollowsRenumbering) {
    TRVFootnoteItemInfo* f1 = AddNote<TRVFootnoteItemInfo>(root, u"one");
    TRVFootnoteItemInfo* f2 = AddNote<TRVFootnoteItemInfo>(root, nullptr);
    // Made while its owner is the second footnote, so it shows 2. The second argument is the text
    // style of the reference.
    auto* ref = new TRVNoteReferenceItemInfo(f2->Document(), 1);
    f2->Document()->AddItem(u"", ref);
    EXPECT_EQ(ref->Text(), u"2");
    EXPECT_EQ(ref->TextStyleNo(), 1);
    EXPECT_EQ(ref->GetOwnerNote(), f2);
    // Removing the first footnote renumbers the second at once. The reference keeps a text of its
    // own, which stays 2 until RefreshText asks the owner again.
    root.DeleteItems(root.GetItemNo(f1), 1);
    EXPECT_EQ(f2->Text(), u"1");
    EXPECT_EQ(ref->Text(), u"2") << "until the next formatting pass";
    ref->RefreshText();
    EXPECT_EQ(ref->Text(), u"1");
    // The plain text of a reference is the owner's number.
    TRVTextSavingData sd;
    // Plain text is taken from the owner, not from the kept text.
    EXPECT_EQ(ref->AsText(f2->Document(), 0, u"", &sd), u"1");
    // Read from RVF, the reference takes its text from the document it is read into.
    const std::string rvf = SaveRVF(false);
    TRVTestRootData back(style.get());
    ASSERT_TRUE(LoadRVF(back, rvf));
    auto* f = dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(0));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Text(), u"1");
    auto* r = dynamic_cast<TRVNoteReferenceItemInfo*>(f->Document()->GetItem(0));
    ASSERT_NE(r, nullptr);
    // The note is numbered when it enters the document, after its text was read: the
    // reference shows the number from its next formatting pass.
    r->RefreshText();
    EXPECT_EQ(r->Text(), u"1");
    EXPECT_EQ(r->TextStyleNo(), 1);
    EXPECT_EQ(r->GetOwnerNote(), f);
}

TEST_F(Fixture, NoteReferenceRecordHasFiveLines) {
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, nullptr);
    auto* ref = new TRVNoteReferenceItemInfo(fn->Document());
    fn->Document()->AddItem(u"name", ref);
    TRVMemoryStream m;
    ref->SaveRVF(&m, fn->Document(), 0, 0, "", false);
    std::vector<std::string> lines = NotesLines(NotesBytes(m));
    const Integer count = 5 + ref->GetRVFExtraPropertyCount();
    ASSERT_EQ(static_cast<Integer>(lines.size()), count + 1);
    const std::string prefix = "-205 " + std::to_string(count) + " ";
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
    EXPECT_EQ(lines[5], "name");
}

TEST_F(Fixture, LookupWalksTheSequenceList) {
    root.AddNLW(u"a", 0, 0);
    TRVEndnoteItemInfo* e1 = AddNote<TRVEndnoteItemInfo>(root, u"e1");
    TRVFootnoteItemInfo* f1 = AddNote<TRVFootnoteItemInfo>(root, u"f1");
    TRVEndnoteItemInfo* e2 = AddNote<TRVEndnoteItemInfo>(root, u"e2");
    TRVEndnoteItemInfo* e3 = AddNote<TRVEndnoteItemInfo>(root, u"e3");
    // Hiding the middle endnote separates the two modes of the search: with false it is passed
    // over and e3 comes after e1, with true e2 itself is found.
    e2->Hidden = true;
    EXPECT_EQ(RVGetFirstFootnote(&root, false), f1);
    EXPECT_EQ(RVGetNextFootnote(&root, f1, false), nullptr);
    EXPECT_EQ(RVGetFirstEndnote(&root, false), e1);
    EXPECT_EQ(RVGetNextEndnote(&root, e1, false), e3);
    EXPECT_EQ(RVGetNextEndnote(&root, e1, true), e2);
    // With the common base class every kind of note matches, so the next entry in the list is the
    // footnote.
    EXPECT_EQ(RVGetNextNote(&root, e1, RVIsNoteOfClass<TCustomRVNoteItemInfo>, true), f1);
    TRVTestRootData empty(style.get());
    EXPECT_EQ(RVGetFirstEndnote(&empty, true), nullptr);
    // A note that is not in the list has no next one.
    TRVEndnoteItemInfo stray(&root);
    EXPECT_EQ(RVGetNextEndnote(&root, &stray, true), nullptr);
}

// ---------------------------------------------------------------- HTML and plain text

TEST_F(Fixture, HtmlLinksToTheNoteText) {
    root.AddNLW(u"a", 0, 0);
    TRVFootnoteItemInfo* f1 = AddNote<TRVFootnoteItemInfo>(root, u"x");
    TRVFootnoteItemInfo* f2 = AddNote<TRVFootnoteItemInfo>(root, u"y");
    TRVEndnoteItemInfo* e1 = AddNote<TRVEndnoteItemInfo>(root, u"z");
    TRVHTMLSavingData sd;
    sd.HTMLSavingType = rvhtmlstSimplified;
    TRVMemoryStream m;
    f2->SaveToHTML(&m, &root, 2, u"", &sd);
    e1->SaveToHTML(&m, &root, 3, u"", &sd);
    // The anchor and the visible text count differently. Anchors use the zero-based place in the
    // list that both kinds share: 0 and 1 for the footnotes, 2 for the endnote. The link text is
    // the number within the kind, 2 and i.
    EXPECT_EQ(NotesBytes(m), "<a href=\"#_footnote1\">2</a><a href=\"#_endnote2\">i</a>");
    EXPECT_EQ(f1->GetHTMLAnchorName(), "_footnote0");
}

TEST_F(Fixture, PlainTextOfNotes) {
    root.AddNLW(u"main", 0, 0);
    TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(root, u"foot");
    fn->Document()->AddNLW(u"second", 0, 0);
    AddNote<TRVEndnoteItemInfo>(root, u"end text");
    TRVMemoryStream m;
    ASSERT_TRUE(root.SaveTextToStreamW(u"", &m, 9, false, false, false, true, true));
    // The footnote stands in place in brackets, with its two paragraphs on two lines. The endnote
    // leaves its number there and its text follows a line of dashes. The three leading bytes are
    // the byte order mark in UTF-8.
    EXPECT_EQ(NotesUtf16(m), "\xEF\xBB\xBFmain [foot\r\nsecond][i]\r\n---\r\nend text");
    TRVMemoryStream t;
    // Differs from the save above in the second and fourth flags. Together they remove the notes,
    // the space before them and the byte order mark.
    ASSERT_TRUE(root.SaveTextToStreamW(u"", &t, 9, false, true, false, false, true));
    EXPECT_EQ(NotesUtf16(t), "main");
}

TEST_F(Fixture, InsertedNotesFollowTheStyleMapping) {
    // The source's text style 1 is one the target does not have: merged, it gets a new index,
    // and the note's text (read by the nested reader) follows the same mapping as the main text.
    auto srcStyle = MakeStyle(3, 2);
    // A size that sets this style apart, so that the merge cannot match it to a style the target
    // already has.
    srcStyle->TextStyles()->GetItem(1)->SetSize(31);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        TRVTestRootData src(srcStyle.get());
        if (binary) src.Props.RVFOptions.Include(rvfoSaveBinary);
        src.AddNLW(u"styled", 1, 0);
        TRVFootnoteItemInfo* fn = AddNote<TRVFootnoteItemInfo>(src, nullptr);
        fn->Document()->AddNLW(u"note", 1, 0);
        TRVMemoryStream saved;
        ASSERT_TRUE(src.SaveRVFToStream(&saved, false, 0, nullptr, nullptr, true));
        // A new target style sheet for each form; a style merged in the first pass would otherwise
        // be found again in the second.
        auto dstStyle = MakeStyle(3, 2);
        TRVTestRootData dst(dstStyle.get());
        dst.AddNLW(u"x", 0, 0);
        // The save left the position behind the data, and the insertion reads from the current
        // position.
        saved.SetPosition(0);
        // Inserts after "x". The argument is a variable because the function takes it by
        // reference.
        Integer index = 1;
        TRVColor color = 0;
        ASSERT_TRUE(dst.InsertRVFFromStream(&saved, index, color, nullptr, nullptr, false));
        ASSERT_EQ(dst.ItemCount(), 3);
        const Integer mapped = dst.GetItem(1)->StyleNo;
        // The target starts with the indexes 0 to 2, so a style that was added has at least 3.
        EXPECT_GE(mapped, 3);
        EXPECT_FLOAT_EQ(dstStyle->TextStyles()->GetItem(mapped)->Size(), 31);
        auto* note = dynamic_cast<TRVFootnoteItemInfo*>(dst.GetItem(2));
        ASSERT_NE(note, nullptr);
        ASSERT_EQ(note->Document()->ItemCount(), 1);
        // The nested reader must use the mapping of the outer one. With the index left at 1, the
        // note would show the target's own style 1.
        EXPECT_EQ(note->Document()->GetItem(0)->StyleNo, mapped);
        EXPECT_EQ(note->Document()->MainRVData, &dst);
        EXPECT_EQ(dst.Props.RVFReadData, nullptr) << "the shared mappings are released";
    }
}

namespace {
// An item whose record cannot be written.
class TFailingItem : public TCustomRVItemInfo {
public:
    explicit TFailingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -399; }
    RV_ITEM_CLASS(TFailingItem)
    void SaveRVF(rtl::TStream*, TCustomRVData*, Integer, Integer, const TRVRawByteString&, bool) override {
        // An exception is how a failed write shows itself here; the save is expected to turn it
        // into a false result instead of letting it out.
        throw rtl::EWriteError("Stream write error");
    }
};
}  // namespace

TEST_F(Fixture, ANoteThatCannotBeSavedFailsTheSave) {
    root.AddNLW(u"a", 0, 0);
    TRVEndnoteItemInfo* en = AddNote<TRVEndnoteItemInfo>(root, u"x");
    // Put inside the note and not into root, so the error has to come up through the writer of the
    // nested document, in the text form as well as in the binary one.
    en->Document()->AddItem(u"", new TFailingItem(en->Document()));
    for (bool binary : {false, true}) {
        if (binary) root.Props.RVFOptions.Include(rvfoSaveBinary);
        TRVMemoryStream m;
        EXPECT_FALSE(root.SaveRVFToStream(&m, false, 0, nullptr, nullptr, false)) << binary;
    }
}

TEST_F(Fixture, MovingToTheUndoListTakesTheDocumentAlong) {
    root.AddNLW(u"a", 0, 0);
    TRVFootnoteItemInfo* f1 = AddNote<TRVFootnoteItemInfo>(root, u"one");
    TRVFootnoteItemInfo* inner = AddNote<TRVFootnoteItemInfo>(*f1->Document(), u"inner");
    TRVFootnoteItemInfo* f2 = AddNote<TRVFootnoteItemInfo>(root, u"two");
    ASSERT_EQ(RVGetFirstFootnote(&root, true), f1);
    ASSERT_EQ(RVGetFirstFootnote(f1->Document(), true), inner);
    // The note is not taken out of root here; the call itself withdraws it from the sequence list,
    // and the notes in its document withdraw from theirs.
    f1->MovingToUndoList(1, &root, nullptr);
    EXPECT_EQ(RVGetFirstFootnote(&root, true), f2);
    EXPECT_EQ(RVGetFirstFootnote(f1->Document(), true), nullptr);
    f1->MovingFromUndoList(1, &root);
    // Comes back in front of f2, by its place in the document and not at the end of the list, so
    // f2 is number 2 again.
    EXPECT_EQ(RVGetFirstFootnote(&root, true), f1);
    EXPECT_EQ(RVGetFirstFootnote(f1->Document(), true), inner);
    EXPECT_EQ(f1->Document()->MainRVData, &root);
    EXPECT_EQ(f2->Text(), u"2");
}
