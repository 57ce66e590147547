#include "support/RVTestLayoutDump.h"

#include "support/RVTestGraphicInterface.h"

namespace rvtest {

std::string DumpDrawItems(TCustomRVFormattedData* RVData) {
    return DumpDrawItems(RVData, 0, RVData->DrawItems ? RVData->DrawItems->Count() - 1 : -1);
}

std::string DumpDrawItems(TCustomRVFormattedData* RVData, Integer First, Integer Last) {
    std::string out;
    if (!RVData->DrawItems) return out;
    Integer line = -1;
    for (Integer i = 0; i <= Last && i < RVData->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = RVData->DrawItems->Get(i);
        if (d->FromNewLine || line < 0) ++line;
        if (i < First) continue;
        std::string head = "L" + std::to_string(line);
        if (!d->FromNewLine) head = std::string(head.size(), ' ');
        out += head + " [" + std::to_string(i) + "] item " + std::to_string(d->ItemNo) + " " +
               std::to_string(d->Offs) + "+" + std::to_string(d->TextLength) + " (" + RVTestNum(d->Left) + "," +
               RVTestNum(d->Top) + " " + RVTestNum(d->Width) + "x" + RVTestNum(d->Height) + ")";
        if (d->FromNewPara) out += " para";
        if (d->FloatingAboveUsed) out += " floatabove";
        if (d->GetTypeCode() != 0) out += " t" + std::to_string(d->GetTypeCode());
        if (d->GetExtraSpaceBelow() != 0) out += " below " + RVTestNum(d->GetExtraSpaceBelow());
        if (d->GetExtraSpaceAbove() != 0) out += " above " + RVTestNum(d->GetExtraSpaceAbove());
        if (d->GetTypeCode() == 4)
            out += " float (" + RVTestNum(d->GetObjectLeft()) + "," + RVTestNum(d->GetObjectTop()) + " " +
                   RVTestNum(d->GetObjectWidth()) + "x" + RVTestNum(d->GetObjectHeight()) + ")";
        out += "\n";
    }
    return out;
}

}  // namespace rvtest
