// The RTF writer and table cells:
// - selected cells (a selection inside a table, as a copy takes it) are written as a table of
//   their own: the rectangle of the selection, merged cells whole, unselected cells in it empty;
//   the document's table is left as it was;
// - notes, side notes and text boxes in cells (outer and nested) keep their text: their
//   paragraphs are in no table (a table word there makes LibreOffice show an empty note); our
//   reader reads every note back in its cell, and so it does after a round trip through
//   LibreOffice (our RTF converted by it to DOCX; skipped without soffice).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "document/fmxRVNote.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVSidenote.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestOutside.h"
#include "tables/TablesTestUtil.h"

namespace fs = std::filesystem;

namespace {

std::string U8Cells(const TRVUnicodeString& S) { return rtl::ToUTF8(S); }

std::string TableDump(TRVTableItemInfo* T);

// A document's text: "|" between paragraphs, a table in brackets, a note's text in braces after
// its mark.
std::string TextWithNotes(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (i > 0 && D->IsParaStart(i)) r += "|";
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item))
            r += "[" + TableDump(t) + "]";
        else if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item))
            r += "{" + TextWithNotes(n->Document()) + "}";
        else if (D->GetItemStyle(i) >= 0)
            r += U8Cells(D->GetItemTextW(i));
    }
    return r;
}

// Rows " / ", cells " ; " apart; an empty cell "_", a merged cell with its spans ("(2x1)": columns
// by rows).
std::string TableDump(TRVTableItemInfo* T) {
    std::string r;
    for (Integer row = 0; row < T->RowCount(); ++row) {
        if (row > 0) r += " / ";
        bool first = true;
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = T->Cells(row, c);
            if (!cell) continue;
            if (!first) r += " ; ";
            first = false;
            const std::string text = TextWithNotes(cell->GetRVData());
            r += text.empty() ? "_" : text;
            if (cell->ColSpan() > 1 || cell->RowSpan() > 1)
                r += "(" + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan()) + ")";
        }
    }
    return r;
}

class RTFWriteCells : public rvtest::TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        // The item kinds the documents hold and their RVF and RTF readers make, as the start-up
        // registers them; each registered here only when nothing else did.
        if (!std::unique_ptr<TCustomRVItemInfo>(RVCreateItem(rvsFootnote, nullptr))) {
            fmxRVNoteInitialization();
            FOwnNotes = true;
        }
        if (!std::unique_ptr<TCustomRVItemInfo>(RVCreateItem(rvsSidenote, nullptr))) {
            fmxRVSidenoteInitialization();
            FOwnSidenotes = true;
        }
        TRVItemFactory* f = RVGetItemFactory();
        if (f->TableStyleNo != rvsTable || !f->TableItemClass) {
            fmxRVTableInitialization();
            FOwnTables = true;
        }
    }
    void TearDown() override {
        Doc.Clear();
        if (FOwnTables) fmxRVTableFinalization();
        if (FOwnSidenotes) fmxRVSidenoteFinalization();
        if (FOwnNotes) fmxRVNoteFinalization();
        TablesTest::TearDown();
    }

    static void SetCell(TRVTableItemInfo* T, Integer Row, Integer Col, const TRVUnicodeString& Text) {
        TRVTableCellData* cell = T->Cells(Row, Col);
        cell->Clear();
        cell->AddNLW(Text, 0, 0);
    }
    // A note of class N with Text at the end of the paragraph of Data.
    template <class N>
    static void AddNote(TCustomRVData* Data, const TRVUnicodeString& Text) {
        auto* note = new N(Data);
        note->Document()->AddNLW(Text, 0, 0, TRVTag(), false);
        note->ParaNo = -1;
        Data->AddItem(u"", note);
    }

    std::string SaveRTF(bool SelectionOnly) {
        TRVMemoryStream m;
        TRVRTFSavingData sd;
        EXPECT_TRUE(Doc.SaveRTFToStream(&m, SelectionOnly, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
    }

    // The RTF read back by our reader, as TextWithNotes shows it; "(not read)" when it fails.
    static std::string ReadBack(const std::string& Rtf) {
        TRVStyle style;
        rvtest::TRVTestRootData back(&style);
        TRVRTFReaderProperties props(&back);
        back.RTFProperties = &props;
        rtl::TBytesStream in(Rtf);
        if (!back.LoadRTFFromStream(&in)) return "(not read)";
        return TextWithNotes(&back);
    }

    bool FOwnNotes = false, FOwnSidenotes = false, FOwnTables = false;
};

}  // namespace

// ---------------------------------------------------------------- selected cells

TEST_F(RTFWriteCells, SelectedCellsAreWrittenAsATableOfTheirOwn) {
    Doc.AddNLW(u"Before the table.", 0, 0);
    TRVTableItemInfo* t = AddTable(3, 3);
    for (Integer r = 0; r < 3; ++r)
        for (Integer c = 0; c < 3; ++c)
            SetCell(t, r, c, u"c" + rtl::UTF8DecodeLenient(std::to_string(r) + std::to_string(c)));
    t->MergeCells(0, 1, 1, 2, true, false);  // (0,1) spans rows 0 and 1 and takes the text of (1,1)
    Doc.AddNLW(u"After the table.", 0, 0);
    const std::string whole = TableDump(t);
    struct TCase {
        const char* Name;
        Integer Row, Col, RowOffs, ColOffs;
        std::string Want;
    };
    const TCase cases[] = {
        {"two cells of the last row", 2, 0, 0, 1, "c20 ; c21"},
        {"the last column, selected upwards", 2, 2, -2, 0, "c02 / c12 / c22"},
        // The merged cell reaches above the selected row: the rectangle takes its rows, and the
        // cells in it that are not selected come empty.
        {"a row crossed by a merged cell", 1, 0, 0, 2, "_ ; c01|c11(1x2) ; _ / c10 ; c12"},
        {"all of it", 0, 0, 2, 2, "c00 ; c01|c11(1x2) ; c02 / c10 ; c12 / c20 ; c21 ; c22"},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        t->FSelStartRow = k.Row;
        t->FSelStartCol = k.Col;
        t->FSelRowOffs = k.RowOffs;
        t->FSelColOffs = k.ColOffs;
        t->State().Include(rvtsSelExists);
        Doc.SetPartialSelectedItem(t);
        const std::string rtf = SaveRTF(true);
        ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
        EXPECT_EQ(rtf.find("the table."), std::string::npos) << "only the cells are written\n" << rtf;
        EXPECT_EQ(ReadBack(rtf), "[" + k.Want + "]") << rtf;
        // The document's own table is as it was.
        EXPECT_EQ(TableDump(t), whole);
        EXPECT_GRID_OK(t);
    }
    // A note in a copied cell goes with it.
    AddNote<TRVFootnoteItemInfo>(t->Cells(2, 0)->GetRVData(), u"Note of c20");
    AddNote<TRVFootnoteItemInfo>(&Doc, u"Note of the body");
    t->FSelStartRow = 2;
    t->FSelStartCol = 0;
    t->FSelRowOffs = 0;
    t->FSelColOffs = 1;
    t->State().Include(rvtsSelExists);
    Doc.SetPartialSelectedItem(t);
    const std::string rtf = SaveRTF(true);
    EXPECT_EQ(ReadBack(rtf), "[c20{Note of c20} ; c21]") << rtf;
    // A document that is not selected inside a table still writes its selection as before.
    t->State().Exclude(rvtsSelExists);
    Doc.SetPartialSelectedItem(nullptr);
    EXPECT_EQ(ReadBack(SaveRTF(false)), "Before the table.|[" + TableDump(t) + "]|After the table.{Note of the body}");
}

// ---------------------------------------------------------------- notes in cells

namespace {

// The text of every note group ("{\footnote ...}" and the text of a shape, "{\shptxt ...}") of
// Rtf: the groups' contents up to their closing brace.
std::vector<std::string> NoteGroups(const std::string& Rtf) {
    std::vector<std::string> r;
    for (const char* head : {"{\\footnote", "{\\shptxt"}) {
        for (size_t at = Rtf.find(head); at != std::string::npos; at = Rtf.find(head, at + 1)) {
            int depth = 0;
            size_t end = at;
            for (; end < Rtf.size(); ++end) {
                if (Rtf[end] == '\\') {
                    ++end;
                    continue;
                }
                if (Rtf[end] == '{') ++depth;
                if (Rtf[end] == '}' && --depth == 0) break;
            }
            r.push_back(Rtf.substr(at, end - at + 1));
        }
    }
    return r;
}

}  // namespace

class RTFWriteNotesInCells : public RTFWriteCells {
protected:
    // "Body." and a 2 x 2 table: a footnote in cell (0,0), an endnote in (0,1), with Boxes a side
    // note and a text box in (1,1), and in (1,0) a 1 x 2 table with a footnote in its first cell;
    // "End."
    void Build(bool Boxes = true) {
        Doc.AddNLW(u"Body.", 0, 0);
        TRVTableItemInfo* t = AddTable(2, 2);
        SetCell(t, 0, 0, u"Outer one");
        AddNote<TRVFootnoteItemInfo>(t->Cells(0, 0)->GetRVData(), u"Footnote of the outer cell");
        SetCell(t, 0, 1, u"Outer two");
        AddNote<TRVEndnoteItemInfo>(t->Cells(0, 1)->GetRVData(), u"Endnote of the outer cell");
        SetCell(t, 1, 1, u"Outer four");
        if (Boxes) {
            AddNote<TRVSidenoteItemInfo>(t->Cells(1, 1)->GetRVData(), u"Side note of the cell");
            AddNote<TRVTextBoxItemInfo>(t->Cells(1, 1)->GetRVData(), u"Text box of the cell");
        }
        TRVTableCellData* host = t->Cells(1, 0);
        host->Clear();
        host->AddNLW(u"Outer three", 0, 0);
        auto* inner = new TRVTableItemInfo(1, 2, host->GetRVData());
        inner->Cells(0, 0)->Clear();
        inner->Cells(0, 0)->AddNLW(u"Inner one", 0, 0);
        AddNote<TRVFootnoteItemInfo>(inner->Cells(0, 0)->GetRVData(), u"Footnote of the inner cell");
        inner->Cells(0, 1)->Clear();
        inner->Cells(0, 1)->AddNLW(u"Inner two", 0, 0);
        host->GetRVData()->AddItem(u"", inner);
        Doc.AddNLW(u"End.", 0, 0);
    }
};

const char* const kNoteTexts[] = {"Footnote of the outer cell", "Endnote of the outer cell", "Side note of the cell",
    "Text box of the cell", "Footnote of the inner cell"};

TEST_F(RTFWriteNotesInCells, TheirParagraphsAreInNoTable) {
    Build();
    const std::string rtf = SaveRTF(false);
    const std::vector<std::string> groups = NoteGroups(rtf);
    ASSERT_EQ(groups.size(), std::size(kNoteTexts)) << rtf;
    // A note's own paragraphs say that they are in no table ("\itap0"), wherever its mark is.
    const std::regex tableWord(R"(\\intbl|\\itap[1-9])");
    for (const std::string& g : groups) {
        EXPECT_FALSE(std::regex_search(g, tableWord)) << g;
        EXPECT_NE(g.find("\\itap0"), std::string::npos) << g;
    }
}

// (Our RTF reader takes no shapes: the boxes are left out here.)
TEST_F(RTFWriteNotesInCells, OurReaderReadsThemBackInTheirCells) {
    Build(false);
    const std::string want = TextWithNotes(&Doc);
    ASSERT_EQ(want,
        "Body.|[Outer one{Footnote of the outer cell} ; Outer two{Endnote of the outer cell} / Outer three|[Inner "
        "one{Footnote of the inner cell} ; Inner two] ; Outer four]|End.");
    const std::string rtf = SaveRTF(false);
    EXPECT_EQ(ReadBack(rtf), want) << rtf;
}

// A round trip through LibreOffice: our RTF converted by it to DOCX, which our reader reads.
TEST_F(RTFWriteNotesInCells, LibreOfficeReadsTheirText) {
    if (!rvtest::RequireProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    Build();
    const std::string want = TextWithNotes(&Doc);
    char tmpl[] = "/tmp/rtfcellnotesXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir(tmpl);
    std::ofstream(dir / "notes.rtf", std::ios::binary) << SaveRTF(false);
    int status = -1;
    rvtest::CommandOutput("cd '" + dir.string() + "' && timeout 180 soffice -env:UserInstallation=file://" +
                              (dir / "profile").string() + " --headless --convert-to docx notes.rtf",
        false, &status);
    TRVStyle style;
    rvtest::TRVTestRootData back(&style);
    TRVRTFReaderProperties props(&back);
    back.RTFProperties = &props;
    const bool read = back.LoadDocX(rtl::UTF8DecodeLenient((dir / "notes.docx").string()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(read) << "LibreOffice's DOCX is not read (soffice's status " << status << ")";
    // LibreOffice ends a cell that ends with a table with an empty paragraph.
    const std::string got = std::regex_replace(TextWithNotes(&back), std::regex(R"(\]\|( ;| /|\]))"), "]$1");
    EXPECT_EQ(got, want);
}
