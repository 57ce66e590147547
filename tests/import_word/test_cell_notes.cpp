// Footnotes and endnotes whose references stand in table cells, in files written by LibreOffice
// (tests/data/docx/real/source_cellnotes.fodt, converted with soffice --headless --convert-to docx
// and rtf) and pandoc (tests/data/docx/real/source_cellnotes.md, a grid table with a nested grid
// table): each note is read with its text into the cell where its reference stands, also in a
// nested table and several in one cell, and a note after the table stays after it; the notes are
// numbered in document order, through the cells. Saved again as DOCX and RTF by our writers and
// read back, the notes stay in their cells.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSavingData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTF.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVRTFSave.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

using rvtest::TRVTestRootData;

std::string ReadCellNotesFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void CellNotesDumpInto(TCustomRVData* Data, const std::string& Indent, std::string& Out);

// A note's document on one line: its paragraphs joined by " | ".
std::string CellNotesFlat(TCustomRVData* Data) {
    std::string nested;
    CellNotesDumpInto(Data, "", nested);
    std::string flat;
    for (char c : nested) flat += c == '\n' ? std::string(" | ") : std::string(1, c);
    if (flat.size() >= 3) flat.resize(flat.size() - 3);
    return flat;
}

// The text of a document, one line per paragraph: notes inline as "[fn N: ...]" or "[en N: ...]"
// with the number they show and their text (the number label inside a note as "^N"), tables as
// "table RxC" followed by each cell ("cell R,C") and its content, indented.
void CellNotesDumpInto(TCustomRVData* Data, const std::string& Indent, std::string& Out) {
    std::string line;
    bool open = false;
    auto flush = [&] {
        if (open) Out += Indent + line + "\n";
        line.clear();
        open = false;
    };
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (!item->SameAsPrev()) flush();
        open = true;
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            line = "table " + std::to_string(table->RowCount()) + "x" + std::to_string(table->ColCount());
            flush();
            for (Integer r = 0; r < table->RowCount(); ++r)
                for (Integer c = 0; c < table->ColCount(); ++c) {
                    TRVTableCellData* cell = table->Rows()->Get(r)->Get(c);
                    if (!cell) continue;
                    Out += Indent + "  cell " + std::to_string(r) + "," + std::to_string(c) + "\n";
                    CellNotesDumpInto(cell->GetRVData(), Indent + "    ", Out);
                }
            continue;
        }
        if (item->StyleNo >= 0) {
            line += rtl::ToUTF8(Data->GetItemTextW(i));
        } else if (item->StyleNo == rvsNoteReference) {
            line += "^" + rtl::ToUTF8(static_cast<TRVLabelItemInfo*>(item)->Text());
        } else if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            line += std::string(item->StyleNo == rvsEndnote ? "[en " : "[fn ") + rtl::ToUTF8(note->Text()) + ": " +
                    CellNotesFlat(note->Document()) + "]";
        } else {
            line += "<" + std::to_string(item->StyleNo) + ">";
        }
    }
    flush();
}

std::string CellNotesDump(TCustomRVData* Data) {
    std::string out;
    CellNotesDumpInto(Data, "", out);
    return out;
}

struct CellNotesCase {
    const char* File;      // under tests/data
    const char* Expected;  // CellNotesDump of the document read
};

// Footnotes are numbered in document order through the cells, the nested table and the text
// after the table; the endnote in LibreOffice's nested table has its own numbering. Inside a note
// its number shows as "^N" (pandoc writes a space after it).
const char* const kLibreOfficeCellNotes =
    "Before the table.\n"
    "table 2x2\n"
    "  cell 0,0\n"
    "    Price[fn 1: ^1Tax included.]\n"
    "  cell 0,1\n"
    "    Two[fn 2: ^2First of two.] notes[fn 3: ^3Second of two.] here.\n"
    "  cell 1,0\n"
    "    Plain cell.\n"
    "  cell 1,1\n"
    "    table 1x2\n"
    "      cell 0,0\n"
    "        Inner[fn 4: ^4Nested note.]\n"
    "      cell 0,1\n"
    "        Last[en i: ^iEnd of the cell.]\n"
    "    Below inner.\n"
    "After the table[fn 5: ^5Note after the table.].\n";

const char* const kPandocCellNotes =
    "Before the table.\n"
    "table 2x2\n"
    "  cell 0,0\n"
    "    Price[fn 1: ^1 Tax included.]\n"
    "  cell 0,1\n"
    "    Two[fn 2: ^2 First of two.] notes[fn 3: ^3 Second of two.] here.\n"
    "  cell 1,0\n"
    "    Plain cell.\n"
    "  cell 1,1\n"
    "    table 1x2\n"
    "      cell 0,0\n"
    "        Inner[fn 4: ^4 Nested note.]\n"
    "      cell 0,1\n"
    "        Last\n"
    "    Below inner.\n"
    "After the table[fn 5: ^5 Note after the table.].\n";

const CellNotesCase kCellNotesCases[] = {
    {"docx/real/libreoffice_cellnotes.docx", kLibreOfficeCellNotes},
    {"rtf/notes/libreoffice_cellnotes.rtf", kLibreOfficeCellNotes},
    {"docx/real/pandoc_cellnotes.docx", kPandocCellNotes},
};

bool IsRtfName(const std::string& File) { return File.ends_with(".rtf"); }

class CellNotes : public ::testing::TestWithParam<CellNotesCase> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override { Doc = NewDoc(Style, Props); }
    static std::unique_ptr<TRVTestRootData> NewDoc(std::unique_ptr<TRVStyle>& S, std::unique_ptr<TRVRTFReaderProperties>& P) {
        S = std::make_unique<TRVStyle>();
        S->TextStyles()->Clear();
        S->TextStyles()->Add();
        S->ParaStyles()->Clear();
        S->ParaStyles()->Add();
        auto d = std::make_unique<TRVTestRootData>(S.get());
        P = std::make_unique<TRVRTFReaderProperties>(d.get());
        d->RTFProperties = P.get();
        return d;
    }
    static bool Read(TRVTestRootData& D, const std::string& Bytes, bool Rtf) {
        rtl::TBytesStream s(Bytes);
        return Rtf ? D.LoadRTFFromStream(&s) : D.LoadDocXFromStream(&s);
    }
    // The document saved by our DOCX or RTF writer and read back into a new document.
    std::string WrittenAndReadBack(bool Rtf) {
        TRVMemoryStream m;
        if (Rtf) {
            TRVRTFSavingData sd;
            EXPECT_TRUE(Doc->SaveRTFToStream(&m, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        } else {
            TCustomRVData* none[6] = {};
            EXPECT_TRUE(RVSaveDocXPackage(Doc.get(), &m, false, 0xFFFFFFFFu, nullptr, none));
        }
        const std::string bytes(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
        std::unique_ptr<TRVStyle> style;
        std::unique_ptr<TRVRTFReaderProperties> props;
        std::unique_ptr<TRVTestRootData> back = NewDoc(style, props);
        EXPECT_TRUE(Read(*back, bytes, Rtf)) << (Rtf ? "RTF" : "DOCX");
        std::string dump = CellNotesDump(back.get());
        back.reset();
        return dump;
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVRTFReaderProperties> Props;
    std::unique_ptr<TRVTestRootData> Doc;
};

TEST_P(CellNotes, NotesAreReadIntoTheirCellsAndNumbered) {
    const CellNotesCase& c = GetParam();
    const std::string bytes = ReadCellNotesFixture(c.File);
    ASSERT_FALSE(bytes.empty()) << c.File;
    ASSERT_TRUE(Read(*Doc, bytes, IsRtfName(c.File))) << c.File;
    EXPECT_EQ(CellNotesDump(Doc.get()), c.Expected) << c.File;
}

// The program opens a file into its editor, which numbers the notes when it lays them out.
TEST_P(CellNotes, TheEditorOpensThemNumbered) {
    const CellNotesCase& c = GetParam();
    TRVStyle style;
    TRodoVudaEdit edit;
    edit.SetStyle(&style);
    rtl::TBytesStream s(ReadCellNotesFixture(c.File));
    ASSERT_TRUE(IsRtfName(c.File) ? edit.LoadRTFFromStream(&s) : edit.LoadDocXFromStream(&s)) << c.File;
    edit.Format();
    EXPECT_EQ(CellNotesDump(edit.RVData.get()), c.Expected) << c.File;
}

TEST_P(CellNotes, NotesStayInTheirCellsWhenSavedAndReadAgain) {
    const CellNotesCase& c = GetParam();
    ASSERT_TRUE(Read(*Doc, ReadCellNotesFixture(c.File), IsRtfName(c.File))) << c.File;
    EXPECT_EQ(WrittenAndReadBack(false), c.Expected) << c.File << " through DOCX";
    EXPECT_EQ(WrittenAndReadBack(true), c.Expected) << c.File << " through RTF";
}

INSTANTIATE_TEST_SUITE_P(Files, CellNotes, ::testing::ValuesIn(kCellNotesCases),
                         [](const ::testing::TestParamInfo<CellNotesCase>& I) {
                             std::string name;
                             for (const char* p = I.param.File; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace

namespace {

// Short RTF as other writers shape it: a note as the first thing in a table; in a row that never
// ends (the row's content stays in the text, the note numbered with its number inside); with a
// custom mark and no \chftn (the mark is the note's format; the note still counts); in a table
// nested with \itap and \nestcell.
struct CellNotesRtfCase {
    const char* Name;
    const char* Rtf;       // the body, between the header and the closing brace
    const char* Expected;  // CellNotesDump of the document read
};

const CellNotesRtfCase kCellNotesRtfCases[] = {
    {"FirstInTable",
     "\\trowd\\cellx2000\\cellx4000\\pard\\intbl{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Tax.}\\cell"
     "\\pard\\intbl B\\cell\\row\\pard After{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Later.}\\par",
     "table 1x2\n  cell 0,0\n    [fn 1: ^1 Tax.]\n  cell 0,1\n    B\nAfter[fn 2: ^2 Later.]\n"},
    {"RowNeverEnds",
     "\\trowd\\cellx2000\\pard\\intbl A{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Open.}\\cell"
     "\\pard After{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Later.}\\par",
     "A[fn 1: ^1 Open.]\nAfter[fn 2: ^2 Later.]\n"},
    {"CustomMark",
     "\\trowd\\cellx2000\\pard\\intbl see*{\\*\\footnote\\pard\\plain * Custom.}\\cell\\row"
     "\\pard After{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Later.}\\par",
     "table 1x1\n  cell 0,0\n    see[fn *: * Custom.]\nAfter[fn 2: ^2 Later.]\n"},
    {"NestedWithItap",
     "\\trowd\\cellx4000\\pard\\intbl Outer\\par"
     "\\pard\\intbl\\itap2 In{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Deep.}\\nestcell"
     "{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}\\pard\\intbl Tail\\cell\\row"
     "\\pard After{\\super\\chftn}{\\*\\footnote\\pard\\plain{\\super\\chftn} Later.}\\par",
     "table 1x1\n  cell 0,0\n    Outer\n    table 1x1\n      cell 0,0\n        In[fn 1: ^1 Deep.]\n    Tail\n"
     "After[fn 2: ^2 Later.]\n"},
};

class CellNotesRtf : public ::testing::TestWithParam<CellNotesRtfCase> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(CellNotesRtf, NotesAreReadIntoTheirCellsAndNumbered) {
    const CellNotesRtfCase& c = GetParam();
    TRVStyle style;
    TRVTestRootData doc(&style);
    TRVRTFReaderProperties props(&doc);
    doc.RTFProperties = &props;
    rtl::TBytesStream s(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}") + c.Rtf + "}");
    ASSERT_TRUE(doc.LoadRTFFromStream(&s));
    EXPECT_EQ(CellNotesDump(&doc), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CellNotesRtf, ::testing::ValuesIn(kCellNotesRtfCases),
                         [](const ::testing::TestParamInfo<CellNotesRtfCase>& I) { return std::string(I.param.Name); });

}  // namespace

namespace {

// The list markers of a document and its cells in document order, with the numbers they show:
// "Cell one" after "1.", and so on.
void CellListsInto(TCustomRVData* Data, std::string& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            for (Integer r = 0; r < table->RowCount(); ++r)
                for (Integer c = 0; c < table->ColCount(); ++c)
                    if (TRVTableCellData* cell = table->Cells(r, c)) CellListsInto(cell->GetRVData(), Out);
        } else if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            Out += "[" + rtl::ToUTF8(marker->DisplayString) + "]";
        } else if (item->StyleNo >= 0 && i > 0 && Data->GetItem(i - 1)->StyleNo == rvsListMarker) {
            Out += rtl::ToUTF8(Data->GetItemTextW(i)) + " ";
        }
    }
}

class CellLists : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// A numbered list in a table cell and one after the table, opened in the editor as the program
// opens files: both lists show their numbers (the markers of the cells join the document's
// list when the table is placed; before, neither list showed any).
TEST_P(CellLists, ListsInAndAfterATableShowTheirNumbers) {
    TRVStyle style;
    TRodoVudaEdit edit;
    edit.SetStyle(&style);
    rtl::TBytesStream s(ReadCellNotesFixture(GetParam()));
    ASSERT_TRUE(IsRtfName(GetParam()) ? edit.LoadRTFFromStream(&s) : edit.LoadDocXFromStream(&s));
    edit.Format();
    std::string got;
    CellListsInto(edit.RVData.get(), got);
    EXPECT_EQ(got, "[1.]Cell one [2.]Cell two [1.]After one [2.]After two ");
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, CellLists,
    ::testing::Values("rtf/notes/libreoffice_celllists.rtf", "docx/real/libreoffice_celllists.docx"),
    [](const ::testing::TestParamInfo<const char*>& I) {
        return std::string(I.param).ends_with(".rtf") ? std::string("RTF") : std::string("DocX");
    });

}  // namespace
