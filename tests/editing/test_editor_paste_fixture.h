// The fixture of the paste, cut and drop tests: an editor control over the fixed-advance style
// sheet (every character 10 wide), an empty clipboard (the in-process one of the offscreen
// platform) before and after each test, counted beeps and changes, opening retries that do not
// wait, and a folder for the files that are pasted and dropped.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "EditDataTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "layout/fmxRVClipboardWinFM.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "fmx/Clipboard.h"
#include "os/Sound.h"
#include "rtl/FileUtils.h"

namespace pastetest {

using editdatatest::Dump;
using editdatatest::Narrow;

// The items' texts in order, "#" for an item without text (a picture), "|" before each new
// paragraph.
inline std::string Text(TCustomRodoVudaEdit* Ed) {
    std::string r;
    TCustomRVData* d = Ed->RVData.get();
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        if (i > 0 && d->IsParaStart(i)) r += '|';
        r += d->GetItemStyle(i) >= 0 ? Narrow(d->GetItemText(i)) : std::string("#");
    }
    return r;
}

inline std::string Bytes(rtl::TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// The bytes of a small PNG picture.
inline std::string PngBytes() {
    fmx::TBitmap bmp(3, 2);
    bmp.Clear(0xFF336699u);
    rtl::TMemoryStream s;
    bmp.SaveToStream(&s, u".png");
    return Bytes(s);
}

class PasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init =
            (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(), fmxRVItemGraphicInitialization(), true);
        (void)init;
        fmx::SetClipboardContent({});
        SavedSleep = RVClipboardSleep;
        RVClipboardSleep = [](Integer) {};
        SavedBeeper = os::SetBeeper([this] { ++Beeps; });
        Style = lbtest::MakeFixedAdvanceStyle();
        Style->SetUseSound(true);
        while (Style->TextStyles()->Count() < 4) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 4) Style->ParaStyles()->Add();
        E = MakeEditor();
        char tmpl[] = "/tmp/rvpasteXXXXXX";
        const char* dir = mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        Dir = dir;
    }
    void TearDown() override {
        for (auto& e : Editors) e->SetTempCanvas(nullptr);
        Editors.clear();
        Style.reset();
        while (RVClipboard()->OpenCount() > 0) RVClipboard()->Abort();
        fmx::SetClipboardContent({});
        os::SetBeeper(SavedBeeper);
        RVClipboardSleep = SavedSleep;
        for (const std::string& f : Files) std::remove(f.c_str());
        if (!Dir.empty()) std::remove(Dir.c_str());
    }

    // A new editor over the style sheet (kept until the test ends).
    TRodoVudaEdit* MakeEditor() {
        auto e = std::make_unique<TRodoVudaEdit>();
        e->SetBounds(0, 0, 400, 300);
        e->SetStyle(Style.get());
        e->SetTempCanvas(Screen.Canvas());
        e->OnChange = [this](rtl::TObject*) { ++Changes; };
        Editors.push_back(std::move(e));
        return Editors.back().get();
    }

    // Adds "text/style/para" words to editor Ed (para -1 continues the paragraph, "_" is no
    // text) and formats it.
    static void Build(TCustomRodoVudaEdit* Ed, const std::string& Words) {
        for (const std::string& w : editdatatest::SplitWords(Words)) {
            editdatatest::TTextWord t;
            ASSERT_TRUE(editdatatest::ParseTextWord(w, t)) << w;
            Ed->RVData->AddNL(t.Chars(), t.StyleNo, t.ParaNo);
        }
        Ed->Format();
    }
    void Build(const std::string& Words) { Build(E, Words); }
    std::string Dump(TCustomRodoVudaEdit* Ed = nullptr) const { return pastetest::Dump((Ed ? Ed : E)->RVData.get()); }
    // Selects, as a selection change does (the caret follows).
    static void Select(TCustomRodoVudaEdit* Ed, Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        Ed->RVData->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        Ed->RVData->DoOnSelection(false);
    }
    // Puts the caret at an item position.
    static void Caret(TCustomRodoVudaEdit* Ed, Integer ItemNo, Integer Offs) { Select(Ed, ItemNo, Offs, ItemNo, Offs); }
    void Caret(Integer ItemNo, Integer Offs) { Caret(E, ItemNo, Offs); }
    // The whole document as RVF.
    static std::string Rvf(TCustomRodoVudaEdit* Ed) {
        rtl::TMemoryStream s;
        EXPECT_TRUE(Ed->SaveRVFToStream(&s, false));
        return Bytes(s);
    }
    // The selection as "start item:offset-end item:offset".
    static std::string Sel(TCustomRodoVudaEdit* Ed) {
        Integer a, b, c, d;
        Ed->RVData->GetSelectionBounds(a, b, c, d, true);
        return std::to_string(a) + ":" + std::to_string(b) + "-" + std::to_string(c) + ":" + std::to_string(d);
    }

    // A file in the test's folder with the given bytes; its name.
    String File(const std::string& Name, const std::string& Content) {
        const std::string path = Dir + "/" + Name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(Content.data(), 1, Content.size(), f);
            std::fclose(f);
        }
        Files.push_back(path);
        return String(path.begin(), path.end());
    }
    // The clipboard's new content: named formats (registered names) and platform formats.
    static void PutClipboard(const fmx::TClipboardContent& C) { ASSERT_TRUE(fmx::SetClipboardContent(C)); }
    static std::string Named(const std::string& Name) {
        return "application/x-qt-windows-mime;value=\"" + Name + "\"";
    }
    // The file list of the clipboard as file: URLs.
    static std::string UriList(const std::vector<String>& Names) {
        std::string r;
        for (const String& n : Names) r += "file://" + rtl::ToUTF8(n) + "\r\n";
        return r;
    }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TRVStyle> Style;
    std::vector<std::unique_ptr<TRodoVudaEdit>> Editors;
    TRodoVudaEdit* E = nullptr;
    int Beeps = 0, Changes = 0;
    std::string Dir;
    std::vector<std::string> Files;
    os::TBeeper SavedBeeper;
    std::function<void(Integer)> SavedSleep;
};

}  // namespace pastetest
