// The fixture of the page-layout tests: a source document over the recording graphic interface
// (characters 10 wide, lines 16 high at any resolution), the hidden print control whose root
// document is the main printable document, a virtual printer of 600 dpi with an A4 page
// (4960 x 7016 device pixels), margins in millimetres, and header, footer, note and box
// documents made over small source documents of their own.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSidenote.h"
#include "foundation/fmxRVCanvasFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestPrintable.h"

namespace pagelayouttest {

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

inline std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Device pixels at 600 dpi as millimetres, to 0.01.
inline std::string MM(TRVCoord V) {
    return RVTestNum(static_cast<TRVCoord>(std::round(V * 25.4 / 600 * 100) / 100));
}

class PageLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(),
                                     fmxRVItemGraphicInitialization(), fmxRVNoteInitialization(),
                                     fmxRVSidenoteInitialization(), true);
        (void)init;
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        Src = std::make_unique<TRVTestFormattedData>();
        Src->UseSeqList = true;
        GI = dynamic_cast<TRVTestGraphicInterface*>(Src->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Ctrl = std::make_unique<rvtest::TRVTestMainPrintControl>();
        Ctrl->SetStyle(Style());
        M()->SetSourceRVData(Src.get());
        TRVPrintSettings& p = M()->Print;
        p.VirtualPrinterActive = true;
        p.VirtualPrinterPixelsPerInch = 600;
        p.VirtualPrinterPageWidth = 4960;
        p.VirtualPrinterPageHeight = 7016;
        p.Units = rvuMillimeters;
        M()->HeaderY = 10;
        M()->FooterY = 10;
    }
    void TearDown() override {
        Notes.clear();  // the printable documents go before their control and the items they share
        Ctrl.reset();
        Sources.clear();
        Src.reset();
    }
    TRVStyle* Style() { return Src->GetRVStyle(); }
    TPrintableRVData* M() { return Ctrl->Data(); }
    TRVFMXCanvas* Canvas() { return TRVTestGraphicInterface::FakeCanvas(0); }

    void SetMargins(TRVLength L, TRVLength T, TRVLength R, TRVLength B) {
        M()->Print.LeftMargin = L;
        M()->Print.TopMargin = T;
        M()->Print.RightMargin = R;
        M()->Print.BottomMargin = B;
    }
    // A source document of Lines paragraphs holding Text each, on the source's style sheet.
    TRVTestFormattedData* MakeSource(Integer Lines, const char16_t* Text = u"h") {
        auto src = std::make_unique<TRVTestFormattedData>(false);
        src->SetRVStyle(Style());
        src->UseSeqList = true;
        for (Integer k = 0; k < Lines; ++k) src->AddText(Text);
        Sources.push_back(std::move(src));
        return Sources.back().get();
    }
    // A header or footer of Lines one-character lines (16 device pixels each) in Slot.
    TRVHeaderFooterRVData* MakeHF(std::unique_ptr<TRVHeaderFooterRVData>& Slot, Integer Lines,
        const char16_t* Text = u"h") {
        Slot = std::make_unique<TRVHeaderFooterRVData>(Ctrl.get(), MakeSource(Lines, Text), M());
        return Slot.get();
    }
    void Prepare() { M()->PrepareFormatting(fmx::TPoint{600, 600}, Canvas()); }
    // Prepares, formats and paginates (footnotes first, boxes after), as the print component does.
    Integer FormatAll() {
        Prepare();
        M()->ClearTemporal();
        M()->Format(true, false, Canvas());
        for (auto& n : Notes) {
            n->Left = M()->TmpMNormal.Left;
            n->Width = M()->GetPageWidth() - (M()->TmpMNormal.Left + M()->TmpMNormal.Right);
            n->FormatInRect(Canvas());
        }
        const Integer pages = M()->FormatPages(1);
        RVFormatSidenotes(M(), M(), rvhftNormal, Canvas());
        M()->FinalizeFormatPages();
        return pages;
    }
    // A footnote item at the end of the source, with its text, and its printable document.
    TRVFootnoteItemInfo* AddFootnote(const char16_t* Text) {
        auto* note = new TRVFootnoteItemInfo(Src.get());
        note->Document()->AddNLW(Text, 0, 0);
        note->SetSameAsPrev(true);
        Src->AddItem(u"", note);
        auto doc = std::make_unique<TRVFootnotePtblRVData>(Ctrl.get(), note->Document(), M());
        doc->Footnote = note;
        doc->ParentDrawsBack = true;
        doc->Transparent = true;
        Notes.push_back(std::move(doc));
        M()->Print.FootnoteRVData = [this](TCustomRVItemInfo* Item) -> TRVFootnotePtblRVData* {
            for (auto& n : Notes)
                if (n->Footnote == Item) return n.get();
            return nullptr;
        };
        return note;
    }
    // A sidenote (or text box) in document D with Text; its box and position are the caller's.
    template <class T>
    T* AddBox(TCustomRVData* D, const char16_t* Text) {
        auto* note = new T(D);
        note->Document()->AddNLW(Text, 0, 0);
        note->SetSameAsPrev(true);
        D->AddItem(u"", note);
        return note;
    }
    std::string Draw(Integer PageNo) {
        GI->ClearLog();
        M()->DrawPage(PageNo, PageNo, Canvas(), true, false, false);
        return GI->LogText();
    }

    std::unique_ptr<TRVTestFormattedData> Src;
    std::vector<std::unique_ptr<TRVTestFormattedData>> Sources;
    std::vector<std::unique_ptr<TRVFootnotePtblRVData>> Notes;
    std::unique_ptr<rvtest::TRVTestMainPrintControl> Ctrl;
    TRVTestGraphicInterface* GI = nullptr;
};

}  // namespace pagelayouttest
