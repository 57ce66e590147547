// Lists and numbering after edits (placeholder bodies until the list code lands).
#include "editing/fmxRVERVData.h"

void TRVEditRVData::ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
    bool ARecursive, TRVParaListOperation Operation) {
    (void)AListNo; (void)AListLevel; (void)AStartFrom; (void)AUseStartFrom; (void)ARecursive; (void)Operation;
}
void TRVEditRVData::ApplyListStyle_(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
    bool ARecursive, TRVParaListOperation Operation, Integer& ItemsAdded, Integer& StartNo, Integer& EndNo,
    Integer& SelStartNo, Integer& SelStartOffs, Integer& SelEndNo, Integer& SelEndOffs, TRVIntegerList* ListNos,
    Integer& LastVWMarkerIndex) {
    (void)AListNo; (void)AListLevel; (void)AStartFrom; (void)AUseStartFrom; (void)ARecursive; (void)Operation;
    (void)StartNo; (void)EndNo; (void)SelStartNo; (void)SelStartOffs; (void)SelEndNo; (void)SelEndOffs; (void)ListNos;
    ItemsAdded = 0;
    LastVWMarkerIndex = -1;
}
void TRVEditRVData::PrepareForUpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo, bool ForDeletion,
    Integer& FirstItemNo, Integer& LastMarkerIndex, Integer& LastSeqIndex, TRVIntegerList*& ListNos,
    TRVStringList*& SeqNames) {
    (void)StartNo; (void)EndNo; (void)ForDeletion;
    FirstItemNo = -1;
    LastMarkerIndex = -1;
    LastSeqIndex = -1;
    ListNos = nullptr;
    SeqNames = nullptr;
}
void TRVEditRVData::UpdateAfterMarkersOrSeq(Integer FirstItemNo, Integer LastMarkerIndex, Integer LastSeqIndex,
    TRVIntegerList* ListNos, TRVStringList* SeqNames) {
    (void)FirstItemNo; (void)LastMarkerIndex; (void)LastSeqIndex; (void)ListNos; (void)SeqNames;
}
void TRVEditRVData::UpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo) { (void)StartNo; (void)EndNo; }
