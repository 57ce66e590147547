/*
 * Turns a document tree into indented text that tests can compare, and supplies the action log and
 * the lists made on demand for the test root document. DumpInto writes one line per item and calls
 * itself for sub-documents. For a table it goes through DumpTable, whose cells lead back to
 * DumpInto. Both append to one output string, and a depth count passed along the calls bounds the
 * recursion.
 */
#include "support/RVTestDocDump.h"

#include <cstdio>

#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "rtl/SysUtils.h"
#include "tables/fmxRVTable.h"

namespace rvtest {

namespace {

// Only negative numbers reach the switch, because zero and above are text styles. A kind without a
// case becomes "item".
std::string KindName(Integer StyleNo) {
    if (StyleNo >= 0) return "text";
    switch (StyleNo) {
    case rvsBreak: return "break";
    case rvsPicture: return "picture";
    case rvsHotspot: return "hotspot";
    case rvsComponent: return "control";
    case rvsBullet: return "bullet";
    case rvsHotPicture: return "hotpicture";
    case rvsListMarker: return "marker";
    case rvsTab: return "tab";
    case rvsTable: return "table";
    case rvsLabel: return "label";
    case rvsSequence: return "seq";
    default: return "item";
    }
}

void DumpInto(TCustomRVData* RVData, const std::string& Indent, std::string& Out, int Depth);

// Eight digits with leading zeros keep the alpha byte visible: 0xFFE0F0FF gives #FFE0F0FF.
std::string HexColor(TRVColor C) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%08X", static_cast<unsigned>(C));
    return buf;
}

const char* VAlignName(TRVCellVAlign V) {
    // Indexed by the enum's value, so the names must stay in the order of TRVCellVAlign.
    static const char* const names[] = {"top", "middle", "bottom", "default"};
    return names[V];
}

// A table's rows and cells (covered positions are left out: the spans show them), each cell's
// items indented below it.
void DumpTable(TRVTableItemInfo* Table, const std::string& Indent, std::string& Out, int Depth) {
    for (Integer r = 0; r < Table->RowCount(); ++r) {
        TRVTableRow* row = Table->Rows()->Get(r);
        Out += Indent + "row " + std::to_string(r);
        if (row->VAlign() != rvcTop) Out += std::string(" valign=") + VAlignName(row->VAlign());
        if (row->PageBreakBefore()) Out += " pb";
        if (row->KeepTogether()) Out += " keep";
        Out += "\n";
        for (Integer c = 0; c < row->Count(); ++c) {
            // A covered position holds null but still counts as a column: after a cell 0,0 that
            // spans two columns, the next line is cell 0,2.
            TRVTableCellData* cell = row->Get(c);
            if (!cell) continue;
            Out += Indent + "  cell " + std::to_string(r) + "," + std::to_string(c);
            if (cell->ColSpan() != 1 || cell->RowSpan() != 1)
                Out += " span=" + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan());
            if (cell->Color() != 0) Out += " color=" + HexColor(cell->Color());
            if (cell->VAlign() != rvcVDefault) Out += std::string(" valign=") + VAlignName(cell->VAlign());
            if (cell->BestWidth() != 0) Out += " bw=" + std::to_string(cell->BestWidth());
            if (cell->BestHeight() != 0) Out += " bh=" + std::to_string(cell->BestHeight());
            Out += "\n";
            // A cell's items are one level deeper than the table. A table at depth 51 still lists
            // its rows and cells, but not the items in them.
            if (Depth <= 50) DumpInto(cell->GetRVData(), Indent + "    ", Out, Depth + 1);
        }
    }
}

void DumpInto(TCustomRVData* RVData, const std::string& Indent, std::string& Out, int Depth) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        Out += Indent + KindName(item->StyleNo) + " s" +
               (item->StyleNo == rvsDefStyle ? std::string("*") : std::to_string(item->StyleNo)) + " p" +
               std::to_string(item->ParaNo);
        // SameAsPrev is asked first, so BR matters only for an item that starts a line.
        Out += item->SameAsPrev() ? " cont" : item->BR() ? " br" : " para";
        if (item->PageBreakBefore()) Out += " pb";
        if (!item->Tag.empty()) Out += " tag=\"" + rtl::ToUTF8(item->Tag) + "\"";
        if (item->Checkpoint) Out += " cp=\"" + rtl::ToUTF8(item->Checkpoint->Name) + "\"";
        Out += " \"" + rtl::ToUTF8(item->ItemText) + "\"";
        // Labels and sequence fields show the text they display.
        if (item->StyleNo == rvsLabel || item->StyleNo == rvsSequence)
            if (auto* label = dynamic_cast<TRVLabelItemInfo*>(item)) Out += " text=\"" + rtl::ToUTF8(label->Text()) + "\"";
        auto* table = dynamic_cast<TRVTableItemInfo*>(item);
        if (table) {
            Out += " rows=" + std::to_string(table->RowCount()) + " cols=" + std::to_string(table->ColCount());
            if (table->BestWidth() != 0) Out += " bw=" + std::to_string(table->BestWidth());
            if (table->HeadingRowCount() != 0) Out += " heading=" + std::to_string(table->HeadingRowCount());
            if (table->GetColor(rvtcColor) != TRVTableItemInfo::GetDefaultColorValue(rvtcColor))
                Out += " color=" + HexColor(table->GetColor(rvtcColor));
        }
        Out += "\n";
        // A table skips the sub-document walk below, which writes no row or cell lines.
        if (table) {
            DumpTable(table, Indent + "  ", Out, Depth);
            continue;
        }
        if (Depth > 50) continue;
        // The walk hands the same storeState and the previous sub to each further call, so every
        // item needs a state of its own, starting at 0.
        Integer storeState = 0;
        for (TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(storeState, rvdNext, sub))
            DumpInto(sub->GetRVData(), Indent + "  ", Out, Depth + 1);
    }
}

}  // namespace

std::string DumpDocument(TCustomRVData* RVData) {
    std::string out;
    DumpInto(RVData, "", out, 0);
    return out;
}

void TRVTestRootData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
    TCustomRVData* RVData) {
    (void)Item; (void)RVData;
    if (!LogActions) return;
    // Indexed by the action's value, so the order must match TRVItemAction: value 1 with the text
    // Hello logs "inserted Hello".
    static const char* const names[] = {"inserting", "inserted", "textmodifying", "destroying", "movingtoundo"};
    ActionLog += std::string(names[Action]) + " " + rtl::ToUTF8(Text) + "\n";
}

// Without AllowCreate the answer is null until some call has created the list. The root keeps
// ownership of it.
TRVSeqList* TRVTestRootData::GetSeqList(bool AllowCreate) {
    if (!FSeqList && AllowCreate) FSeqList.reset(new TRVSeqList());
    return FSeqList.get();
}

TRVMarkerList* TRVTestRootData::GetMarkers(bool AllowCreate) {
    if (!FMarkers && AllowCreate) {
        // PrevMarkers is read only at this moment. A test must set it before the first call with
        // AllowCreate; a later change has no effect until DestroyMarkers is called and the list is
        // made anew.
        FMarkers.reset(new TRVMarkerList());
        FMarkers->PrevMarkerList = GetPrevMarkers();
    }
    return FMarkers.get();
}

rtl::TList* TRVTestRootData::GetPrintFieldList(bool AllowCreate) {
    if (!FPrintFields && AllowCreate) FPrintFields = std::make_unique<rtl::TList>();
    return FPrintFields.get();
}

}  // namespace rvtest
