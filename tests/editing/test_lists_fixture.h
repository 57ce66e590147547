// The fixture of the list tests: an editor over the fixed-advance style sheet of
// EditDataTestUtil.h whose document data logs every formatting pass (the item range it laid out
// and whether it was partial), with list styles, list markers and sequence fields in the build
// words, a dump of the markers (list, level, counter, restart) and helpers for the caret, the
// selection, undo and redo.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_insert_fixture.h"
#include "support/RVTestLayoutDump.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"

namespace liststest {

using editdatatest::Dump;
using editdatatest::Narrow;

class TListsData : public editdatatest::TLoggingEditData {
public:
    using TLoggingEditData::TLoggingEditData;
    // "full" for a whole pass, "first-last" for a partial one.
    std::vector<std::string> Passes;
    void DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress) override {
        Passes.push_back(Partial ? std::to_string(FirstItemNo) + "-" + std::to_string(LastItemNo) : "full");
        TLoggingEditData::DoAfterFormatting(FirstItemNo, LastItemNo, Partial, Suppress);
    }
};

class TListsEditor : public editdatatest::TTestEditorOf<TListsData> {
public:
    String ClassName() const override { return u"TListsEditor"; }
};

class ListsTest : public inserttest::EditorTestOf<TListsEditor> {
protected:
    void SetUp() override {
        EditorTestOf::SetUp();
        Numbered = AddList(rvlstDecimal, 3);
        Bullets = AddList(rvlstBullet, 2);
    }

    // Besides the words of Build: "*L.v/p" a list marker of list L at level v starting a
    // paragraph of style p ("*L/p": level 0), registered in the marker list as loading does;
    // "=name" a sequence field continuing the line, registered in the sequence list.
    bool BuildWord(const std::string& w) override {
        if (w[0] == '*') {
            const size_t slash = w.find('/'), dot = w.find('.');
            const bool hasLevel = dot != std::string::npos && dot < slash;
            const Integer list = std::stoi(w.substr(1, (hasLevel ? dot : slash) - 1));
            const Integer level = hasLevel ? std::stoi(w.substr(dot + 1, slash - dot - 1)) : 0;
            auto* m = new TRVMarkerItemInfo(D(), list, level, 1, false);
            m->ParaNo = std::stoi(w.substr(slash + 1));
            D()->AddItem(u"", m);
            D()->AddMarkerInList(D()->ItemCount() - 1);
            return true;
        }
        if (w[0] == '=') {
            const std::string name = w.substr(1);
            auto* f = new TRVSeqItemInfo(D(), std::u16string(name.begin(), name.end()), rvseqDecimal, 0, 1, false);
            f->ParaNo = -1;
            D()->AddItem(u"", f);
            D()->AddSeqInList(D()->ItemCount() - 1);
            return true;
        }
        return false;
    }
    // A list style with Levels levels of ListType (numbering text "%n." per level): its index.
    Integer AddList(TRVListType ListType, Integer Levels) {
        TRVListInfo* li = Style->ListStyles()->Add();
        for (Integer i = 0; i < Levels; ++i) {
            TRVListLevel* l = li->Levels()->Add();
            l->SetListType(ListType);
            l->SetFormatString(u"%" + std::u16string(1, char16_t(u'0' + i)) + u":s.");
            // No room reserved for the marker: its width is its number text's, so that a
            // marker whose number gains a digit is wider.
            l->SetLeftIndent(20 * i);
            l->SetFirstIndent(0);
            l->SetMarkerIndent(20 * i);
        }
        return Style->ListStyles()->Count() - 1;
    }
    // The markers in item order: "list.level:counter", "r" when the numbering restarts there,
    // "d" when delete-protected.
    std::string Markers() {
        std::string r;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(i));
            if (!m) continue;
            if (!r.empty()) r += ' ';
            r += std::to_string(m->ListNo) + "." + std::to_string(m->Level) + ":" + std::to_string(m->Counter);
            if (m->Reset) r += "r";
            if (m->DeleteProtect) r += "d";
        }
        return r;
    }
    void Prepare(const std::string& Doc) {
        E->Clear();
        Build(Doc);
        Format();
    }
    // Selects the range without the selection-change notification (the current styles stay).
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
    }
    // The selection as item positions "start.offs-end.offs" (not normalized).
    std::string Selection() {
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBoundsEx(s, so, e, eo, false);
        return std::to_string(s) + "." + std::to_string(so) + "-" + std::to_string(e) + "." + std::to_string(eo);
    }
    // The document's markers in document order are the marker list's entries, each knowing its
    // index.
    void ExpectMarkerListInOrder() {
        TRVMarkerList* list = D()->GetMarkers(false);
        Integer index = 0;
        for (Integer i = 0; i < D()->ItemCount(); ++i)
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(i))) {
                ASSERT_NE(list, nullptr);
                ASSERT_LT(index, list->Count());
                EXPECT_EQ(list->GetItem(index), m) << "marker " << index;
                EXPECT_EQ(m->GetIndexInList(list), index);
                ++index;
            }
        EXPECT_EQ(index, list ? list->Count() : 0);
    }
    std::string Layout() { return rvtest::DumpDrawItems(D()); }
    // The layout that a full format gives the present items.
    std::string FreshLayout() {
        Format();
        return Layout();
    }

    Integer Numbered = -1, Bullets = -1;
};

}  // namespace liststest
