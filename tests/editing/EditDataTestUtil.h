// The fixture of the editor-data tests: a control whose root document is a TRVEditRVData, that
// plays the editor control for it (undo control and edit-data control, logging), over the
// fixed-advance style sheet of the layout tests (every character 10 wide). Dump gives the items
// as "text/style/para[flags]" with the checkpoints, for tables of before/after.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layout/LineBreakTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndoRecords.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"

namespace editdatatest {

// The editor data with its formatting calls logged.
class TLoggingEditData : public TRVEditRVData {
public:
    using TRVEditRVData::TRVEditRVData;
    std::vector<std::string> Log;
    bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation) override {
        if (depth == 0) Log.push_back("format");
        return TRVEditRVData::Format_(OnlyResized, ForceFormat, NoScroll, depth, Canvas, ARVCanvas, OnlyTail,
            NoCaching, Reformatting, CallOnFormat, AbsRotation);
    }
    void NotifyFormatParas() override { Log.push_back("formatparas"); }
    // Destruction notifications of items, as "<action> <text>".
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData) override {
        if (Action == rviaDestroying) Log.push_back("destroying " + std::string(Text.begin(), Text.end()));
        if (Action == rviaMovingToUndoList) Log.push_back("toundo " + std::string(Text.begin(), Text.end()));
        TRVEditRVData::ItemAction(Action, Item, Text, RVData);
    }
    void ControlAction(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, TCustomRVItemInfo* Item) override {
        if (Action == rvcaDestroyInUndoList) Log.push_back("destroyinundolist " + std::to_string(ItemNo));
        TRVEditRVData::ControlAction(RVData, Action, ItemNo, Item);
    }
    // The measuring interface of the fixture paints nothing.
    void InvalidateRect(const fmx::TRectF& R, bool FromLiveSpelling) override { (void)R, (void)FromLiveSpelling; }
};

// The editor control of the editor fixtures over document data TData: the undo control and the
// edit-data control with nothing to do but count change notifications. A fixture's editor
// derives from it and overrides or adds only what its tests watch (its control interfaces).
template <class TData>
class TTestEditorOf : public TCustomRodoVuda, public IRVUndoControl, public IRVEditDataControl {
public:
    TTestEditorOf()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    TData* Data() const { return static_cast<TData*>(RVData.get()); }
    // IRVUndoControl
    void BeginUpdate() override {}
    void EndUpdate() override {}
    IRVUndoControl* GetTopLevelEditor() override { return this; }
    IRVUndoControl* GetParentEditor() override { return nullptr; }
    TRVUndoType UndoAction() override { return Data()->UndoList->CurrentUndoType(); }
    TRVUndoType RedoAction() override { return Data()->RedoList->CurrentUndoType(); }
    void DoUndo(bool) override {}
    void DoRedo(bool) override {}
    Cardinal UndoStepsRun() override { return RVUndoStepsRun(); }
    // IRVEditDataControl
    void SetModified(bool) override {}
    void CurTextStyleChanged() override {}
    void CurParaStyleChanged() override {}
    void Change() override { ++Changes; }

    int Changes = 0;
};

// The editor control of the editor-data tests: updates, the modified flag, the current styles
// and change notifications logged.
class TTestEditor : public TTestEditorOf<TLoggingEditData> {
public:
    String ClassName() const override { return u"TTestEditor"; }
    // IRVUndoControl
    void BeginUpdate() override { Log.push_back("beginupdate"); }
    void EndUpdate() override { Log.push_back("endupdate"); }
    // IRVEditDataControl
    void SetModified(bool Value) override { Modified = Value; }
    void CurTextStyleChanged() override { Log.push_back("curtext " + std::to_string(Data()->CurTextStyleNo())); }
    void CurParaStyleChanged() override { Log.push_back("curpara " + std::to_string(Data()->CurParaStyleNo())); }
    void Change() override { Log.push_back("change"); }

    bool Modified = true;
    std::vector<std::string> Log;
};

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The items of D: "text/style/para" with flags S (continues the line), B (line break), P (page
// break), L/R (clear), T=tag, C=checkpoint name; then the end checkpoint and the checkpoint count
// when there are checkpoints. The checkpoint chain is checked for order and links on the way.
inline std::string Dump(TCustomRVData* D) {
    std::string r;
    Integer cps = 0;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* it = D->GetItem(i);
        if (!r.empty()) r += ' ';
        r += Narrow(it->ItemText) + "/" + std::to_string(it->StyleNo) + "/" + std::to_string(it->ParaNo);
        std::string f;
        if (it->SameAsPrev()) f += 'S';
        if (it->BR()) f += 'B';
        if (it->PageBreakBefore()) f += 'P';
        if (it->ClearLeft()) f += 'L';
        if (it->ClearRight()) f += 'R';
        if (!it->Tag.empty()) f += "T=" + Narrow(it->Tag);
        if (it->Checkpoint) {
            f += "C=" + Narrow(it->Checkpoint->Name);
            ++cps;
            EXPECT_EQ(it->Checkpoint->ItemInfo, it) << "checkpoint of item " << i;
        }
        if (!f.empty()) r += "[" + f + "]";
    }
    // The chain: every item checkpoint once, in item order.
    Integer chained = 0, lastNo = -1;
    for (TRVCPInfo* cp = D->FirstCP; cp; cp = cp->Next) {
        ++chained;
        const Integer no = D->GetItemNo(cp->ItemInfo);
        EXPECT_GT(no, lastNo) << "checkpoint chain out of order";
        lastNo = no;
        if (!cp->Next) {
            EXPECT_EQ(cp, D->LastCP);
        }
        if (chained > D->ItemCount()) break;
    }
    EXPECT_EQ(chained, cps) << "checkpoints in the chain";
    if (D->NotAddedCP) {
        r += " end=" + Narrow(D->NotAddedCP->Name);
        ++cps;
    }
    if (cps > 0 || D->CPCount != 0) r += " cp=" + std::to_string(D->CPCount);
    return r;
}

// The space-separated words of Words, empty ones left out.
inline std::vector<std::string> SplitWords(const std::string& Words) {
    std::vector<std::string> r;
    size_t p = 0;
    while (p < Words.size()) {
        size_t q = Words.find(' ', p);
        if (q == std::string::npos) q = Words.size();
        if (q > p) r.push_back(Words.substr(p, q - p));
        p = q + 1;
    }
    return r;
}

// A "text/style/para" word of the fixtures' documents.
struct TTextWord {
    std::string Text;  // as written ("_" stands for no text)
    Integer StyleNo = 0, ParaNo = 0;
    // Text with "_" as the empty text.
    std::u16string Chars() const { return Text == "_" ? std::u16string() : std::u16string(Text.begin(), Text.end()); }
};

// Reads W into Out; false when W has not the two slashes.
inline bool ParseTextWord(const std::string& W, TTextWord& Out) {
    const size_t a = W.find('/');
    const size_t b = a == std::string::npos ? a : W.find('/', a + 1);
    if (b == std::string::npos) return false;
    Out.Text = W.substr(0, a);
    Out.StyleNo = std::stoi(W.substr(a + 1, b - a - 1));
    Out.ParaNo = std::stoi(W.substr(b + 1));
    return true;
}

// The set-up shared by the editor fixtures, over the test editor class TEditor (whose Data()
// answers its document data).
template <class TEditor>
class EditDataTestOf : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        Style = lbtest::MakeFixedAdvanceStyle();
        while (Style->TextStyles()->Count() < 4) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 4) Style->ParaStyles()->Add();
        E = std::make_unique<TEditor>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        if (E) E->SetTempCanvas(nullptr);
        E.reset();
        Style.reset();
    }
    auto* D() const { return E->Data(); }
    // Adds items from "text/style/para" words (para -1 continues the paragraph; "|" is a
    // break item); "" text by "_". A fixture adds its own kinds of words through BuildWord.
    void Build(const std::string& Words) {
        for (const std::string& w : SplitWords(Words)) {
            if (BuildWord(w)) continue;
            if (w == "|") {
                D()->AddItem(u"", new TRVBreakItemInfo(D()));
                continue;
            }
            TTextWord t;
            ASSERT_TRUE(ParseTextWord(w, t)) << w;
            D()->AddNL(t.Chars(), t.StyleNo, t.ParaNo);
        }
    }
    void Format() { E->Format(); }

    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TEditor> E;

protected:
    // A word the fixture adds itself: true when it was one.
    virtual bool BuildWord(const std::string& W) {
        (void)W;
        return false;
    }
};

using EditDataTest = EditDataTestOf<TTestEditor>;

}  // namespace editdatatest
