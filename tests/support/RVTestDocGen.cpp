/*
 * Fills a style sheet with varied styles and appends pseudo-random content to a document until a
 * character target is reached. Item kinds have to be registered and the styles added before
 * generation, since the generator probes the item factory and limits its style numbers to what the
 * sheet holds. Each pass of the main loop adds one block: a list, a picture, a caption, a group of
 * short lines or a long paragraph, sometimes with a table before it. Text and tables draw from
 * separate random streams and keep separate character counts, which are summed only in the answer.
 */
#include "support/RVTestDocGen.h"

#include <memory>
#include <string>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "fmx/Font.h"
#include "foundation/fmxRVGrHandler.h"
#include "rtl/Classes.h"
#include "tables/fmxRVTable.h"

namespace rvtest {

namespace {

// A small linear congruential generator: the same documents on every platform.
class TRandom {
public:
    // Seed 0 is replaced by 1, so these two seeds give the same sequence.
    explicit TRandom(uint32_t Seed) : FState(Seed ? Seed : 1) {}
    // The unsigned state wraps modulo 2^32. The low eight bits are dropped because they repeat
    // with short periods in such a generator, which leaves results of 24 bits. Seed 1 gives the
    // state 1015568748 and answers 3967065.
    uint32_t Next() {
        FState = FState * 1664525u + 1013904223u;
        return FState >> 8;
    }
    // A number from 0 to N-1: the first draw of seed 1 makes Below(10) answer 5. With N of 1 or
    // less it answers 0 without a draw, so the state does not move.
    int Below(int N) { return N <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(N)); }

private:
    uint32_t FState;
};

// Several scripts, accented letters and a character outside the BMP are mixed in on purpose-free
// positions of one list, so any run may combine them. Lengths are counted in UTF-16 units, so the
// emoji counts as two. Adding or moving a word changes the documents of every seed.
const char16_t* const kWords[] = {
    u"the", u"document", u"engine", u"paragraph", u"style", u"of", u"and", u"text", u"in", u"a",
    u"caf\u00E9", u"na\u00EFve", u"\u0441\u043B\u043E\u0432\u043E", u"\u6587\u5B57", u"\u05E9\u05DC\u05D5\u05DD",
    u"\u03B1\u03B2\u03B3", u"layout", u"\U0001F600", u"page", u"line", u"break", u"with", u"several", u"words",
};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// A 12 × 12 RGB picture in PNG form (282 bytes): the size of a small icon.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x0C, 0x08, 0x02, 0x00, 0x00, 0x00, 0xD9, 0x17, 0xCB,
    0xB0, 0x00, 0x00, 0x00, 0xE1, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x0D, 0xCA, 0xC1, 0x00, 0x00,
    0x51, 0x08, 0x40, 0xC1, 0x0F, 0x11, 0x44, 0x10, 0x41, 0x04, 0x11, 0x44, 0xC7, 0x07, 0x10, 0x44,
    0x10, 0x41, 0x04, 0x11, 0xCC, 0xEE, 0x9C, 0xE7, 0xBD, 0x87, 0x3C, 0xF4, 0x61, 0x0F, 0x7F, 0xC4,
    0x23, 0x1F, 0xF5, 0xE8, 0xC7, 0x3C, 0xF6, 0x71, 0x8F, 0xF7, 0x04, 0x11, 0x54, 0x30, 0xC1, 0x85,
    0x10, 0x52, 0x28, 0xA1, 0x85, 0x11, 0x56, 0x38, 0xF9, 0x93, 0x22, 0x8A, 0x2A, 0xA6, 0xB8, 0x12,
    0x4A, 0x2A, 0xA5, 0xB4, 0x32, 0xCA, 0x2A, 0xA7, 0x7F, 0x32, 0xC4, 0x50, 0xC3, 0x0C, 0x37, 0xC2,
    0x48, 0xA3, 0x8C, 0x36, 0xC6, 0x58, 0xE3, 0xEC, 0x4F, 0x8E, 0x38, 0xEA, 0x98, 0xE3, 0x4E, 0x38,
    0xE9, 0x94, 0xD3, 0xCE, 0x38, 0xEB, 0x9C, 0xFF, 0x29, 0x90, 0x40, 0x03, 0x0B, 0x3C, 0x88, 0x20,
    0x83, 0x0A, 0x3A, 0x98, 0x60, 0x83, 0x8B, 0x3F, 0x25, 0x92, 0x68, 0x62, 0x89, 0x27, 0x91, 0x64,
    0x52, 0x49, 0x27, 0x93, 0x6C, 0x72, 0xF9, 0xA7, 0x42, 0x0A, 0x2D, 0xAC, 0xF0, 0x22, 0x8A, 0x2C,
    0xAA, 0xE8, 0x62, 0x8A, 0x2D, 0xAE, 0xFE, 0xD4, 0x48, 0xA3, 0x8D, 0x35, 0xDE, 0x44, 0x93, 0x4D,
    0x35, 0xDD, 0x4C, 0xB3, 0xCD, 0xF5, 0x9F, 0x06, 0x19, 0x74, 0xB0, 0xC1, 0x87, 0x18, 0x72, 0xA8,
    0xA1, 0x87, 0x19, 0x76, 0xB8, 0xF9, 0xD3, 0x22, 0x8B, 0x2E, 0xB6, 0xF8, 0x12, 0x4B, 0x2E, 0xB5,
    0xF4, 0x32, 0xCB, 0x2E, 0xB7, 0x7F, 0x3A, 0xE4, 0xD0, 0xC3, 0x0E, 0x3F, 0xE2, 0xC8, 0xA3, 0x8E,
    0x3E, 0xE6, 0xD8, 0xE3, 0x8E, 0x0F, 0xCE, 0x48, 0xC3, 0xC1, 0x28, 0xEB, 0xBC, 0x16, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// Whether the item factory makes items of StyleNo.
bool KindExists(Integer StyleNo) {
    // The factory answers null for a kind it does not know. The probe item belongs to no document
    // and is deleted on return.
    std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(StyleNo, nullptr));
    return probe != nullptr;
}

// Words up to about Length characters.
std::u16string Words(TRandom& rnd, int Length) {
    // The length is tested before each word, so the result is never shorter than Length and can
    // pass it by at most a space and a word. For Length 8, "document" is enough alone, while "the"
    // goes on to "the engine", 10 characters.
    std::u16string r;
    while (static_cast<int>(r.size()) < Length) {
        if (!r.empty()) r.push_back(u' ');
        r += kWords[rnd.Below(kWordCount)];
    }
    return r;
}

// A table of Rows x Cols for the document Data: a short paragraph in every cell (its characters
// are added to Chars); with Nested, a 2 x 2 table after the paragraph of cell (Rows-1, 0).
TRVTableItemInfo* MakeTable(TCustomRVData* Data, TRandom& rnd, int Rows, int Cols, int nText, int nPara, bool Nested,
    int64_t& Chars) {
    // The table is not yet in Data: the caller inserts it with AddItem.
    TRVTableItemInfo* t = RVCreateTableItem(Data, Rows, Cols);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            // Emptied first, so that the cell holds just the generated paragraph.
            cell->Clear();
            // The length asked for is 8 to 47 characters.
            const std::u16string text = Words(rnd, 8 + rnd.Below(40));
            cell->AddNLW(text, rnd.Below(nText), rnd.Below(nPara), TRVTag(), false);
            Chars += static_cast<int64_t>(text.size());
        }
    if (Nested) {
        // The inner table is made for the cell that will hold it, and its characters go to the
        // same counter. It passes false for Nested, so nesting stops after one level.
        TRVTableCellData* cell = t->Cells(Rows - 1, 0);
        cell->AddItem(u"", MakeTable(cell, rnd, 2, 2, nText, nPara, false, Chars));
    }
    return t;
}

}  // namespace

// Tables stays off here; a caller that wants tables sets it afterwards.
TRVTestDocGenOptions RVTestRichDocGenOptions(int Pages) {
    TRVTestDocGenOptions o;
    o.Pages = Pages;
    o.Lists = o.Footnotes = o.Captions = o.Pictures = true;
    return o;
}

// The work sits in the initializer of a static local, so it runs on the first call and later calls
// do nothing.
void RVTestRegisterItemKinds() {
    static const bool done = [] {
        // The order of the engine's start-up: notes, then the built-in kinds, then labels and
        // sequence fields, then the graphic handler.
        fmxRVNoteInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        fmxRVMarkerInitialization();
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        RVGetGraphicHandler();
        return true;
    }();
    (void)done;
}

void RVTestFillStyles(TRVStyle* Style, const TRVTestDocGenOptions& Options) {
    // Counting starts at the number of styles already there, so existing styles are kept and a
    // second call with the same options adds none. The values of each style follow from its index
    // alone.
    TFontInfos* texts = Style->TextStyles();
    for (int i = texts->Count(); i < Options.TextStyles; ++i) {
        TFontInfo* f = texts->Add();
        f->SetStyleName(u"Text " + rtl::IntToStr(i));
        f->SetFontName(i % 3 == 0 ? u"Arial" : i % 3 == 1 ? u"Times New Roman" : u"Courier New");
        // Sizes run from 8 to 24 and then start again.
        f->SetSize(static_cast<float>(8 + i % 17));
        // The product is taken before the mask, which keeps its low 24 bits under a full alpha
        // byte. The factor is odd, so indexes below 2^24 give different colours: 0 gives
        // 0xFF000000 and 1 gives 0xFF3779B1.
        f->SetColor(0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u & 0xFFFFFFu));
        fmx::TFontStyles st;
        // The low three bits of the index choose the font styles: style 5 is bold and underlined,
        // style 8 is plain.
        if (i & 1) st.Include(fmx::fsBold);
        if (i & 2) st.Include(fmx::fsItalic);
        if (i & 4) st.Include(fmx::fsUnderline);
        f->SetStyle(st);
    }
    TParaInfos* paras = Style->ParaStyles();
    for (int i = paras->Count(); i < Options.ParaStyles; ++i) {
        TParaInfo* p = paras->Add();
        p->SetStyleName(u"Para " + rtl::IntToStr(i));
        // The cycles of 7, 11 and 5 share no factor, so a combination returns only after 385
        // styles. Style 13 gets a first indent of 60, a left indent of 24 and a space before of
        // 12.
        p->SetFirstIndent(i % 7 * 10);
        p->SetLeftIndent(i % 11 * 12);
        p->SetSpaceBefore(i % 5 * 4);
    }
    TRVListInfos* lists = Style->ListStyles();
    for (int i = lists->Count(); i < Options.ListStyles; ++i) {
        TRVListInfo* l = lists->Add();
        l->SetStyleName(u"List " + rtl::IntToStr(i));
        // Outline numbering: level n shows the numbers of levels 0 to n ("%0:s.%1:s.").
        std::u16string format;
        // One to three levels. List 5 has three decimal levels, and the format string grows from
        // level to level because it is declared outside this loop.
        for (int lev = 0; lev < 1 + i % 3; ++lev) {
            TRVListLevel* level = l->Levels()->Add();
            level->SetListType(i % 2 ? rvlstDecimal : rvlstLowerRoman);
            format += u"%" + rtl::IntToStr(lev) + u":s.";
            level->SetFormatString(format);
        }
    }
}

int64_t RVTestGenerateDocument(TCustomRVData* Data, const TRVTestDocGenOptions& Options) {
    TRandom rnd(Options.Seed);
    TRVStyle* style = Data->GetRVStyle();
    // Style numbers are drawn below the smaller of the requested and the present count. The
    // minimum of 1 makes every draw 0 when there is no sheet or it is empty.
    const int nText = style ? std::max(1, std::min(Options.TextStyles, style->TextStyles()->Count())) : 1;
    const int nPara = style ? std::max(1, std::min(Options.ParaStyles, style->ParaStyles()->Count())) : 1;
    // Widened before the multiplication, so a large page count does not overflow int. 300 pages of
    // 3300 give 990000.
    const int64_t target = static_cast<int64_t>(Options.Pages) * Options.CharsPerPage;
    int64_t chars = 0;
    int cp = 0;
    std::u16string run;
    // The richer content, where its kinds exist.
    const int nLists = Options.Lists && style && KindExists(rvsListMarker) ? style->ListStyles()->Count() : 0;
    // An option without its item kind counts as off. The tests in the loop then stop before their
    // random draw, so turning such a kind on or off also changes the text that follows.
    const bool footnotes = Options.Footnotes && KindExists(rvsFootnote);
    const bool captions = Options.Captions && KindExists(rvsSequence);
    std::unique_ptr<TRVGraphicFM> picture;
    // Decoded once and kept as a template for all pictures. If loading answers null, the loop adds
    // no pictures.
    if (Options.Pictures && RVGetItemFactory()->GraphicItemClass) {
        rtl::TBytesStream png(std::string(reinterpret_cast<const char*>(kTinyPng), sizeof(kTinyPng)));
        picture = RVGetGraphicHandler()->LoadFromStream(&png);
    }
    int figures = 0;
    // Tables come from a generator of their own, so that the text is the same with and without.
    TRandom tableRnd(Options.Seed * 7919u + 17u);
    int64_t tableChars = 0;
    int64_t nextTable = 0;
    // The target is tested between blocks and runs, not inside a run, so the last piece added may
    // pass it a little.
    while (chars < target) {
        // nextTable starts at 0, so the first table comes before any text; the next is due once
        // 3300 characters are reached with the default page size. There is no continue here: a
        // text block follows in the same pass.
        if (Options.Tables && chars >= nextTable) {
            nextTable += Options.CharsPerPage;
            const int rows = 2 + tableRnd.Below(4), cols = 2 + tableRnd.Below(3);
            TRVTableItemInfo* t = MakeTable(Data, tableRnd, rows, cols, nText, nPara, tableRnd.Below(20) == 0, tableChars);
            // There are at least two rows and two columns, so the merge fits. The coloured cell
            // below and the cell of a nested table are in the last row, away from the merged top
            // row.
            if (tableRnd.Below(4) == 0) t->MergeCells(0, 0, 2, 1, true, false);
            if (tableRnd.Below(3) == 0) t->Cells(rows - 1, cols - 1)->SetColor(0xFFE0F0FF);
            if (tableRnd.Below(5) == 0) t->SetHeadingRowCount(1);
            t->ParaNo = tableRnd.Below(nPara);
            Data->AddItem(u"", t);
        }
        if (nLists > 0 && rnd.Below(12) == 0) {
            // Three to ten list paragraphs of one list, at its levels, each of one or two runs.
            const int listNo = rnd.Below(nLists);
            // At least 1, so a list style without levels still works with level 0.
            const int levels = std::max(1, style->ListStyles()->Items(listNo)->Levels()->Count());
            const int paraNo = rnd.Below(nPara);
            int level = 0;
            for (int n = 3 + rnd.Below(8); n > 0 && chars < target; --n) {
                // Down one level, up one or stay, as in a real outline.
                const int step = rnd.Below(4);
                // Steps 2 and 3 stay, as does a step that would leave the range, so level is kept
                // between 0 and levels - 1.
                if (step == 0 && level + 1 < levels) ++level;
                else if (step == 1 && level > 0) --level;
                // The marker carries the paragraph style and must come first; the runs after it
                // pass -1 and continue its paragraph.
                Data->SetListMarkerInfo(-1, listNo, level, 1, paraNo, false);
                for (int r = 1 + rnd.Below(2); r > 0; --r) {
                    run = Words(rnd, 15 + rnd.Below(60));
                    Data->AddNLW(run, rnd.Below(nText), -1, TRVTag(), false);
                    chars += static_cast<int64_t>(run.size());
                }
            }
            continue;
        }
        if (picture && rnd.Below(40) == 0) {
            // A picture alone in its paragraph, then (with captions) its caption.
            const int paraNo = rnd.Below(nPara);
            // The document gets a copy of its own through release, while picture stays here for
            // the next clone.
            Data->AddPictureEx(u"picture" + rtl::IntToStr(figures), RVGetGraphicHandler()->Clone(picture.get()).release(),
                paraNo, rvvaBaseline);
            if (captions) {
                const int styleNo = rnd.Below(nText);
                Data->AddNLW(u"Figure ", styleNo, paraNo, TRVTag(), false);
                auto* seq = new TRVSeqItemInfo(Data, u"Figure", rvseqDecimal, styleNo, 0, false);
                // Set before AddItem, so that the field continues the line begun by the word
                // before it.
                seq->ParaNo = -1;
                Data->AddItem(u"", seq);
                run = u". " + Words(rnd, 20 + rnd.Below(60));
                Data->AddNLW(run, styleNo, -1, TRVTag(), false);
                // 7 is the length of "Figure " with its space. The number shown by the field is
                // not counted.
                chars += 7 + static_cast<int64_t>(run.size());
            }
            ++figures;
            continue;
        }
        if (captions && rnd.Below(60) == 0) {
            // A table caption: "Table", its number, and words.
            const int styleNo = rnd.Below(nText);
            Data->AddNLW(u"Table ", styleNo, rnd.Below(nPara), TRVTag(), false);
            auto* seq = new TRVSeqItemInfo(Data, u"Table", rvseqUpperRoman, styleNo, 0, false);
            seq->ParaNo = -1;
            Data->AddItem(u"", seq);
            run = u": " + Words(rnd, 20 + rnd.Below(60));
            Data->AddNLW(run, styleNo, -1, TRVTag(), false);
            // 6 is the length of "Table " with its space; the field's number is left out here too.
            chars += 6 + static_cast<int64_t>(run.size());
            continue;
        }
        if (rnd.Below(8) == 0) {
            // Two to six short paragraphs of one run each, all in one text and paragraph style.
            const int styleNo = rnd.Below(nText), paraNo = rnd.Below(nPara);
            // Each run passes paraNo rather than -1, which makes it a paragraph of its own.
            for (int n = 2 + rnd.Below(5); n > 0 && chars < target; --n) {
                run = kWords[rnd.Below(kWordCount)];
                run += u' ';
                run += kWords[rnd.Below(kWordCount)];
                Data->AddNLW(run, styleNo, paraNo, TRVTag(), false);
                chars += static_cast<int64_t>(run.size());
            }
            continue;
        }
        // A paragraph: 200 to 700 characters in runs of 10 to 90.
        const int paraNo = rnd.Below(nPara);
        const int paraLen = 200 + rnd.Below(500);
        int inPara = 0;
        bool first = true;
        if (Options.NonTextItems && rnd.Below(40) == 0) Data->AddBreak(0, rvbsLine, 0, TRVTag());
        // Each run asks for 10 to 89 characters, and the paragraph ends with the run that reaches
        // paraLen or the target.
        while (inPara < paraLen && chars < target) {
            run.clear();
            const int runLen = 10 + rnd.Below(80);
            while (static_cast<int>(run.size()) < runLen) {
                if (!run.empty()) run.push_back(u' ');
                run += kWords[rnd.Below(kWordCount)];
            }
            const int styleNo = rnd.Below(nText);
            TRVTag tag;
            if (Options.Extras && rnd.Below(50) == 0) tag = u"http://example.com/" + rtl::IntToStr(rnd.Below(1000));
            // cp only grows, so each checkpoint of this call gets a different name: cp0, cp1 and
            // so on.
            if (Options.Extras && rnd.Below(200) == 0) Data->AddNamedCheckpoint(u"cp" + rtl::IntToStr(cp++));
            Data->AddNLW(run, styleNo, first ? paraNo : -1, tag, false);
            // The hint and the line break go to the last item, which is still the run just added.
            // Both steps must stay before the tab and the footnote, which append items of their
            // own.
            if (Options.Extras && rnd.Below(150) == 0)
                Data->GetItem(Data->ItemCount() - 1)->Hint = u"hint " + rtl::IntToStr(rnd.Below(100));
            // The first run is left out because it already starts the paragraph.
            if (!first && rnd.Below(30) == 0) Data->GetItem(Data->ItemCount() - 1)->SetBR(true);
            first = false;
            // Counted before the footnote below reuses run for its own text. Footnote text adds to
            // chars but not to inPara, so a long note brings the target nearer without shortening
            // the paragraph around it.
            chars += static_cast<int64_t>(run.size());
            inPara += static_cast<int>(run.size());
            if (Options.NonTextItems && rnd.Below(25) == 0) Data->AddTab(styleNo, -1);
            if (footnotes && rnd.Below(60) == 0) {
                // A footnote after the run: one or two paragraphs of its own.
                auto* note = new TRVFootnoteItemInfo(Data, styleNo, 0, false);
                note->ParaNo = -1;
                for (int n = 1 + rnd.Below(2); n > 0; --n) {
                    run = Words(rnd, 40 + rnd.Below(160));
                    note->Document()->AddNLW(run, rnd.Below(nText), rnd.Below(nPara), TRVTag(), false);
                    chars += static_cast<int64_t>(run.size());
                }
                Data->AddItem(u"", note);
            }
        }
    }
    return chars + tableChars;
}

}  // namespace rvtest
