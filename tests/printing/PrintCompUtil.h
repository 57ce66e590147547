// The fixture of the print-component tests: a viewer control as the source (on the measuring
// graphic interface: characters 10 wide, lines 16 high at any resolution), a print component with
// the virtual printer at 96 dpi (794 x 1123 pixels, margins of 20 mm = 75.59 pixels, so a page holds
// 60 lines), a scratch image as the virtual printer's canvas, and dumps of the note lists.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVNote.h"
#include "fmx/Canvas.h"
#include "fmx/Printer.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestPrintable.h"

namespace printcomptest {

// The recording interface with a printer canvas for formatting with a platform printer: a small
// image canvas, freed by DestroyCompatibleCanvas.
class TRVTestPrinterGraphicInterface : public TRVTestGraphicInterface {
public:
    void CreatePrinterCanvas(fmx::TCanvas*& Canvas, void*& ExtraData) override {
        auto holder = std::make_unique<TPrinterCanvas>();
        Canvas = &holder->Canvas;
        ExtraData = holder.release();
    }
    void DestroyCompatibleCanvas(fmx::TCanvas* Canvas, void* ExtraData) override {
        (void)Canvas;
        std::unique_ptr<TPrinterCanvas> holder(static_cast<TPrinterCanvas*>(ExtraData));
    }

private:
    struct TPrinterCanvas {
        QImage Image{8, 8, QImage::Format_ARGB32_Premultiplied};
        fmx::TCanvas Canvas{&Image, fmx::ckImage};
    };
};

inline std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TRVTestPrinterGraphicInterface>(); }

class PrintCompTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init =
            (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(), fmxRVNoteInitialization(), true);
        (void)init;
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        Style = std::make_unique<TRVStyle>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        while (Style->TextStyles()->Count() < 1) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Src = std::make_unique<TRodoVuda>();
        Src->SetStyle(Style.get());
        Src->SetLeftMargin(0);
        Src->SetRightMargin(0);
        Src->SetTopMargin(0);
        Src->SetBottomMargin(0);
        P = std::make_unique<TRVPrint>();
        P->VirtualPrinter.Active = true;
        Scratch = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        ScratchCanvas = std::make_unique<fmx::TCanvas>(&Scratch, fmx::ckImage);
        P->VirtualPrinter.Canvas = ScratchCanvas.get();
    }
    void TearDown() override {
        P.reset();  // shares the source's items
        Src.reset();
        ScratchCanvas.reset();
        Style.reset();
    }
    TCustomRVData* Doc() { return Src->RVData.get(); }
    // Lines one-character paragraphs.
    void AddLines(Integer Lines) {
        for (Integer k = 0; k < Lines; ++k) Doc()->AddNLW(u"h", 0, 0);
    }
    // A note of Lines one-character paragraphs at the end of the source's last paragraph.
    template <class T>
    T* AddNote(Integer Lines = 1) {
        auto* note = new T(Doc());
        for (Integer k = 0; k < Lines; ++k) note->Document()->AddNLW(u"n", 0, 0);
        note->SetSameAsPrev(true);
        Doc()->AddItem(u"", note);
        Doc()->GetItem(Doc()->ItemCount() - 1)->SetSameAsPrev(true);  // in the paragraph before
        return note;
    }
    Integer Format() {
        P->AssignSource(Src.get());
        return P->FormatPages();
    }
    // "index:page" of every entry of the endnote page list, blank-separated ("-" without a list).
    std::string EndnotePages() {
        TRVEndnoteList* l = P->rv()->FEndnotes.get();
        if (!l) return "-";
        std::string s;
        for (const TRVEndnotePage& e : l->Pages)
            s += (s.empty() ? "" : " ") + std::to_string(e.Index) + ":" + std::to_string(e.Page);
        return s;
    }
    // The drawing calls of page PageNo on the recording interface.
    std::string Draw(Integer PageNo) {
        GI->ClearLog();
        P->DrawPage(PageNo, TRVTestGraphicInterface::FakeCanvas(0), false);
        return GI->LogText();
    }

    std::unique_ptr<TRVStyle> Style;
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<TRodoVuda> Src;
    std::unique_ptr<TRVPrint> P;
    QImage Scratch;
    std::unique_ptr<fmx::TCanvas> ScratchCanvas;
};

}  // namespace printcomptest
