// Documents written as DOCX by our writer and read back by our DOCX reader through the import
// builder: both documents are dumped in a form that does not depend on style numbers (paragraph
// alignment and indents in twips, runs with their font, size, styles, colour, hidden flag and
// link target, list membership, pictures by size, tables with their spans and cells, notes with
// their text) and must give the same dump. The writer puts a page break before a paragraph into a
// paragraph of its own, which a reader takes as an empty paragraph on the old page: an empty
// paragraph with a page break is joined to the paragraph after it before the dumps are compared.
// A case that shows something the reader does not read yet is marked with the reason and skipped
// while the dumps differ.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVGrHandler.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

// Collects paragraphs and runs; neighbouring runs with the same properties are joined, so the
// way a reader splits text does not matter.
class TDocxRtDumper {
public:
    // The dump of one document, cell or note gets its own dumper; AIndent goes before each
    // paragraph head, so nested content stays recognisable by its column.
    explicit TDocxRtDumper(std::string AIndent) : Indent(std::move(AIndent)) {}
    // Ends the open paragraph first and leaves the new one without a line end. Runs, objects and
    // line marks are appended to the same line until Close writes the newline.
    void Para(const std::string& Head) {
        Close();
        Out += Indent + Head;
        Open = true;
    }
    // Clearing Last keeps the run after a line break in brackets of its own even if its properties
    // equal those of the run before it.
    void Line() {
        Out += " /";
        Last.clear();
    }
    // Writes " [text|props]". Empty text adds nothing, so an empty paragraph is a bare head, which
    // DocxRtJoinBreakParas recognises by the missing " [".
    void Run(const std::string& Text, const std::string& Props) {
        if (Text.empty()) return;
        // Text that goes on with the same properties is put into the bracket already written: "
        // [ab|Arial,10]" followed by "cd" loses its "]", takes "cd" before the last bar and gets
        // the "]" back, giving " [abcd|Arial,10]". The last bar is the separator as long as Props
        // holds no bar itself.
        if (Props == Last && !Out.empty() && Out.back() == ']') {
            Out.pop_back();
            Out.insert(Out.rfind('|'), Text);
            Out += ']';
            return;
        }
        Out += " [" + Text + "|" + Props + "]";
        Last = Props;
    }
    // The object's text may end with "]" like a run does, so Last is cleared to keep the next run
    // from being joined into it.
    void Object(const std::string& S) {
        Out += " " + S;
        Last.clear();
    }
    // Lines of their own (a table), after the open paragraph.
    void Block(const std::string& Lines) {
        // Without this the first table line would continue the paragraph line. Lines has to bring
        // its own line ends.
        Close();
        Out += Lines;
    }
    // Can be called repeatedly: the newline is written once per opened paragraph, and a dumper
    // with nothing open adds none.
    void Close() {
        if (Open) Out += "\n";
        Open = false;
        Last.clear();
    }
    std::string Text() {
        Close();
        return Out;
    }

private:
    // Last holds the properties of the run that Out ends with, and is empty when Out ends with
    // something that a run must not be joined to.
    std::string Indent, Out, Last;
    bool Open = false;
};

// The mask drops the top byte, so colours that differ in it alone dump alike: 0xFFFF0000 gives
// "FF0000".
std::string DocxRtHex(TRVColor C) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(C & 0xFFFFFF));
    return buf;
}

// Declared ahead because tables and documents dump each other recursively: a cell holds a
// document, which may hold tables.
std::string DocxRtDump(TCustomRVData* D, const std::string& Indent = "");

// The cell lines are indented by two blanks and their content by four, so a nested table moves
// further right with its depth.
std::string DocxRtTable(TRVTableItemInfo* T, const std::string& Indent) {
    std::string r = Indent + "table " + std::to_string(T->RowCount()) + "x" + std::to_string(T->ColCount()) + "\n";
    for (Integer row = 0; row < T->RowCount(); ++row)
        for (Integer col = 0; col < T->ColCount(); ++col) {
            TRVTableCellData* c = T->Cells(row, col);
            // A position without a cell adds no line, so a difference in which positions exist
            // shows up as a difference of the dumps.
            if (!c) continue;
            r += Indent + "  cell " + std::to_string(row) + "," + std::to_string(col);
            // Columns come first: "span=2x1" is a cell two columns wide and one row high. Cells of
            // 1x1 get no mark.
            if (c->ColSpan() > 1 || c->RowSpan() > 1)
                r += " span=" + std::to_string(c->ColSpan()) + "x" + std::to_string(c->RowSpan());
            r += "\n" + DocxRtDump(c->GetRVData(), Indent + "    ");
        }
    return r;
}

// Walks the items in order and decides for each whether it starts a paragraph, starts a line or
// goes on in the current line. Style numbers are looked up in the document's own style sheet and
// replaced by the properties found there, because the reader is free to number its styles
// differently.
std::string DocxRtDump(TCustomRVData* D, const std::string& Indent) {
    TRVStyle* st = D->GetRVStyle();
    TDocxRtDumper b(Indent);
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        // Tables are handled before the paragraph head is made, so they get no "P" line, and their
        // own paragraph style and page break are not part of the comparison.
        if (item->StyleNo == rvsTable) {
            b.Block(DocxRtTable(static_cast<TRVTableItemInfo*>(item), Indent));
            continue;
        }
        // A paragraph starts at an item that neither continues the one before it nor is a line
        // break. An item that continues without a break writes no head and no mark.
        if (!item->SameAsPrev() && !item->BR()) {
            TParaInfo* p = st->ParaStyles()->GetItem(item->ParaNo);
            // Each style sheet converts its own lengths, so equal indents compare equal even if
            // the two sheets measure them in different units.
            Integer li = st->GetAsTwips(p->LeftIndent()), fi = st->GetAsTwips(p->FirstIndent());
            std::string head = "P a" + std::to_string(p->Alignment());
            // A marker at the start of the paragraph replaces the paragraph's indents by those of
            // its list level. The first line indent is relative to the left one: a marker at 0
            // with the text at 24 gives -24 before the conversion, a hanging indent.
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
                TRVListLevel* L = m->GetLevelInfo(st);
                li = st->GetAsTwips(L->LeftIndent());
                fi = st->GetAsTwips(L->MarkerIndent() - L->LeftIndent());
                head += std::string(" list ") + (L->HasNumbering() ? "numbered" : "bullet") + " level" +
                        std::to_string(m->Level);
            }
            head += " li" + std::to_string(li) + " fi" + std::to_string(fi);
            // A break before the first item has nothing to break from and is left out; the index
            // counts within this document, so it applies to cells and notes as well.
            if (item->PageBreakBefore() && i > 0) head += " pb";
            b.Para(head);
        } else if (item->BR()) {
            b.Line();
        }
        // Numbers from 0 up are text styles; the special items have negative ones and are told
        // apart further down.
        if (item->StyleNo >= 0) {
            TFontInfo* f = st->TextStyles()->GetItem(item->StyleNo);
            // The size is rounded to a whole number, which hides differences of a fraction of a
            // point. In the default rounding mode halves go to the even neighbour: 10.5 becomes 10
            // and 11.5 becomes 12.
            std::string props = rtl::ToUTF8(f->FontName()) + "," +
                                std::to_string(static_cast<Integer>(std::nearbyint(f->SizeDouble())));
            const fmx::TFontStyles fs = f->Style();
            if (fs.Contains(fmx::fsBold)) props += ",b";
            if (fs.Contains(fmx::fsItalic)) props += ",i";
            if (fs.Contains(fmx::fsUnderline)) props += ",u";
            if (fs.Contains(fmx::fsStrikeOut)) props += ",s";
            // Black is left out whatever its top byte is, so a text colour of 0 and one of
            // 0xFF000000 give the same dump.
            if ((f->Color() & 0xFFFFFF) != 0) props += ",#" + DocxRtHex(f->Color());
            if (f->Options().Contains(rvteoHidden)) props += ",h";
            // The tag counts as a link target only if the style is a jump; the tag of other text
            // is not compared.
            if (f->Jump()) props += ",link=" + rtl::ToUTF8(item->Tag);
            b.Run(rtl::ToUTF8(D->GetItemTextW(i)), props);
        } else if (item->StyleNo == rvsPicture) {
            // Pictures are compared by their pixel size alone, so a changed file format or changed
            // pixels go unnoticed here.
            auto* g = static_cast<TRVGraphicItemInfo*>(item);
            b.Object("[picture " + std::to_string(g->Image()->Width()) + "x" + std::to_string(g->Image()->Height()) + "]");
        } else if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            // The note's document is dumped like any other and then folded into one line: the
            // final newline goes and the inner ones become semicolons, so two paragraphs A and B
            // read "A;B". The joining of break paragraphs works line by line and would otherwise
            // take note lines for body paragraphs.
            std::string inner = DocxRtDump(n->Document());
            while (!inner.empty() && inner.back() == '\n') inner.pop_back();
            for (char& c : inner)
                if (c == '\n') c = ';';
            b.Object("[note " + inner + "]");
        }
    }
    // An item that matched none of the branches, such as a list marker, has left its trace in the
    // paragraph head at most.
    return b.Text();
}

// An empty paragraph line that ends with " pb" gives its break to the next paragraph line.
std::string DocxRtJoinBreakParas(const std::string& Dump) {
    // Splits at the newlines. A last line without one is taken up to the end of the string, and
    // the step past the end finishes the loop.
    std::vector<std::string> lines;
    for (size_t at = 0; at < Dump.size();) {
        size_t end = Dump.find('\n', at);
        if (end == std::string::npos) end = Dump.size();
        lines.push_back(Dump.substr(at, end - at));
        at = end + 1;
    }
    std::string r;
    // Set when the line just dropped was an empty paragraph with a break; it lasts for the next
    // line alone.
    bool carry = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        // A prefix test at column 0. Paragraphs inside cells are indented and therefore stay as
        // they are.
        const bool isPara = l.rfind("P ", 0) == 0;
        // The mark goes where DocxRtDump writes it, at the end of the head and before the first
        // run: "P a0 li0 fi0 [next|...]" becomes "P a0 li0 fi0 pb [next|...]". A paragraph that
        // has a break already does not get a second one.
        if (carry && isPara && l.find(" pb") == std::string::npos) {
            const size_t run = l.find(" [");
            l.insert(run == std::string::npos ? l.size() : run, " pb");
        }
        carry = false;
        // The next line must be a paragraph as well, since a table line could not take the mark;
        // the empty paragraph then stays in the dump. The length test keeps the subtraction from
        // wrapping around on short lines.
        const bool emptyBreak = isPara && l.size() > 3 && l.compare(l.size() - 3, 3, " pb") == 0 &&
                                l.find(" [") == std::string::npos && i + 1 < lines.size() &&
                                lines[i + 1].rfind("P ", 0) == 0;
        if (emptyBreak) {
            carry = true;
            continue;
        }
        r += l + "\n";
    }
    return r;
}

// Indexes into the text styles that SetUp makes; a new name needs a higher count there too.
enum : Integer { tsRtPlain, tsRtBold, tsRtItalicRed, tsRtBigGreen, tsRtStrike, tsRtHidden, tsRtLink };
enum : Integer { psRtLeft, psRtCenterIndented, psRtRight, psRtJustify };

struct DocxRtCase {
    const char* Name;
    // Receives an empty document and its style sheet, and fills the document.
    std::function<void(rvtest::TRVTestRootData&, TRVStyle&)> Build;
    const char* Known;  // what the reader does not read yet, or null
};

// Adds a list item in the two parts the document model has for it: a marker that opens the
// paragraph, and the text that goes on in it because its paragraph number is -1.
void DocxRtList(rvtest::TRVTestRootData& D, Integer ListNo, Integer Level, const char16_t* Text) {
    TRVMarkerItemInfo* m = RVCreateMarkerItem(&D, ListNo, Level, 1, false);
    m->ParaNo = psRtLeft;
    D.AddItem(TRVUnicodeString(), m);
    // Has to follow AddItem, as it takes the index of the item just added.
    D.DoOnAddSpecialItem(D.ItemCount() - 1);
    D.AddNLW(Text, tsRtPlain, -1, TRVTag(), false);
}

// Creates a table for D but does not insert it, so the caller has to add it. The texts tell where
// a cell came from: prefix "c", row 1, column 2 gives "c12".
TRVTableItemInfo* DocxRtTableOf(TCustomRVData* D, Integer Rows, Integer Cols, const char* Prefix) {
    TRVTableItemInfo* t = RVCreateTableItem(D, Rows, Cols);
    for (Integer r = 0; r < Rows; ++r)
        for (Integer c = 0; c < Cols; ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            // Removes what a new cell may hold, so that the added text is its one paragraph.
            cell->Clear();
            const std::string s = std::string(Prefix) + std::to_string(r) + std::to_string(c);
            // Copies the string character by character into UTF-16, which is right for ASCII
            // prefixes.
            cell->AddNLW(TRVUnicodeString(s.begin(), s.end()), tsRtPlain, psRtLeft);
        }
    return t;
}

// One round trip per entry. The names become test names, so they have to be unique and consist of
// letters, digits or underscores.
const DocxRtCase kDocxRtCases[] = {
    {"PlainParagraphs",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"one", tsRtPlain, psRtLeft, TRVTag(), false);
            // These characters have a meaning in XML and must come back as plain text after
            // escaping.
            d.AddNLW(u"two <&> \"quotes\" 'apostrophes'", tsRtPlain, psRtLeft, TRVTag(), false);
            d.AddNLW(u"", tsRtPlain, psRtLeft, TRVTag(), false);
            // An XML reader of this format may strip outer blanks unless the writer asks to
            // preserve them.
            d.AddNLW(u"  leading and trailing blanks  ", tsRtPlain, psRtLeft, TRVTag(), false);
        },
        nullptr},
    {"FontsAndColours",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"plain ", tsRtPlain, psRtLeft, TRVTag(), false);
            d.AddNLW(u"bold", tsRtBold, -1, TRVTag(), false);
            d.AddNLW(u" italic red in another font", tsRtItalicRed, -1, TRVTag(), false);
            d.AddNLW(u"big green", tsRtBigGreen, psRtLeft, TRVTag(), false);
            d.AddNLW(u" struck", tsRtStrike, -1, TRVTag(), false);
        },
        nullptr},
    {"AlignmentAndIndents",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"centre", tsRtPlain, psRtCenterIndented, TRVTag(), false);
            d.AddNLW(u"right", tsRtPlain, psRtRight, TRVTag(), false);
            d.AddNLW(u"justified", tsRtPlain, psRtJustify, TRVTag(), false);
            // Comes last to show that the settings of the paragraphs before it do not leak into a
            // plain one.
            d.AddNLW(u"left", tsRtPlain, psRtLeft, TRVTag(), false);
        },
        nullptr},
    {"Unicode",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            // Mixes several scripts with a no-break space and U+1F600, which takes two UTF-16
            // units and four bytes in UTF-8.
            d.AddNLW(u"caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u4e2d\u6587 \U0001F600 \u2014 \u201cq\u201d \u00a0end", tsRtPlain,
                psRtLeft, TRVTag(), false);
        },
        nullptr},
    {"HiddenText",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"shown ", tsRtPlain, psRtLeft, TRVTag(), false);
            d.AddNLW(u"hidden", tsRtHidden, -1, TRVTag(), false);
            d.AddNLW(u" again", tsRtPlain, -1, TRVTag(), false);
        },
        nullptr},
    {"LineAndPageBreaks",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"first line", tsRtPlain, psRtLeft, TRVTag(), false);
            d.AddNLW(u"second line", tsRtPlain, psRtLeft, TRVTag(), false);
            // Turns the second item from a paragraph into a line of the first paragraph, which the
            // dump shows as " /".
            d.GetItem(1)->SetBR(true);
            d.AddNLW(u"next page", tsRtPlain, psRtLeft, TRVTag(), false);
            d.GetItem(2)->SetPageBreakBefore(true);
        },
        nullptr},
    {"Footnote",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"text with a note", tsRtPlain, psRtLeft, TRVTag(), false);
            auto* fn = new TRVFootnoteItemInfo(&d);
            fn->Document()->AddNLW(u"the note", tsRtPlain, psRtLeft, TRVTag(), false);
            // With -1 the note stays inside the paragraph, between the text before it and the text
            // after it.
            fn->ParaNo = -1;
            d.AddItem(u"", fn);
            d.AddNLW(u" after", tsRtPlain, -1, TRVTag(), false);
        },
        nullptr},
    {"Lists",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            DocxRtList(d, 0, 0, u"bullet");
            DocxRtList(d, 0, 1, u"inner bullet");
            DocxRtList(d, 1, 0, u"numbered");
            d.AddNLW(u"after", tsRtPlain, psRtLeft, TRVTag(), false);
        },
        nullptr},
    {"Hyperlinks",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"see ", tsRtPlain, psRtLeft, TRVTag(), false);
            // A link needs both parts: the style with the jump flag and the target in the tag.
            d.AddNLW(u"the site", tsRtLink, -1, u"http://example.org/a", false);
            d.AddNLW(u" now", tsRtPlain, -1, TRVTag(), false);
        },
        nullptr},
    {"TableWithMergedCells",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"before", tsRtPlain, psRtLeft, TRVTag(), false);
            TRVTableItemInfo* t = DocxRtTableOf(&d, 3, 3, "c");
            d.AddItem(u"", t);
            // One merge runs across two columns and the other down two rows, without touching each
            // other, so both kinds of span are written.
            t->MergeCells(0, 0, 2, 1, false, false);
            t->MergeCells(1, 2, 1, 2, false, false);
            d.AddNLW(u"after", tsRtPlain, psRtLeft, TRVTag(), false);
        },
        nullptr},
    {"NestedTable",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            TRVTableItemInfo* t = DocxRtTableOf(&d, 1, 2, "o");
            d.AddItem(u"", t);
            TRVTableCellData* host = t->Cells(0, 1);
            // The host cell keeps its text "o01" and the inner table comes after it, so the cell
            // ends with a table.
            host->AddItem(u"", DocxRtTableOf(host, 2, 1, "n"));
            d.AddNLW(u"after", tsRtPlain, psRtLeft, TRVTag(), false);
        },
        // A DOCX cell must end with a paragraph, so a cell that ends with a table reads back
        // with an empty paragraph after it.
        "a cell ending with a table gains the empty paragraph a DOCX cell ends with"},
    {"Pictures",
        [](rvtest::TRVTestRootData& d, TRVStyle&) {
            d.AddNLW(u"before ", tsRtPlain, psRtLeft, TRVTag(), false);
            // The document takes the raw pointer given up by release; -1 keeps the picture in the
            // text line.
            d.AddPictureEx(u"pic", RVGetGraphicHandler()->CreateBitmap(8, 6, true, 0xFF3366CCu).release(), -1,
                rvvaBaseline);
            d.AddNLW(u" after", tsRtPlain, -1, TRVTag(), false);
        },
        nullptr},
};

// Found by GoogleTest through the namespace of the type; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const DocxRtCase& C, std::ostream* Os) { *Os << C.Name; }

class DocxRoundTrip : public ::testing::TestWithParam<DocxRtCase> {
protected:
    // The engine is started once for the whole suite, before the first document exists, and shut
    // down after the last case.
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        // Styles present from the start would shift the numbers that the enumerations stand for,
        // so the lists are emptied before they are filled.
        Style->TextStyles()->Clear();
        Style->ParaStyles()->Clear();
        while (Style->TextStyles()->Count() < 7) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 4) Style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return Style->TextStyles()->GetItem(i); };
        ts(tsRtBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsRtItalicRed)->SetStyle(fmx::TFontStyles{fmx::fsItalic, fmx::fsUnderline});
        ts(tsRtItalicRed)->SetFontName(u"Courier New");
        ts(tsRtItalicRed)->SetColor(0xFFFF0000u);
        ts(tsRtBigGreen)->SetSizeDouble(36);
        ts(tsRtBigGreen)->SetColor(0xFF008000u);
        ts(tsRtStrike)->SetStyle(fmx::TFontStyles{fmx::fsStrikeOut});
        ts(tsRtHidden)->SetOptions(TRVTextOptions{rvteoHidden});
        ts(tsRtLink)->SetJump(true);
        ts(tsRtLink)->SetColor(0xFF0000FFu);
        auto ps = [&](Integer i) { return Style->ParaStyles()->GetItem(i); };
        ps(psRtCenterIndented)->SetAlignment(rvaCenter);
        ps(psRtCenterIndented)->SetLeftIndent(48);
        ps(psRtCenterIndented)->SetFirstIndent(24);
        ps(psRtRight)->SetAlignment(rvaRight);
        ps(psRtJustify)->SetAlignment(rvaJustify);
        // The order of the two lists matters, as the cases name them by number: 0 has two bullet
        // levels, 1 has one decimal level.
        TRVListInfo* bullets = Style->ListStyles()->Add();
        for (Integer l = 0; l < 2; ++l) {
            TRVListLevel* level = bullets->Levels()->Add();
            level->SetListType(rvlstBullet);
            level->SetFormatString(u"\u00b7");
            // Gives 24 for the outer and 48 for the inner level, so a level mix-up also shows in
            // the indents.
            level->SetLeftIndent(24 * (l + 1));
        }
        TRVListLevel* n = Style->ListStyles()->Add()->Levels()->Add();
        n->SetListType(rvlstDecimal);
        n->SetFormatString(u"%0:s.");
        n->SetLeftIndent(36);
        Doc = std::make_unique<rvtest::TRVTestRootData>(Style.get());
    }
    // Declared before Doc so that it is destroyed after it; the document refers to the sheet.
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<rvtest::TRVTestRootData> Doc;
};

}  // namespace

// Builds the case, saves it to memory, loads the bytes into a second document with a style sheet
// of its own and compares the two dumps as text.
TEST_P(DocxRoundTrip, ReadsBackTheSameDocument) {
    const DocxRtCase& c = GetParam();
    c.Build(*Doc, *Style);
    TRVMemoryStream m;
    // The six header and footer slots of the writer, left empty here.
    TCustomRVData* none[6] = {};
    ASSERT_TRUE(RVSaveDocXPackage(Doc.get(), &m, false, 0xFFFFFFFFu, nullptr, none));
    const std::string bytes(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));

    TRVStyle backStyle;
    rvtest::TRVTestRootData back(&backStyle);
    TRVRTFReaderProperties props(&back);
    // With skipping on, the hidden run would be missing from the second dump and HiddenText could
    // not pass.
    props.SetSkipHiddenText(false);
    back.RTFProperties = &props;
    rtl::TBytesStream in(bytes);
    ASSERT_TRUE(back.LoadDocXFromStream(&in));
    // The joining is applied to the read-back dump alone, because the extra break paragraphs come
    // into being when the document is written.
    const std::string want = DocxRtDump(Doc.get()), got = DocxRtJoinBreakParas(DocxRtDump(&back));
    // A marked case is skipped while it differs. Once the dumps agree it runs on to the comparison
    // and passes, which shows that its mark is no longer needed.
    if (c.Known && got != want)
        GTEST_SKIP() << "known: " << c.Known << "\nwritten:\n" << want << "read back:\n" << got;
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, DocxRoundTrip, ::testing::ValuesIn(kDocxRtCases),
    [](const ::testing::TestParamInfo<DocxRtCase>& I) { return std::string(I.param.Name); });
