// Deleting the selection (placeholder bodies until the deletion code lands).
#include "editing/fmxRVERVData.h"

bool TRVEditRVData::CanDelete(bool IsBackspace) { (void)IsBackspace; return true; }
bool TRVEditRVData::DeleteSelection_(bool IsBackspace) { (void)IsBackspace; return true; }
void TRVEditRVData::ExtendBoundsToProtectedItems(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs) {
    (void)StartNo; (void)EndNo; (void)StartOffs; (void)EndOffs;
}
