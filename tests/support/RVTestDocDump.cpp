#include "support/RVTestDocDump.h"

#include "document/fmxRVSeqItem.h"
#include "rtl/SysUtils.h"

namespace rvtest {

namespace {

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

void DumpInto(TCustomRVData* RVData, const std::string& Indent, std::string& Out, int Depth) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        Out += Indent + KindName(item->StyleNo) + " s" +
               (item->StyleNo == rvsDefStyle ? std::string("*") : std::to_string(item->StyleNo)) + " p" +
               std::to_string(item->ParaNo);
        Out += item->SameAsPrev() ? " cont" : item->BR() ? " br" : " para";
        if (item->PageBreakBefore()) Out += " pb";
        if (!item->Tag.empty()) Out += " tag=\"" + rtl::ToUTF8(item->Tag) + "\"";
        if (item->Checkpoint) Out += " cp=\"" + rtl::ToUTF8(item->Checkpoint->Name) + "\"";
        Out += " \"" + rtl::ToUTF8(item->ItemText) + "\"";
        // Labels and sequence fields show the text they display.
        if (item->StyleNo == rvsLabel || item->StyleNo == rvsSequence)
            if (auto* label = dynamic_cast<TRVLabelItemInfo*>(item)) Out += " text=\"" + rtl::ToUTF8(label->Text()) + "\"";
        Out += "\n";
        if (Depth > 50) continue;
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
    static const char* const names[] = {"inserting", "inserted", "textmodifying", "destroying", "movingtoundo"};
    ActionLog += std::string(names[Action]) + " " + rtl::ToUTF8(Text) + "\n";
}

TRVSeqList* TRVTestRootData::GetSeqList(bool AllowCreate) {
    if (!FSeqList && AllowCreate) FSeqList.reset(new TRVSeqList());
    return FSeqList.get();
}

rtl::TList* TRVTestRootData::GetPrintFieldList(bool AllowCreate) {
    if (!FPrintFields && AllowCreate) FPrintFields = std::make_unique<rtl::TList>();
    return FPrintFields.get();
}

}  // namespace rvtest
