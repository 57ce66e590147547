// Helpers of the end-to-end tests: a viewer or editor control over a style sheet whose drawing
// interface records every call, loading a file through the control's detecting load, the text
// and the tables of the loaded document, and the words of a text.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/fmxRVItem.h"
#include "document/fmxRVNote.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVZip.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestGraphicInterface.h"
#include "tables/fmxRVTable.h"

namespace e2etest {

// A test name made of a case's file or name: the characters a test name cannot hold become "_".
inline std::string ParamTestName(std::string N) {
    for (char& c : N)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return N;
}

inline std::string DataPath(const std::string& Rel) { return std::string(RV_TEST_DATA_DIR) + "/e2e/" + Rel; }

inline std::string ReadFile(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The bytes of a document: a file as stored, or a folder of DOCX parts packed as a package.
inline std::string FileOrFolderBytes(const std::string& Path) {
    namespace fs = std::filesystem;
    if (!fs::is_directory(Path)) return ReadFile(Path);
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto& e : fs::recursive_directory_iterator(Path))
        if (e.is_regular_file()) parts.emplace_back(fs::relative(e.path(), Path).generic_string(), ReadFile(e.path().string()));
    std::sort(parts.begin(), parts.end());
    rtl::TBytesStream out;
    TRVZipPacker zip;
    zip.CreateZipInStream(&out);
    for (const auto& [name, content] : parts) zip.Add(name, content.data(), Cardinal(content.size()));
    zip.Close();
    return out.Bytes();
}

// The bytes of a document: a ZIP archive named "*.zip" holds the document as its only entry
// (the long RTF files are stored so); any other path is read by FileOrFolderBytes.
inline std::string DocumentBytes(const std::string& Path) {
    if (!Path.ends_with(".zip")) return FileOrFolderBytes(Path);
    rtl::TBytesStream in(ReadFile(Path));
    TRVZipUnpacker zip;
    if (!zip.OpenZipStream(&in) || zip.FileCount() != 1) return std::string();
    std::unique_ptr<TRVMemoryStream> entry = zip.ExtractFileByIndex(0);
    if (!entry) return std::string();
    return std::string(static_cast<const char*>(entry->Memory()), size_t(entry->GetSize()));
}

// An image with a canvas in a scene: the canvas a control formats and paints with.
struct TImageCanvas {
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
    TImageCanvas(int W, int H) : Image(W, H, QImage::Format_ARGB32_Premultiplied) {
        Image.fill(Qt::white);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Canvas->BeginScene();
    }
    ~TImageCanvas() { Canvas->EndScene(); }
};

// A style sheet whose drawing interface is the recording one (characters 10 wide, 16 high).
inline std::unique_ptr<TRVStyle> RecordingStyle() {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(
        [] { return std::unique_ptr<TRVGraphicInterface>(new TRVTestGraphicInterface()); });
    auto style = std::make_unique<TRVStyle>();
    style->GraphicInterface();  // made now, while the factory makes recording ones
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    return style;
}

inline TRVTestGraphicInterface* Recorder(TRVStyle* Style) {
    return dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
}

// Paints the control's document area as the framework would: its canvas set while Paint runs.
inline void PaintArea(TCustomRodoVuda& V, fmx::TCanvas* Canvas) {
    TCustomRVDocumentArea* area = V.DocumentArea();
    area->SetTempCanvas(Canvas);
    area->Paint();
    area->SetTempCanvas(nullptr);
}

// Loads Bytes through the control's detecting load (RTF and DOCX allowed) and answers the
// result; Loaded tells the format that was recognised.
inline bool LoadBytes(TCustomRodoVuda& V, const std::string& Bytes, TRVLoadFormat& Loaded) {
    rtl::TBytesStream s(Bytes);
    bool unicode = false;
    Loaded = rvlfOther;
    return V.LoadFromStreamEx(&s, rvynaAuto, TRVLoadFormats{rvlfRTF, rvlfDocX}, unicode, Loaded, String(),
                              static_cast<TRVCodePage>(-1));
}

// Opens Bytes (the file Name: a name ending in ".rtf" or ".rtf.zip" is RTF, any other DOCX) in
// Control at Width x Height pixels through the detecting load, which must find that format, and
// formats it on Canvas.
inline void OpenAndFormat(const std::string& Name, const std::string& Bytes, TRVStyle* Style,
                          TCustomRodoVuda& Control, fmx::TCanvas* Canvas, int Width, int Height) {
    Control.SetBounds(0, 0, float(Width), float(Height));
    Control.SetStyle(Style);
    Control.SetTempCanvas(Canvas);
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(Control, Bytes, loaded)) << Name;
    const bool rtf = Name.ends_with(".rtf") || Name.ends_with(".rtf.zip");
    EXPECT_EQ(loaded, rtf ? rvlfRTF : rvlfDocX) << Name;
    Control.Format();
    Control.SetTempCanvas(nullptr);
}

// Opens Bytes as OpenAndFormat does, paints the first screen (it must write text), scrolls to
// the middle and the end, where each screen painted differs from the first, and back. With
// MustScroll the document must be taller than the window; otherwise a document that fits is
// not scrolled.
inline void OpenPaintScroll(const std::string& Name, const std::string& Bytes, TRVStyle* Style,
                            TCustomRodoVuda& Control, int Width, int Height, bool MustScroll) {
    ASSERT_FALSE(Bytes.empty()) << Name;
    TImageCanvas image(Width, Height);
    ASSERT_NO_FATAL_FAILURE(OpenAndFormat(Name, Bytes, Style, Control, image.Canvas.get(), Width, Height));
    ASSERT_GT(Control.ItemCount(), 0) << Name;
    EXPECT_GT(Control.DocumentHeight(), 0) << Name;

    TRVTestGraphicInterface* gi = Recorder(Style);
    ASSERT_NE(gi, nullptr);
    gi->ClearLog();
    PaintArea(Control, image.Canvas.get());
    const std::string top = gi->LogText();
    EXPECT_NE(top.find("TextOut"), std::string::npos) << Name << ": nothing written on the first screen";
    if (MustScroll) ASSERT_GT(Control.VScrollMax(), 0) << Name << ": the document is no taller than the window";
    if (Control.VScrollMax() <= 0) return;
    for (float y : {Control.VScrollMax() / 2, Control.VScrollMax()}) {
        Control.ScrollToPosition(y, false);
        EXPECT_NEAR(Control.VScrollPos(), y, 1) << Name;  // the bar keeps whole pixels
        gi->ClearLog();
        PaintArea(Control, image.Canvas.get());
        EXPECT_NE(gi->LogText(), top) << Name << ": the scrolled screen paints as the first one";
    }
    Control.ScrollToPosition(0, false);
    EXPECT_EQ(Control.VScrollPos(), 0) << Name;
}

// ---------------------------------------------------------------- text and tables

void AppendText(TCustomRVData* RVData, std::string& Out, std::vector<std::string>& Notes, int Depth);

inline void AppendTable(TRVTableItemInfo* Table, std::string& Out, std::vector<std::string>& Notes, int Depth) {
    for (Integer r = 0; r < Table->RowCount(); ++r)
        for (Integer c = 0; c < Table->Rows()->Get(r)->Count(); ++c)
            if (TRVTableCellData* cell = Table->Rows()->Get(r)->Get(c)) {
                Out += "\n";
                AppendText(cell->GetRVData(), Out, Notes, Depth + 1);
            }
    Out += "\n";
}

// The text of a document as a reader sees it: paragraphs on lines, tabs as spaces, table cells
// row by row (nested tables in place), list markers and note numbers left out (they are made
// by the program), the texts of notes collected in Notes.
inline void AppendText(TCustomRVData* RVData, std::string& Out, std::vector<std::string>& Notes, int Depth) {
    if (Depth > 60) return;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        if (i > 0 && (RVData->IsParaStart(i) || item->BR())) Out += "\n";
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            AppendTable(table, Out, Notes, Depth);
            continue;
        }
        if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
            std::string text;
            if (note->Document()) AppendText(note->Document()->GetRVData(), text, Notes, Depth + 1);
            Notes.push_back(text);
            continue;
        }
        if (item->StyleNo >= 0) Out += rtl::ToUTF8(RVData->GetItemText(i));
        else if (item->StyleNo == rvsTab) Out += " ";
    }
}

inline std::string DocumentText(TCustomRVData* RVData) {
    std::string out;
    std::vector<std::string> notes;
    AppendText(RVData, out, notes, 0);
    for (const std::string& n : notes) out += "\n" + n;
    return out;
}

// One line per table, outer tables before the tables in their cells: "<depth> <rows>x<cols>".
inline void AppendTables(TCustomRVData* RVData, int Depth, std::string& Out) {
    if (Depth > 60) return;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        auto* table = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(i));
        if (!table) continue;
        Out += std::to_string(Depth + 1) + " " + std::to_string(table->RowCount()) + "x" +
               std::to_string(table->ColCount()) + "\n";
        for (Integer r = 0; r < table->RowCount(); ++r)
            for (Integer c = 0; c < table->Rows()->Get(r)->Count(); ++c)
                if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c))
                    AppendTables(cell->GetRVData(), Depth + 1, Out);
    }
}

inline std::string TableCounts(TCustomRVData* RVData) {
    std::string out;
    AppendTables(RVData, 0, out);
    return out;
}

// The words of a text: runs of characters between white space.
inline std::vector<std::string> Words(const std::string& Text) {
    std::vector<std::string> words;
    std::string w;
    for (size_t i = 0; i <= Text.size(); ++i) {
        const char c = i < Text.size() ? Text[i] : ' ';
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v') {
            if (!w.empty()) words.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}


// ---------------------------------------------------------------- comparing with an extraction

// A list number or bullet at the start of a line: a marker of a list or typed text, which
// some programs write in place of a list.
inline const std::regex& LineMarker() {
    static const std::regex marker(R"(^\s*(?:[-*+]|\xE2\x80\xA2|\d+[.)]|\[\d+\])\s+)");
    return marker;
}

// The stored extraction reduced to the words a reader sees: table rules dropped, cell bars,
// list markers, note references and picture placeholders removed. Lines, when given, receives
// the line of the extraction (from 1) each word comes from.
inline std::vector<std::string> ExtractionWords(const std::string& Plain, std::vector<int>* Lines = nullptr) {
    static const std::regex rule(R"(^[\s\-+=|:]*$)");
    const std::regex& marker = LineMarker();
    static const std::regex noteRef(R"(\[\d+\])");
    static const std::regex picture(R"(\[\]|\[image\])");
    std::vector<std::string> words;
    std::istringstream in(Plain);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        for (char& c : line)
            if (c == '|') c = ' ';
        if (std::regex_match(line, rule)) continue;
        line = std::regex_replace(line, marker, "");
        line = std::regex_replace(line, noteRef, "");
        line = std::regex_replace(line, picture, " ");
        // The rules of a table drawn inside a cell share their line with the text of the cells beside.
        for (std::string& w : Words(line))
            if (w.size() < 2 || w.find_first_not_of("-=+:") != std::string::npos) {
                words.push_back(std::move(w));
                if (Lines) Lines->push_back(number);
            }
    }
    return words;
}

inline std::vector<std::string> DocumentWords(TCustomRVData* RVData) {
    std::string text = DocumentText(RVData);
    // A no-break space separates words like a space.
    for (size_t p; (p = text.find("\xC2\xA0")) != std::string::npos;) text.replace(p, 2, " ");
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines += std::regex_replace(line, LineMarker(), "") + "\n";
    return Words(lines);
}

// The first difference of two word lists, with a few words around it; WantLines, when given,
// names the line of the wanted text where the difference is.
inline std::string FirstDifference(const std::vector<std::string>& Got, const std::vector<std::string>& Want,
                                   const std::vector<int>* WantLines = nullptr) {
    size_t i = 0;
    while (i < Got.size() && i < Want.size() && Got[i] == Want[i]) ++i;
    if (i == Got.size() && i == Want.size()) return "";
    auto around = [i](const std::vector<std::string>& W) {
        std::string s;
        for (size_t k = i >= 3 ? i - 3 : 0; k < W.size() && k < i + 6; ++k) s += (k == i ? "[" : "") + W[k] + (k == i ? "] " : " ");
        return s;
    };
    std::string line;
    if (WantLines && !WantLines->empty())
        line = " (line " + std::to_string((*WantLines)[std::min(i, WantLines->size() - 1)]) + " of the wanted text)";
    return "at word " + std::to_string(i) + line + ": got \"" + around(Got) + "\" want \"" + around(Want) + "\"";
}

}  // namespace e2etest
