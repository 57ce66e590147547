// Fixtures for the printing tests: a printable document that prints a test document, the
// hidden control that owns it, a virtual printer (CI has no printer), hand-laid pages of draw
// items with a fixed line height (so page breaks are predictable), and the page dump.
//
// The page dump has one line per page:
//     page <n>: di <StartDrawItemNo>[ part <StartPart>] y=<StartY>[ y2=<StartY2>] h=<DocumentHeight>[ notes=<count>]
//         [ lastnote=<LastNotePart>][ continued=<From>[+<Height>][,<From>...]]
// (continued: the notes carried over from earlier pages, each from its y From; +Height when it
// goes on again, with the height it takes on the page)
// Numbers are written shortest (10, 12.5). Example:
//     page 1: di 0 y=0 h=1000
//     page 2: di 10 y=1000 h=300
//
// Hand layout (LayoutPrintable): lines separated by "|", pieces separated by blanks; a piece is
// "I" (the whole item I) or "I:O+L" (L characters of text item I from offset O), optionally
// followed by "*H" for a piece H high (else the line height given). Every character is 10 wide,
// any other item 20; lines stack from 0 and a line is as high as its highest piece. The first
// piece of a line starts it (FromNewLine; FromNewPara when the piece starts its item and the
// item starts a paragraph).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"

namespace rvtest {

// The virtual printer: a resolution and a page size in device pixels.
struct TRVTestVirtualPrinter {
    Integer PixelsPerInch = 600;
    TRVCoord PageWidth = 4960, PageHeight = 7016;  // A4 at 600 dpi
    // Screen = 96 (the style's units), device = the printer's resolution.
    TRVScreenAndDevice Sad(Integer ScreenPPI = 96) const;
};

// A printable document for tests: hooks log into Log (shared with a recording canvas when the
// test points it there), footnote documents come from Footnotes.
class TRVTestPrintableData : public TCustomMultiPagePtblRVData {
public:
    using TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData;
    String ClassName() const override { return u"TRVTestPrintableData"; }

    std::vector<std::string>* Log = nullptr;  // not owned; nothing is logged when null
    bool MainDocument = true;
    TRVColor DocColor = 0;
    TRVBackgroundProperties* Back = nullptr;  // not owned
    TRVCoord SeparatorHeight = 0;
    Integer MinPrintedItemNo = 0, MaxPrintedItemNo = -1;  // -1: up to the last item
    std::map<const TCustomRVItemInfo*, TRVFootnotePtblRVData*> Footnotes;  // not owned

    TRVColor GetColor() override { return DocColor; }
    TRVBackgroundProperties* GetBackground() override { return Back; }
    bool IsMainPrintableDocument() override { return MainDocument; }
    TRVCoord GetNoteSeparatorHeight() override { return SeparatorHeight; }
    TRVFootnotePtblRVData* GetFootnoteRVData(TCustomRVItemInfo* Footnote) override {
        auto it = Footnotes.find(Footnote);
        return it == Footnotes.end() ? nullptr : it->second;
    }
    void GetPrintableItemsRange(Integer& MinItemNo, Integer& MaxItemNo) override {
        MinItemNo = MinPrintedItemNo;
        MaxItemNo = MaxPrintedItemNo < 0 ? ItemCount() - 1 : MaxPrintedItemNo;
    }
    void DoPagePrepaint(TRVFMXCanvas*, Integer PageNo, bool, bool, bool, bool PageInRange) override;
    void DoPagePostpaint(TRVFMXCanvas*, Integer PageNo, bool, bool, bool, bool PageInRange) override;
    void DoDrawHyperlink(TCustomRVData*, Integer ItemNo, const fmx::TRectF& Rect) override;
    void DoDrawCheckpoint(TCustomRVData*, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
};

// The hidden control that owns a printable document.
class TRVTestPrintControl : public TCustomRodoVuda {
public:
    TRVTestPrintControl();
    String ClassName() const override { return u"TRVTestPrintControl"; }
    TRVTestPrintableData* Data() const { return static_cast<TRVTestPrintableData*>(RVData.get()); }
};

// The hidden control of a print job whose root document is the main printable document
// (margins, page kinds, headers and footers). No control margins; 400 x 1000 until formatting
// sizes it to the text area of a page.
class TRVTestMainPrintControl : public TCustomRodoVuda {
public:
    TRVTestMainPrintControl();
    String ClassName() const override { return u"TRVTestMainPrintControl"; }
    TPrintableRVData* Data() const { return static_cast<TPrintableRVData*>(RVData.get()); }
};

// Lays out the printable document's draw items by hand (see the top of the file).
void LayoutPrintable(TCustomPrintableRVData* Doc, const std::string& Description, TRVCoord LineHeight);

// A draw item that continues over pages in parts of at most the room given (never below
// MinPart): it stands in for a tall picture or a table.
class TRVTestTallDrawItem : public TRVMultiDrawItemInfo {
public:
    String ClassName() const override { return u"TRVTestTallDrawItem"; }
    TRVCoord MinPart = 1;
    bool InitSplit(const TRVScreenAndDevice&, bool, TRVCoord) override;
    bool CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice&, bool, bool, bool, bool, TRVCoord) override {
        return Y >= MinPart;
    }
    bool SplitAt(TRVCoord Y, const TRVScreenAndDevice&, bool, TRVNoteListOwner&, TRVCoord&, bool, bool, TRVCoord) override;
};

// Replaces draw item DItemNo by a tall draw item of the same place and size.
TRVTestTallDrawItem* MakeTallDrawItem(TCustomPrintableRVData* Doc, Integer DItemNo, TRVCoord MinPart = 1);

// The page dump (see the top of the file).
std::string DumpPages(TCustomMultiPagePtblRVData* Doc);

}  // namespace rvtest
