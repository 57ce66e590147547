// Footnotes and endnotes of the print component: footnotes stacked at the bottom of their pages
// above the bottom margin (the last lowest), endnotes after the text with a short separator, on
// added pages with a full one when they do not fit, and a long endnote followed by short ones.
#include <sstream>

#include "PrintCompUtil.h"
#include "document/fmxRVPrintHooks.h"

namespace printcomptest {
namespace {

std::string Num(TRVCoord V) { return RVTestNum(V); }

// The lines of a drawing log that fill rectangles (the note separators among them).
std::string Fills(const std::string& Log) {
    std::string out, line;
    std::istringstream in(Log);
    while (std::getline(in, line))
        if (line.rfind("FillRect", 0) == 0) out += line + "\n";
    return out;
}

TEST_F(PrintCompTest, TwoFootnotesStackAtTheBottomOfTheirPage) {
    AddLines(10);
    auto* n1 = AddNote<TRVFootnoteItemInfo>(1);
    AddLines(5);
    auto* n2 = AddNote<TRVFootnoteItemInfo>(2);
    AddLines(80);
    EXPECT_EQ(Format(), 2);
    ASSERT_NE(P->rv()->FFootnotes, nullptr);
    EXPECT_EQ(P->rv()->FFootnotes->Count(), 2);
    TRVFootnotePtblRVData* d1 = P->rv()->GetFootnoteRVData(n1);
    TRVFootnotePtblRVData* d2 = P->rv()->GetFootnoteRVData(n2);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->IndexOnPage, 1);
    EXPECT_EQ(d2->IndexOnPage, 2);
    // Above the bottom margin (1123 - 75.59), the second lowest.
    EXPECT_EQ(Num(d2->Top + d2->DocumentHeight), "1047.4094");
    EXPECT_EQ(d1->Top + d1->DocumentHeight, d2->Top);
    EXPECT_EQ(Num(d1->DocumentHeight), "16");
    // The band above the notes: 1 mm, a line of 0.5 pt and 1 mm (124 twips: 8.27 at 96 dpi).
    EXPECT_EQ(Num(P->rv()->NoteSeparatorHeight()), "8.266666");
    // The page keeps room for both notes (48) and the band (8.27): 57 lines of text.
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=912 notes=2\n"
        "page 2: di 59 y=912 h=608\n");
    // The short separator: a third of the text width (642.8), inset by half the band's height
    // on the left and a whole height on the right, centred 4.13 above the first note.
    EXPECT_EQ(Fills(Draw(1)), "FillRect 79.723885,994.77606,281.59686,995.77606 brush=FF808080\n");
    EXPECT_EQ(Fills(Draw(2)), "");
}

// Notes whose paragraphs have a space after (10): between two notes it stays, below the page's
// last note it is not kept (the note ends at the top of the bottom margin, its space after
// reaching into it), and the page's text keeps the room that space would have taken.
TEST_F(PrintCompTest, TheLastNoteOfAPageKeepsNoSpaceAfter) {
    Style->ParaStyles()->Add();
    Style->ParaStyles()->GetItem(1)->SetSpaceAfter(10);
    AddLines(10);
    auto* n1 = AddNote<TRVFootnoteItemInfo>(0);
    n1->Document()->AddNLW(u"n", 0, 1);
    AddLines(5);
    auto* n2 = AddNote<TRVFootnoteItemInfo>(0);
    n2->Document()->AddNLW(u"n", 0, 1);
    AddLines(80);
    EXPECT_EQ(Format(), 2);
    TRVFootnotePtblRVData* d1 = P->rv()->GetFootnoteRVData(n1);
    TRVFootnotePtblRVData* d2 = P->rv()->GetFootnoteRVData(n2);
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(Num(d1->DocumentHeight), "26");
    // The last note's text ends at the top of the bottom margin (1123 - 75.59).
    EXPECT_EQ(Num(d2->Top + d2->DocumentHeight - 10), "1047.4094");
    EXPECT_EQ(d1->Top + d1->DocumentHeight, d2->Top);
    // Room for the notes (26 + 16) and the band (8.27) less the 10 not kept: 57 lines of text,
    // not 56.
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=912 notes=2\n"
        "page 2: di 59 y=912 h=608\n");
}

// Paragraphs of one line with a space after of 20 (a line every 36): the 27th line's text ends
// at 952, within the page's 971.8; its space after (to 972) is not kept at the bottom of the page,
// so the line stays on page 1.
TEST_F(PrintCompTest, ALastLineFitsWithoutItsSpaceAfter) {
    Style->ParaStyles()->Add();
    Style->ParaStyles()->GetItem(1)->SetSpaceAfter(20);
    for (Integer k = 0; k < 40; ++k) Doc()->AddNLW(u"h", 0, 1);
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=972\n"
        "page 2: di 27 y=972 h=468\n");
}

// A note that no longer fits whole below its reference's line prints the lines that fit there
// and the rest at the top of the next page's notes, as LibreOffice and Word continue notes: the
// line stays (lines of 16, a page of 971.8 with the band of 8.27 above its notes; the 56th line
// ends at 896 and has a note of five lines, 80: four lines fit below it, 64, the fifth goes on).
// Without a line after the reference (the document's end), or when not even the note's first
// line fits, the line moves on with its note.
TEST_F(PrintCompTest, AFootnoteThatNoLongerFitsGoesOnToTheNextPage) {
    AddLines(56);
    auto* n = AddNote<TRVFootnoteItemInfo>(5);
    AddLines(40);
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=896 notes=1 lastnote=64\n"
        "page 2: di 57 y=896 h=640 continued=64\n");
    TRVFootnotePtblRVData* d = P->rv()->GetFootnoteRVData(n);
    ASSERT_NE(d, nullptr);
    // Page 1: its four lines end at the top of the bottom margin (1047.41); page 2: the fifth
    // line above it, with the separator above it.
    EXPECT_EQ(Num(d->Top), "983.4094");
    EXPECT_EQ(Num(P->Data()->Pages->Items(1)->Carried.at(0).Top), "1031.4094");
    auto notes = [](const std::string& Log) {
        Integer k = 0;
        for (size_t at = Log.find("\"n\""); at != std::string::npos; at = Log.find("\"n\"", at + 1)) ++k;
        return k;
    };
    const std::string page1 = Draw(1), page2 = Draw(2);
    EXPECT_EQ(notes(page1), 4);
    EXPECT_EQ(notes(page2), 1);
    EXPECT_NE(page2.find("TextOutWithDX 75.59055,1031.4094 \"n\""), std::string::npos) << page2;
    EXPECT_EQ(Fills(page2), "FillRect 79.723885,1026.7761,281.59686,1027.7761 brush=FF808080\n");

    // The reference on the document's last line: the line goes on with its note.
    P.reset();
    Src->Clear();
    P = std::make_unique<TRVPrint>();
    P->VirtualPrinter.Active = true;
    P->VirtualPrinter.Canvas = ScratchCanvas.get();
    AddLines(56);
    AddNote<TRVFootnoteItemInfo>(5);
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=880\n"
        "page 2: di 55 y=880 h=16 notes=1\n");

    // Not even the first line of the note fits (the 60th line ends at 960): the line goes on.
    P.reset();
    Src->Clear();
    P = std::make_unique<TRVPrint>();
    P->VirtualPrinter.Active = true;
    P->VirtualPrinter.Canvas = ScratchCanvas.get();
    AddLines(60);
    AddNote<TRVFootnoteItemInfo>(5);
    AddLines(10);
    EXPECT_EQ(Format(), 2);
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=944\n"
        "page 2: di 59 y=944 h=176 notes=1\n");
}

TEST_F(PrintCompTest, FootnoteTallerThanItsRoomStartsBelowTheText) {
    AddLines(1);
    auto* n = AddNote<TRVFootnoteItemInfo>(70);
    Format();
    TRVFootnotePtblRVData* d = P->rv()->GetFootnoteRVData(n);
    ASSERT_NE(d, nullptr);
    // Taller than the note area (four fifths of the page's 971.8, less the band: 769.2), the
    // note prints its first 48 lines (768) above the bottom margin (1047.41), well below the
    // one line of text and the band, and the other 22 on a page of its own.
    EXPECT_EQ(Num(d->Top), "279.40942");
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=16 notes=1 lastnote=768\n"
        "page 2: di 2 y=16 h=0 continued=768\n");
}

TEST_F(PrintCompTest, Endnotes) {
    struct Case {
        const char* Name;
        Integer TextLines;
        std::vector<Integer> Notes;  // lines of each endnote
        Integer Pages;
        const char* EndnotePages;
    } cases[] = {
        {"fits under the text", 10, {2}, 1, "0:1"},
        {"does not fit", 60, {3}, 2, "-1:-1 0:1"},
        {"a long note and short ones", 10, {150, 1, 1}, 3, "0:1 0:2 0:3"},
        // the third starts under the second and goes on on a page of its own
        {"two that fit, one that continues", 40, {5, 5, 20}, 2, "0:1 2:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc()->Clear();
        AddLines(c.TextLines);
        for (Integer lines : c.Notes) AddNote<TRVEndnoteItemInfo>(lines);
        EXPECT_EQ(Format(), c.Pages);
        EXPECT_EQ(P->PagesCount(), c.Pages);
        EXPECT_EQ(EndnotePages(), c.EndnotePages);
    }
}

TEST_F(PrintCompTest, EndnoteSeparators) {
    AddLines(10);
    AddNote<TRVEndnoteItemInfo>(2);
    Format();
    // Under the text (10 lines: 160) and a separator band.
    EXPECT_EQ(Fills(Draw(1)), "FillRect 79.723885,239.22388,281.59686,240.22388 brush=FF808080\n");
    // Right to left: the short separator sits on the right.
    Src->SetBiDiMode(rvbdRightToLeft);
    Format();
    EXPECT_EQ(Fills(Draw(1)), "FillRect 508.26984,239.22388,710.1428,240.22388 brush=FF808080\n");
    // A note on a page of its own: the full-width separator.
    Doc()->Clear();
    Src->SetBiDiMode(rvbdUnspecified);
    AddLines(60);
    AddNote<TRVEndnoteItemInfo>(3);
    Format();
    EXPECT_EQ(Fills(Draw(1)), "");
    EXPECT_EQ(Fills(Draw(2)), "FillRect 79.723885,79.22389,710.1428,80.22389 brush=FF808080\n");
    // Endnotes are not drawn when the printed range stops before the end.
    P->MaxPrintedItemNo = 59;
    Format();
    EXPECT_EQ(P->LastPageNo(), 1);
    EXPECT_EQ(Fills(Draw(2)), "");
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// How many lines of endnote text ("n") each page draws.
TEST_F(PrintCompTest, EndnoteTextOnPages) {
    AddLines(10);
    AddNote<TRVEndnoteItemInfo>(150);
    AddNote<TRVEndnoteItemInfo>(1);
    AddNote<TRVEndnoteItemInfo>(1);
    ASSERT_EQ(Format(), 3);
    std::string counts;
    for (Integer pg = 1; pg <= 3; ++pg) {
        const std::string log = Draw(pg);
        Integer n = 0;
        for (size_t at = log.find("\"n\""); at != std::string::npos; at = log.find("\"n\"", at + 1)) ++n;
        counts += std::to_string(n) + " ";
    }
    // 150 lines over three pages (page 1: 50 lines below 10 of text and the separator band;
    // page 2: 60 below the band), the two short notes under the last part.
    EXPECT_EQ(counts, "50 60 42 ");
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// The texts a drawing log writes, in order, blank-separated (quotes dropped).
std::string DrawnTexts(const std::string& Log) {
    std::string out, line;
    std::istringstream in(Log);
    while (std::getline(in, line)) {
        if (line.rfind("TextOut", 0) != 0) continue;
        const size_t a = line.find('"'), b = line.rfind('"');
        if (a == std::string::npos || b <= a) continue;
        out += (out.empty() ? "" : " ") + line.substr(a + 1, b - a - 1);
    }
    return out;
}

// A footnote whose text starts with its own number (a note reference), then "n".
TRVFootnoteItemInfo* AddNumberedFootnote(TCustomRVData* Doc) {
    auto* note = new TRVFootnoteItemInfo(Doc);
    note->Document()->AddItem(u"", new TRVNoteReferenceItemInfo(note->Document()));
    note->Document()->AddNLW(u"n", 0, -1);
    note->SetSameAsPrev(true);
    Doc->AddItem(u"", note);
    Doc->GetItem(Doc->ItemCount() - 1)->SetSameAsPrev(true);
    return note;
}

// With footnote numbers restarting on each page, the reference in the text and the number in the
// note both print the footnote's place among the notes of its page; without it, the document's
// running number.
TEST_F(PrintCompTest, FootnoteNumbersRestartOnEachPage) {
    AddLines(10);
    TRVFootnoteItemInfo* n1 = AddNumberedFootnote(Doc());
    AddLines(5);
    TRVFootnoteItemInfo* n2 = AddNumberedFootnote(Doc());
    AddLines(60);
    TRVFootnoteItemInfo* n3 = AddNumberedFootnote(Doc());
    AddLines(3);
    for (const bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "restarting" : "running");
        Style->SetFootnotePageReset(reset);
        ASSERT_EQ(Format(), 2);
        TRVFootnotePtblRVData* d3 = P->rv()->GetFootnoteRVData(n3);
        ASSERT_TRUE(P->rv()->GetFootnoteRVData(n1) && P->rv()->GetFootnoteRVData(n2) && d3);
        EXPECT_EQ(d3->IndexOnPage, 1);
        // Each printed reference is linked to its footnote's document only with restarting numbers.
        Integer linked = 0;
        TPrintableRVData* data = P->Data();
        for (Integer k = 0; k < data->DrawItems->Count(); ++k)
            if (auto* fdi = dynamic_cast<TRVFootnoteDrawItem*>(data->DrawItems->Get(k))) {
                EXPECT_EQ(fdi->DocumentRVData, P->rv()->GetFootnoteRVData(data->GetItem(fdi->ItemNo)));
                ++linked;
            }
        EXPECT_EQ(linked, reset ? 3 : 0);
        const std::string page1 = DrawnTexts(Draw(1)), page2 = DrawnTexts(Draw(2));
        // Page 1: the references after lines 10 and 15, then the two notes.
        EXPECT_NE(page1.find("h 1 h"), std::string::npos) << page1;
        EXPECT_NE(page1.find("h 2 h"), std::string::npos) << page1;
        EXPECT_NE(page1.find("1 n 2 n"), std::string::npos) << page1;
        const char* third = reset ? "1" : "3";
        EXPECT_NE(page2.find(std::string("h ") + third + " h"), std::string::npos) << page2;
        EXPECT_NE(page2.find(std::string(third) + " n"), std::string::npos) << page2;
    }
    Style->SetFootnotePageReset(false);
}

}  // namespace
}  // namespace printcomptest
