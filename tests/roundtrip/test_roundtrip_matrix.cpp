// The round-trip matrix: one document with the things people put in letters and reports (headings
// 1-3, numbered lists of three levels that continue and restart, bulleted lists, emphasis,
// colour and size, a hyperlink, a picture, a table with horizontal and vertical merges and a
// nested table, a footnote and an endnote) is saved as RVF, DOCX, RTF, HTML and Markdown through
// the viewer control, as the application saves files, and read back into a fresh control. Each
// aspect of the document read back is compared, as a short text, with the same aspect of the
// original, for every format that carries it; the table kMatrixCarries says which format cannot
// carry what, and why. The outputs are also read by programs that are not ours: LibreOffice (one
// start converts the DOCX and RTF files to text: text and list numbers) and pandoc (DOCX and RTF:
// headings, text), xmllint (HTML), cmark (Markdown). A missing program makes its check skip.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVGrHandler.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "tables/fmxRVTable.h"

namespace fs = std::filesystem;

namespace {

enum : Integer { tsMxPlain, tsMxBold, tsMxItalic, tsMxRedBig, tsMxLink };
enum : Integer { psMxNormal, psMxH1, psMxH2, psMxH3 };

// The aspects compared.
enum TMxAspect { mxText, mxMarkers, mxHeadings, mxTables, mxNotes, mxLinks, mxFormatting, mxPictures, mxAspectCount };
const char* const kMxAspectNames[mxAspectCount] = {"text", "list markers", "headings", "tables", "notes",
    "links", "formatting", "pictures"};

enum TMxFormat { mxRVF, mxDocX, mxRTF, mxHTML, mxMarkdown, mxFormatCount };
const char* const kMxExt[mxFormatCount] = {"rvf", "docx", "rtf", "html", "md"};

// What each format carries: null where it does, else why it cannot.
const char* const kMatrixCarries[mxFormatCount][mxAspectCount] = {
    // RVF: everything.
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // DOCX: everything.
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // RTF: everything.
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // HTML
    {nullptr, nullptr, nullptr, nullptr,
        "HTML has no notes: they are written as sections after the text and read back as text", nullptr, nullptr,
        nullptr},
    // Markdown
    {nullptr, "Markdown numbers every level with digits: the letters and roman numbers of the inner levels are lost",
        nullptr, "a pipe table has neither merged cells nor tables in cells",
        "Markdown has footnotes only (an endnote is written as a footnote), and our Markdown reader does not read "
        "footnote definitions: they read back as text",
        nullptr, "Markdown has bold and italic only: colour and size are lost", nullptr},
};

// What a format carries but is not read back yet (our readers' faults, not the writers'): the
// comparison then expects the difference and says why, so the entry goes once the reader reads it.
const char* const kMatrixKnown[mxFormatCount][mxAspectCount] = {
    {},
    {},
    {},
    {},
    {},
};

// ---------------------------------------------------------------- the document

void MxPara(TCustomRVData* D, const char16_t* Text, Integer Style = tsMxPlain, Integer Para = psMxNormal) {
    D->AddNLW(Text, Style, Para, TRVTag(), false);
}

void MxListItem(TCustomRVData* D, Integer ListNo, Integer Level, const char16_t* Text, bool Reset = false) {
    TRVMarkerItemInfo* m = RVCreateMarkerItem(D, ListNo, Level, 1, Reset);
    m->ParaNo = psMxNormal;
    D->AddItem(TRVUnicodeString(), m);
    D->DoOnAddSpecialItem(D->ItemCount() - 1);
    D->AddNLW(Text, tsMxPlain, -1, TRVTag(), false);
}

TRVTableItemInfo* MxTable(TCustomRVData* D, Integer Rows, Integer Cols, const char* Prefix) {
    TRVTableItemInfo* t = RVCreateTableItem(D, Rows, Cols);
    for (Integer r = 0; r < Rows; ++r)
        for (Integer c = 0; c < Cols; ++c) {
            TRVTableCellData* cell = t->Cells(r, c);
            cell->Clear();
            const std::string s = std::string(Prefix) + std::to_string(r) + std::to_string(c);
            cell->AddNLW(TRVUnicodeString(s.begin(), s.end()), tsMxPlain, psMxNormal);
        }
    return t;
}

void MxStyleSheet(TRVStyle& S) {
    S.TextStyles()->Clear();
    S.ParaStyles()->Clear();
    while (S.TextStyles()->Count() < 5) S.TextStyles()->Add();
    while (S.ParaStyles()->Count() < 4) S.ParaStyles()->Add();
    S.TextStyles()->GetItem(tsMxBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
    S.TextStyles()->GetItem(tsMxItalic)->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    S.TextStyles()->GetItem(tsMxRedBig)->SetColor(0xFFFF0000u);
    S.TextStyles()->GetItem(tsMxRedBig)->SetSizeDouble(32);
    S.TextStyles()->GetItem(tsMxLink)->SetJump(true);
    S.TextStyles()->GetItem(tsMxLink)->SetColor(0xFF0000FFu);
    for (Integer h = 1; h <= 3; ++h) S.ParaStyles()->GetItem(h)->SetOutlineLevel(h);
    // List 0: 1. / a. / i.; list 1: bullets on three levels.
    TRVListInfo* numbers = S.ListStyles()->Add();
    const TRVListType types[3] = {rvlstDecimal, rvlstLowerAlpha, rvlstLowerRoman};
    for (Integer l = 0; l < 3; ++l) {
        TRVListLevel* level = numbers->Levels()->Add();
        level->SetListType(types[l]);
        // Level 0 as RTF files give it (a bare "%s", the first argument), the others indexed.
        level->SetFormatString(l == 0 ? String(u"%s.") : u"%" + rtl::IntToStr(l) + u":s.");
        level->SetLeftIndent(24 * (l + 1));
    }
    TRVListInfo* bullets = S.ListStyles()->Add();
    for (Integer l = 0; l < 3; ++l) {
        TRVListLevel* level = bullets->Levels()->Add();
        level->SetListType(rvlstBullet);
        level->SetFormatString(l == 1 ? u"o" : u"\u00b7");
        level->SetLeftIndent(24 * (l + 1));
    }
}

void MxBuild(TCustomRVData* D) {
    MxPara(D, u"Report title", tsMxPlain, psMxH1);
    MxPara(D, u"First section", tsMxPlain, psMxH2);
    MxPara(D, u"A smaller part", tsMxPlain, psMxH3);
    MxPara(D, u"Plain words, ");
    D->AddNLW(u"bold words", tsMxBold, -1, TRVTag(), false);
    D->AddNLW(u", ", tsMxPlain, -1, TRVTag(), false);
    D->AddNLW(u"italic words", tsMxItalic, -1, TRVTag(), false);
    D->AddNLW(u" and ", tsMxPlain, -1, TRVTag(), false);
    D->AddNLW(u"big red words", tsMxRedBig, -1, TRVTag(), false);
    D->AddNLW(u".", tsMxPlain, -1, TRVTag(), false);
    MxListItem(D, 0, 0, u"Apples");
    MxListItem(D, 0, 0, u"Pears");
    MxListItem(D, 0, 1, u"Green pears");
    MxListItem(D, 0, 1, u"Red pears");
    MxListItem(D, 0, 2, u"Small red pears");
    MxListItem(D, 0, 2, u"Large red pears");
    MxListItem(D, 0, 0, u"Plums");
    MxPara(D, u"Words between the lists.");
    MxListItem(D, 0, 0, u"Cherries");
    MxListItem(D, 0, 0, u"Again from one", true);
    MxListItem(D, 0, 0, u"And two");
    MxListItem(D, 1, 0, u"Outer point");
    MxListItem(D, 1, 1, u"Inner point");
    MxListItem(D, 1, 2, u"Innermost point");
    MxPara(D, u"See ");
    D->AddNLW(u"our site", tsMxLink, -1, u"http://example.org/page", false);
    D->AddNLW(u" for more", tsMxPlain, -1, TRVTag(), false);
    auto* fn = new TRVFootnoteItemInfo(D);
    fn->Document()->AddNLW(u"A footnote text", tsMxPlain, psMxNormal, TRVTag(), false);
    fn->ParaNo = -1;
    D->AddItem(u"", fn);
    D->AddNLW(u" and an end", tsMxPlain, -1, TRVTag(), false);
    auto* en = new TRVEndnoteItemInfo(D);
    en->Document()->AddNLW(u"An endnote text", tsMxPlain, psMxNormal, TRVTag(), false);
    en->ParaNo = -1;
    D->AddItem(u"", en);
    D->AddNLW(u".", tsMxPlain, -1, TRVTag(), false);
    MxPara(D, u"A picture: ");
    D->AddPictureEx(u"pic", RVGetGraphicHandler()->CreateBitmap(8, 6, false, 0xFF3366CCu).release(), -1, rvvaBaseline);
    MxPara(D, u"A table:");
    TRVTableItemInfo* t = MxTable(D, 3, 3, "c");
    D->AddItem(u"", t);
    t->MergeCells(0, 0, 2, 1, false, false);  // c00 over two columns
    t->MergeCells(1, 2, 1, 2, false, false);  // c12 over two rows
    // A cell that begins with a number (a Markdown line start would protect it).
    t->Cells(2, 1)->Clear();
    t->Cells(2, 1)->AddNLW(u"21 pears", tsMxPlain, psMxNormal);
    TRVTableCellData* host = t->Cells(1, 0);
    host->AddItem(u"", MxTable(host, 2, 1, "n"));
    host->AddNLW(u"after nested", tsMxPlain, psMxNormal, TRVTag(), false);
    MxPara(D, u"The end.");
}

// ---------------------------------------------------------------- the aspects of a document

struct TMxAspects {
    std::string A[mxAspectCount];
};

std::string MxU8(const TRVUnicodeString& S) { return rtl::ToUTF8(S); }

// Trims blanks at both ends (readers differ in the blanks they keep around notes and tables).
std::string MxTrim(std::string S) {
    const char* ws = " \t\xC2\xA0";
    while (!S.empty() && (S.back() == ' ' || S.back() == '\t')) S.pop_back();
    size_t b = 0;
    while (b < S.size() && (S[b] == ' ' || S[b] == '\t')) ++b;
    (void)ws;
    return S.substr(b);
}

void MxCollect(TCustomRVData* D, TMxAspects& Out, int Depth, bool InNote);

void MxCollectTable(TRVTableItemInfo* T, TMxAspects& Out, int Depth) {
    Out.A[mxTables] += std::string(size_t(Depth) * 2, ' ') + "table " + std::to_string(T->RowCount()) + "x" +
                       std::to_string(T->ColCount()) + "\n";
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = T->Cells(r, c);
            if (!cell) continue;
            TMxAspects inner;
            MxCollect(cell->GetRVData(), inner, Depth + 1, false);
            std::string text = inner.A[mxText];
            for (char& ch : text)
                if (ch == '\n') ch = '/';
            while (!text.empty() && text.back() == '/') text.pop_back();
            Out.A[mxTables] += std::string(size_t(Depth) * 2 + 1, ' ') + std::to_string(r) + "," + std::to_string(c);
            if (cell->ColSpan() > 1 || cell->RowSpan() > 1)
                Out.A[mxTables] += " span " + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan());
            Out.A[mxTables] += ": " + text + "\n" + inner.A[mxTables];
            for (int a : {mxLinks, mxFormatting, mxPictures, mxNotes}) Out.A[a] += inner.A[a];
        }
}

// Text: paragraphs on lines (empty ones left out, markers and notes left out); list markers as
// displayed; headings with their outline levels; links as text and target; formatting as the
// runs that are bold, italic or coloured; pictures by count.
void MxCollect(TCustomRVData* D, TMxAspects& Out, int Depth, bool InNote) {
    if (Depth > 8) return;
    TRVStyle* st = D->GetRVStyle();
    std::string para;
    Integer paraStyle = -1;
    auto endPara = [&] {
        const std::string t = MxTrim(para);
        if (!t.empty()) {
            Out.A[mxText] += t + "\n";
            TParaInfo* p = paraStyle >= 0 && paraStyle < st->ParaStyles()->Count() ? st->ParaStyles()->GetItem(paraStyle)
                                                                                  : nullptr;
            if (p && p->OutlineLevel() > 0 && !InNote)
                Out.A[mxHeadings] += "h" + std::to_string(p->OutlineLevel()) + " " + t + "\n";
        }
        para.clear();
    };
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (D->IsParaStart(i)) {
            endPara();
            paraStyle = item->ParaNo;
        } else if (item->BR()) {
            para += " ";
        }
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            endPara();
            MxCollectTable(table, Out, Depth);
            continue;
        }
        if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            TMxAspects inner;
            if (note->Document()) MxCollect(note->Document()->GetRVData(), inner, Depth + 1, true);
            std::string text = inner.A[mxText];
            while (!text.empty() && text.back() == '\n') text.pop_back();
            const char* kind = dynamic_cast<TRVEndnoteItemInfo*>(note)   ? "endnote"
                               : dynamic_cast<TRVFootnoteItemInfo*>(note) ? "footnote"
                                                                          : "note";
            Out.A[mxNotes] += std::string(kind) + ": " + text + "\n";
            continue;
        }
        if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            TRVListLevel* level = marker->GetLevelInfo(st);
            const bool numbered = level && level->HasNumbering();
            Out.A[mxMarkers] += std::string(size_t(std::max<Integer>(marker->Level, 0)) * 2, ' ') +
                                (numbered ? MxU8(marker->DisplayString) : std::string("bullet")) + "\n";
            continue;
        }
        if (item->StyleNo == rvsPicture || item->StyleNo == rvsHotPicture) {
            Out.A[mxPictures] += "picture\n";
            continue;
        }
        if (item->StyleNo == rvsTab) {
            para += " ";
            continue;
        }
        if (item->StyleNo < 0) continue;
        TFontInfo* f = st->TextStyles()->GetItem(item->StyleNo);
        // A format without notes writes a note's mark as a link to the note's text after the
        // document: the mark is left out, the text is compared with the notes (below).
        const std::string tag = MxU8(item->Tag);
        if (f->Jump() && (tag.rfind("#_footnote", 0) == 0 || tag.rfind("#_endnote", 0) == 0)) continue;
        const std::string text = MxU8(D->GetItemTextW(i));
        para += text;
        const std::string trimmed = MxTrim(text);
        if (trimmed.empty() || InNote) continue;
        if (f->Jump()) Out.A[mxLinks] += trimmed + " -> " + MxU8(item->Tag) + "\n";
        std::string fmt;
        if (f->Style().Contains(fmx::fsBold)) fmt += " bold";
        if (f->Style().Contains(fmx::fsItalic)) fmt += " italic";
        if (!f->Jump() && (f->Color() & 0xFFFFFF) != 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, " #%06X", unsigned(f->Color() & 0xFFFFFF));
            fmt += buf;
        }
        if (f->SizeDouble() != 20 && !f->Jump()) fmt += " size" + std::to_string(int(f->SizeDouble()) / 2);
        if (!fmt.empty()) Out.A[mxFormatting] += trimmed + ":" + fmt + "\n";
    }
    endPara();
}

TMxAspects MxAspectsOf(TCustomRVData* D) {
    TMxAspects a;
    MxCollect(D, a, 0, false);
    return a;
}

// ---------------------------------------------------------------- files and programs

struct TMxDir {
    fs::path Path;
    TMxDir() {
        char name[] = "/tmp/rvroundtripXXXXXX";
        if (mkdtemp(name)) Path = name;
    }
    ~TMxDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

std::string MxReadFile(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string MxQuote(const fs::path& P) {
    std::string r = "'";
    for (char c : P.string()) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// Formats the control on an image canvas, so that list markers get their display strings.
void MxFormat(TRodoVuda& V) {
    QImage image(600, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    V.SetBounds(0, 0, 600, 800);
    V.SetTempCanvas(&canvas);
    V.Format();
    V.SetTempCanvas(nullptr);
    canvas.EndScene();
}

bool MxSave(TRodoVuda& V, TMxFormat F, const fs::path& File) {
    const String name = rtl::S(File.string());
    switch (F) {
    case mxRVF: return V.SaveRVF(name, false);
    case mxDocX: return V.SaveDocX(name, false);
    case mxRTF: return V.SaveRTF(name, false);
    case mxHTML: return V.SaveHTML(name, rvhtmlspComplete);
    case mxMarkdown: return V.SaveMarkdown(name, false, 65001);
    default: return false;
    }
}

bool MxLoad(TRodoVuda& V, TMxFormat F, const fs::path& File) {
    const String name = rtl::S(File.string());
    switch (F) {
    case mxRVF: return V.LoadRVF(name);
    case mxDocX: return V.LoadDocX(name);
    case mxRTF: return V.LoadRTF(name);
    case mxHTML: return V.LoadHTML(name, 0);
    case mxMarkdown: return V.LoadMarkdown(name, 65001);
    default: return false;
    }
}

class RoundTripMatrix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        rv_engine_init();
        Dir = new TMxDir();
        Source = new TMxAspects();
        Back = new std::vector<TMxAspects>(mxFormatCount);
        Saved = new std::vector<bool>(mxFormatCount, false);
        Loaded = new std::vector<bool>(mxFormatCount, false);
        TRVStyle style;
        MxStyleSheet(style);
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        MxBuild(viewer.RVData.get());
        MxFormat(viewer);
        *Source = MxAspectsOf(viewer.RVData.get());
        for (int f = 0; f < mxFormatCount; ++f)
            (*Saved)[size_t(f)] = MxSave(viewer, TMxFormat(f), Dir->Path / (std::string("doc.") + kMxExt[f]));
        for (int f = 0; f < mxFormatCount; ++f) {
            if (!(*Saved)[size_t(f)]) continue;
            TRVStyle backStyle;
            TRodoVuda back;
            back.SetStyle(&backStyle);
            (*Loaded)[size_t(f)] = MxLoad(back, TMxFormat(f), Dir->Path / (std::string("doc.") + kMxExt[f]));
            MxFormat(back);
            (*Back)[size_t(f)] = MxAspectsOf(back.RVData.get());
        }
    }
    static void TearDownTestSuite() {
        delete Dir;
        delete Source;
        delete Back;
        delete Saved;
        delete Loaded;
        rv_engine_fini();
    }
    static fs::path File(TMxFormat F) { return Dir->Path / (std::string("doc.") + kMxExt[F]); }
    static TMxDir* Dir;
    static TMxAspects* Source;
    static std::vector<TMxAspects>* Back;
    static std::vector<bool>*Saved, *Loaded;
};

TMxDir* RoundTripMatrix::Dir = nullptr;
TMxAspects* RoundTripMatrix::Source = nullptr;
std::vector<TMxAspects>* RoundTripMatrix::Back = nullptr;
std::vector<bool>* RoundTripMatrix::Saved = nullptr;
std::vector<bool>* RoundTripMatrix::Loaded = nullptr;

}  // namespace

// The source document's aspects, as written here: what every format is compared with.
TEST_F(RoundTripMatrix, TheSourceDocument) {
    EXPECT_EQ(Source->A[mxMarkers],
        "1.\n2.\n  a.\n  b.\n    i.\n    ii.\n3.\n4.\n1.\n2.\nbullet\n  bullet\n    bullet\n");
    EXPECT_EQ(Source->A[mxHeadings], "h1 Report title\nh2 First section\nh3 A smaller part\n");
    EXPECT_EQ(Source->A[mxTables],
        "table 3x3\n 0,0 span 2x1: c00/c01\n 0,2: c02\n 1,0: c10/after nested\n  table 2x1\n   0,0: n00\n"
        "   1,0: n10\n 1,1: c11\n 1,2 span 1x2: c12/c22\n 2,0: c20\n 2,1: 21 pears\n");
    EXPECT_EQ(Source->A[mxNotes], "footnote: A footnote text\nendnote: An endnote text\n");
    EXPECT_EQ(Source->A[mxLinks], "our site -> http://example.org/page\n");
    EXPECT_EQ(Source->A[mxFormatting], "bold words: bold\nitalic words: italic\nbig red words: #FF0000 size16\n");
    EXPECT_EQ(Source->A[mxPictures], "picture\n");
}

// Every format, every aspect it carries: the same as the source.
TEST_F(RoundTripMatrix, EveryFormatKeepsWhatItCarries) {
    for (int f = 0; f < mxFormatCount; ++f) {
        SCOPED_TRACE(kMxExt[f]);
        ASSERT_TRUE((*Saved)[size_t(f)]) << "the save failed";
        ASSERT_TRUE((*Loaded)[size_t(f)]) << "the load failed";
        for (int a = 0; a < mxAspectCount; ++a) {
            if (kMatrixCarries[f][a]) continue;
            std::string want = Source->A[a], got = (*Back)[size_t(f)].A[a];
            if (a == mxText && kMatrixCarries[f][mxNotes]) {
                // The notes' texts follow the document's text; Markdown's footnote marks stay text.
                want += "A footnote text\nAn endnote text\n";
                got = std::regex_replace(got, std::regex(R"(\[\^[0-9]+\](: )?)"), "");
            }
            if (kMatrixKnown[f][a]) {
                std::printf("[ %s ] %s, known: %s\n", kMxExt[f], kMxAspectNames[a], kMatrixKnown[f][a]);
                EXPECT_NE(got, want) << kMxExt[f] << " now reads back " << kMxAspectNames[a]
                                     << ": the known fault is mended, take it out of kMatrixKnown";
                continue;
            }
            EXPECT_EQ(got, want) << kMxExt[f] << ", " << kMxAspectNames[a];
        }
    }
}

// Where a format cannot carry an aspect, the matrix says why; the text itself still reads back.
TEST_F(RoundTripMatrix, TheTableSaysWhatIsLost) {
    for (int f = 0; f < mxFormatCount; ++f)
        for (int a = 0; a < mxAspectCount; ++a)
            if (kMatrixCarries[f][a]) {
                std::printf("[ %s ] %s: %s\n", kMxExt[f], kMxAspectNames[a], kMatrixCarries[f][a]);
                EXPECT_NE((*Back)[size_t(f)].A[a], Source->A[a])
                    << kMxExt[f] << " now carries " << kMxAspectNames[a] << ": the table should say so";
            }
}

// LibreOffice reads the DOCX and RTF files (one start converts both to text): the paragraphs'
// words and the list numbers as it shows them.
TEST_F(RoundTripMatrix, LibreOfficeReadsDocxAndRtf) {
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    const fs::path out = Dir->Path / "lo";
    fs::create_directories(out);
    const fs::path profile = Dir->Path / "lo-profile";
    fs::copy_file(File(mxDocX), out / "m-docx.docx");
    fs::copy_file(File(mxRTF), out / "m-rtf.rtf");
    int status = 0;
    rvtest::CommandOutput("cd " + MxQuote(out) + " && HOME=" + MxQuote(Dir->Path) + " timeout 180 soffice -env:UserInstallation=file://" +
              profile.string() + " --headless --convert-to txt:Text --outdir " + MxQuote(out) + " m-docx.docx m-rtf.rtf" +
              " >/dev/null",
        false, &status);
    for (const char* name : {"m-docx.txt", "m-rtf.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = MxReadFile(out / name);
        ASSERT_FALSE(text.empty()) << "LibreOffice wrote nothing (status " << status << ")";
        for (const char* piece : {"Report title", "First section", "A smaller part", "bold words", "big red words",
                 "our site", "c00", "n10", "c12", "The end."})
            EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
        // The numbers LibreOffice gives the list paragraphs, in order.
        std::string numbers;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            size_t b = line.find_first_not_of(" \t\xEF\xBB\xBF");
            if (b == std::string::npos) continue;
            const std::string l = line.substr(b);
            const size_t dot = l.find('.');
            if (dot == std::string::npos || dot == 0 || dot > 4) continue;
            const std::string label = l.substr(0, dot);
            if (label.find_first_not_of("0123456789abcdefghiv") != std::string::npos) continue;
            if (l.find("%s") != std::string::npos) continue;
            numbers += label + ". ";
        }
        // The RTF writer writes the restart as a list of its own: LibreOffice's RTF import passes
        // over the start value of a list override.
        EXPECT_EQ(numbers, "1. 2. a. b. i. ii. 3. 4. 1. 2. ") << text;
        EXPECT_EQ(text.find("%s"), std::string::npos) << text;
        EXPECT_EQ(text.find("%1"), std::string::npos) << text;
    }
}

// pandoc reads the DOCX and RTF files: the three headings, the list items, the table's texts.
TEST_F(RoundTripMatrix, PandocReadsDocxAndRtf) {
    if (!rvtest::HaveProgram("pandoc")) GTEST_SKIP() << rvtest::MissingProgram("pandoc");
    for (TMxFormat f : {mxDocX, mxRTF}) {
        SCOPED_TRACE(kMxExt[f]);
        int status = 0;
        const std::string md = rvtest::CommandOutput("timeout 120 pandoc -f " + std::string(f == mxDocX ? "docx" : "rtf") +
                                         " -t markdown --wrap=none " + MxQuote(File(f)),
            false, &status);
        ASSERT_EQ(status, 0) << md;
        for (const char* piece : {"Report title", "Apples", "Small red pears", "Innermost point", "c00", "n10",
                 "A footnote text", "An endnote text"})
            EXPECT_NE(md.find(piece), std::string::npos) << piece << "\n" << md;
        // pandoc's RTF reader knows neither outline levels nor this form of link field: headings
        // and the link are checked in the DOCX file only.
        if (f != mxDocX) continue;
        EXPECT_NE(md.find("# Report title"), std::string::npos) << md;
        EXPECT_NE(md.find("## First section"), std::string::npos) << md;
        EXPECT_NE(md.find("### A smaller part"), std::string::npos) << md;
        EXPECT_NE(md.find("http://example.org/page"), std::string::npos) << md;
    }
}

// The HTML file is read by libxml2's HTML parser without complaint.
TEST_F(RoundTripMatrix, XmllintReadsTheHtml) {
    if (!rvtest::HaveProgram("xmllint")) GTEST_SKIP() << rvtest::MissingProgram("xmllint");
    int status = 0;
    const std::string errors = rvtest::CommandOutput("xmllint --html --noout " + MxQuote(File(mxHTML)), true, &status);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
}

// cmark reads the Markdown file: headings, the numbered list, emphasis, the link; no number is
// written as a character reference.
TEST_F(RoundTripMatrix, CmarkReadsTheMarkdown) {
    const std::string md = MxReadFile(File(mxMarkdown));
    EXPECT_EQ(md.find("&#"), std::string::npos) << md;
    EXPECT_NE(md.find("| 21 pears |"), std::string::npos) << md;
    // A footnote definition shows its number once, by its label.
    EXPECT_NE(md.find("\n[^1]: A footnote text"), std::string::npos) << md;
    if (!rvtest::HaveProgram("cmark")) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    int status = 0;
    const std::string html = rvtest::CommandOutput("cmark " + MxQuote(File(mxMarkdown)), false, &status);
    ASSERT_EQ(status, 0);
    for (const char* piece : {"<h1>Report title</h1>", "<h2>First section</h2>", "<h3>A smaller part</h3>", "<ol>",
             "<ol start=\"4\">", "<strong>bold words</strong>", "<em>italic words</em>",
             "<a href=\"http://example.org/page\">our site</a>", "<ul>"})
        EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html << "\n" << md;
}
