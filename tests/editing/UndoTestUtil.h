// The fixture of the undo tests: a formatted root document (the formatting driver's fixture: every
// character 10 wide, lines 16 high) that also plays the editing document data for the undo list:
// it owns an undo and a redo list and switches the destination of new records the way the editor
// data does (a step opens a group, markers reset the destination), and logs every call the list
// makes of it. A test editor control logs its update lock and holds a chain of cell editors.
// A recording record logs its queries and its undo.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/fmxRVUndo.h"
#include "layout/test_driver_fixture.h"

namespace undotest {

using rvtest::TRVTestStart;

inline std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// An editor control (or a cell editor inside one) as the undo list sees it.
class TTestControl : public IRVUndoControl {
public:
    explicit TTestControl(std::string AName, std::vector<std::string>* ALog) : Name(std::move(AName)), Log(ALog) {}
    void BeginUpdate() override { Log->push_back(Name + " beginupdate"); }
    void EndUpdate() override { Log->push_back(Name + " endupdate"); }
    IRVUndoControl* GetTopLevelEditor() override { return TopLevel ? TopLevel : this; }
    IRVUndoControl* GetParentEditor() override { return Parent; }
    TRVUndoType UndoAction() override { return UndoSteps > 0 ? rvutTyping : rvutNone; }
    TRVUndoType RedoAction() override { return RedoSteps > 0 ? rvutTyping : rvutNone; }
    // A stuck control (read-only, or refused by its change gate) is asked and does nothing; one
    // asked for ever stops the test with an exception.
    void DoUndo(bool) override {
        Log->push_back(Name + " undo");
        if (Stuck) return Refuse();
        --UndoSteps;
        ++StepsRun;
    }
    void DoRedo(bool) override {
        Log->push_back(Name + " redo");
        if (Stuck) return Refuse();
        --RedoSteps;
        ++StepsRun;
    }
    void Refuse() {
        if (++Refused > 1000) throw std::runtime_error(Name + " asked for ever");
    }
    int Refused = 0;
    Cardinal UndoStepsRun() override { return StepsRun; }
    bool Stuck = false;
    Cardinal StepsRun = 0;
    std::string Name;
    std::vector<std::string>* Log;
    IRVUndoControl* TopLevel = nullptr;
    IRVUndoControl* Parent = nullptr;
    Integer UndoSteps = 0, RedoSteps = 0;
};

enum TTestUndoDest { tdNone, tdUndo, tdRedo };

class TUndoDoc : public drivertest::TDriverDoc, public IRVUndoEditData {
public:
    TUndoDoc() : UndoList(this), RedoList(this) {}
    ~TUndoDoc() override {
        // The records may touch the document while they are freed.
        UndoList.Clear();
        RedoList.Clear();
    }

    // ---- IRVUndoEditData, after the editor data's rules
    TRVUndoList* GetUndoList() override {
        if (UndoDest == tdUndo && UndoList.Limit != 0) return &UndoList;
        if (UndoDest == tdRedo) return &RedoList;
        return nullptr;
    }
    IRVUndoControl* GetUndoControl() override { return Control; }
    rtl::TObject* GetUndoEditor() override { return nullptr; }
    void BeginRedoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption) override {
        Log("beginredo " + std::to_string(UndoType));
        UndoDest = tdRedo;
        if (!RedoList.BeginItem(UndoType, Caption, CurItemNo, CurOffs, nullptr)) UndoDest = tdNone;
    }
    void BeginNamedUndoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption, bool AllowFinalize) override {
        (void)AllowFinalize;
        Log("beginundo " + std::to_string(UndoType));
        UndoDest = tdUndo;
        if (!UndoList.BeginItem(UndoType, Caption, CurItemNo, CurOffs, nullptr)) UndoDest = tdNone;
    }
    void BeginUndoSequence(TRVUndoType UndoType) { BeginNamedUndoSequence(UndoType, u"", true); }
    void BeginUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString&) override {
        Log("undo begin2");
        UndoList.AddBeginGroup2(UndoType, u"", CurItemNo, CurOffs, nullptr);
        UndoDest = tdNone;
    }
    void EndUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString&) override {
        Log("undo end2");
        UndoList.AddEndGroup2(UndoType, u"", CurItemNo, CurOffs, nullptr);
        UndoDest = tdNone;
    }
    void BeginRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString&) override {
        Log("redo begin2");
        RedoList.AddBeginGroup2(UndoType, u"", CurItemNo, CurOffs, nullptr);
        UndoDest = tdNone;
    }
    void EndRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString&) override {
        Log("redo end2");
        RedoList.AddEndGroup2(UndoType, u"", CurItemNo, CurOffs, nullptr);
        UndoDest = tdNone;
    }
    void LaterSetBackLiveSpellingTo(Integer ItemNo, Integer Offs, bool) override {
        Log("spelling " + std::to_string(ItemNo) + "," + std::to_string(Offs));
    }
    void UndoSetCaret(Integer ItemNo, Integer Offs) override {
        Log("caret " + std::to_string(ItemNo) + "," + std::to_string(Offs));
        CurItemNo = ItemNo;
        CurOffs = Offs;
    }
    void DoAfterFormatAndCaretPositioning(bool) override { Log("afterformatcaret"); }
    void CallStyleChangeEvents() override { Log("stylechange"); }

    // ---- formatting seen from outside
    // Partial formatting; a full pass notifies too, but is logged as "format".
    void NotifyFormatParas() override {
        if (FFormatting == 0) Log("formatparas");
    }
    bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* ACanvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation) override {
        if (depth == 0) Log("format");
        ++FFormatting;
        struct TDone {
            Integer& N;
            ~TDone() { --N; }
        } done{FFormatting};
        return TDriverDoc::Format_(OnlyResized, ForceFormat, NoScroll, depth, ACanvas, ARVCanvas, OnlyTail, NoCaching,
            Reformatting, CallOnFormat, AbsRotation);
    }

    // Types one character at the caret: the text changes and the undo list records it (an
    // ordinary edit, so the redo list is emptied).
    void Type(Char c) {
        RedoList.Clear();
        BeginUndoSequence(rvutTyping);
        TRVUnicodeString text = GetItemText(CurItemNo);
        text.insert(text.begin() + (CurOffs - 1), c);
        SetItemText(CurItemNo, text);
        UndoList.AddTyping(CurItemNo, CurOffs, nullptr);
        ++CurOffs;
    }

    // The log entries that start with one of the given words; the records' reformatting
    // queries (" rf1", " rf2") only with Queries.
    std::string Filtered(std::initializer_list<const char*> Words, bool Queries = false) const {
        std::string r;
        for (const auto& e : Events) {
            if (!Queries && e.find(" rf") != std::string::npos) continue;
            for (const char* w : Words)
                if (e.rfind(w, 0) == 0) {
                    r += (r.empty() ? "" : "; ") + e;
                    break;
                }
        }
        return r;
    }

    TRVUndoList UndoList;
    TRVRedoList RedoList;
    TTestUndoDest UndoDest = tdNone;
    Integer CurItemNo = 0, CurOffs = 1;
    IRVUndoControl* Control = nullptr;

private:
    Integer FFormatting = 0;
};

// A record that logs what it is asked and does; its answers are settable.
class TRecRecord : public TRVUndoInfo {
public:
    TRecRecord(std::string AName, std::vector<std::string>* ALog) : Name(std::move(AName)), Log(ALog) {}
    ~TRecRecord() override {
        if (Freed) ++*Freed;
    }
    bool RequiresFullReformat1(TCustomRVFormattedData*) override {
        if (Log) Log->push_back(Name + " rf1");
        return RF1;
    }
    bool RequiresFullReformat2(TCustomRVFormattedData*) override {
        if (Log) Log->push_back(Name + " rf2");
        return RF2;
    }
    bool RequiresFormat() override { return Format; }
    bool RequiresSuperFormat() override { return SuperFormat; }
    bool RequiresFormattedDocBefore() override { return FormattedBefore; }
    bool ChangesStyles() override { return Styles; }
    Integer ItemsAdded() override { return Added; }
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData*) override {
        if (Range) {
            StartItem = Range->first;
            EndItem = Range->second;
        }
    }
    void Undo(TCustomRVFormattedData* RVData) override {
        if (Log) Log->push_back(Name + " undo");
        if (OnUndo) OnUndo(RVData);
    }
    std::string Name;
    std::vector<std::string>* Log;
    bool RF1 = false, RF2 = false, Format = true, SuperFormat = false, FormattedBefore = false, Styles = false;
    Integer Added = 0;
    std::optional<std::pair<Integer, Integer>> Range;
    std::function<void(TCustomRVFormattedData*)> OnUndo;
    Integer* Freed = nullptr;
};

class UndoTest : public drivertest::DriverTest {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(lbtest::MakeGI);
        U = std::make_unique<TUndoDoc>();
        U->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        U->LeftMargin = U->RightMargin = U->TopMargin = U->BottomMargin = 0;
        U->Width = 400;
        U->Height = 300;
        U->Canvas = Screen.Canvas();
        TRVFlags f = U->GetFlags();
        f.Include(rvflTrim);
        U->SetFlags(f);
    }
    // A new record named Name, logging into the document's event log.
    TRecRecord* Rec(const std::string& Name) { return new TRecRecord(Name, &U->Events); }
    // Opens a step and adds the records to it.
    void Step(TRVUndoType Type, std::initializer_list<TRVUndoInfo*> Records) {
        U->BeginUndoSequence(Type);
        for (TRVUndoInfo* r : Records) {
            if (U->GetUndoList())
                U->GetUndoList()->AddInfo(r, nullptr);
            else
                delete r;
        }
    }
    // The kinds of the groups of a list, oldest first ("B" and "E" for markers, then the kind).
    static std::string Kinds(const TRVUndoList& L) {
        std::string r;
        for (Integer i = 0; i < L.Count(); ++i) {
            TRVUndoInfos* g = L.Groups(i);
            if (!r.empty()) r += ' ';
            if (dynamic_cast<TRVUndoInfosBegin2*>(g)) r += 'B';
            if (dynamic_cast<TRVUndoInfosEnd2*>(g)) r += 'E';
            r += std::to_string(g->UndoType) + "/" + std::to_string(g->Count());
        }
        return r;
    }
    std::string LayoutDump() { return rvtest::DumpDrawItems(U.get()); }
    // The draw items a full formatting of the same items gives.
    std::string FreshLayoutDump() {
        U->Format(false, false, nullptr);
        return LayoutDump();
    }

    std::unique_ptr<TUndoDoc> U;
};

}  // namespace undotest
