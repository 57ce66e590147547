// The fixture of the printing tests: a source document over the recording graphic interface
// (characters 10 wide), the hidden print control whose printable document shares the source's
// items, and paragraphs built from a compact list (so that hand-laid lines of a fixed height
// give predictable page breaks).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVNote.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestPrintable.h"

namespace printtest {

using rvtest::DumpPages;
using rvtest::LayoutPrintable;
using rvtest::TRVTestFormattedData;
using rvtest::TRVTestPrintableData;
using rvtest::TRVTestPrintControl;
using rvtest::TRVTestStart;

inline std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A paragraph of the compact list: its number of lines, its paragraph style and whether a page
// break stands before it.
struct TPara {
    Integer Lines = 1;
    Integer ParaNo = 0;
    bool PageBreak = false;
};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), fmxRVItemBreaksInitialization(),
                                     fmxRVItemGraphicInitialization(), fmxRVNoteInitialization(), true);
        (void)init;
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
        Src = std::make_unique<TRVTestFormattedData>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Src->GetRVStyle()->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        // Paragraph styles 1..4: keep lines together, keep with next, widow/orphan control,
        // a coloured background with a border.
        TParaInfos* paras = Style()->ParaStyles();
        while (paras->Count() < 5) paras->Add();
        paras->Items(1)->SetOptions(TRVParaOptions{rvpaoKeepLinesTogether});
        paras->Items(2)->SetOptions(TRVParaOptions{rvpaoKeepWithNext});
        paras->Items(3)->SetOptions(TRVParaOptions{rvpaoWidowOrphanControl});
        Ctrl = std::make_unique<TRVTestPrintControl>();
        Ctrl->SetStyle(Style());
        P()->SetSourceRVData(Src.get());
    }
    void TearDown() override {
        Ctrl.reset();  // the printable document goes before the items it shares
        Src.reset();
    }
    TRVStyle* Style() { return Src->GetRVStyle(); }
    TRVTestPrintableData* P() { return Ctrl->Data(); }

    // One text item per paragraph, one character per line; the layout puts each character on
    // a line of its own, LineHeight high.
    std::string Build(const std::vector<TPara>& Paras) {
        std::string layout;
        for (const TPara& p : Paras) {
            const Integer no = Src->AddText(std::u16string(static_cast<size_t>(p.Lines), u'x'), 0,
                TRVTestStart::Para, p.ParaNo);
            if (p.PageBreak) Src->GetItem(no)->SetPageBreakBefore(true);
            for (Integer l = 1; l <= p.Lines; ++l) {
                if (!layout.empty()) layout += " | ";
                layout += std::to_string(no) + ":" + std::to_string(l) + "+1";
            }
        }
        return layout;
    }
    std::string Paginate(const std::vector<TPara>& Paras, TRVCoord PageHeight = 1000, TRVCoord LineHeight = 100) {
        LayoutPrintable(P(), Build(Paras), LineHeight);
        P()->Paginate(PageHeight);
        return DumpPages(P());
    }
    // Draw items of every page: "1: 0..9" one line per page (part shown when the page starts
    // inside a draw item).
    std::string Ranges() {
        std::string s;
        for (Integer p = 1; p <= P()->Pages->Count(); ++p) {
            Integer a = 0, b = 0, part = 0;
            P()->GetDrawItemsRange(p, a, b, part);
            s += std::to_string(p) + ": " + std::to_string(a) + ".." + std::to_string(b);
            if (part >= 0) s += " part " + std::to_string(part);
            s += "\n";
        }
        return s;
    }

    std::unique_ptr<TRVTestFormattedData> Src;
    std::unique_ptr<TRVTestPrintControl> Ctrl;
    TRVTestGraphicInterface* GI = nullptr;
};

}  // namespace printtest
