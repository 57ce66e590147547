// The viewer control's selection points.
#include "layout/fmxRodoVuda.h"

#include "layout/fmxRVSelectionHandlesFM.h"

void TCustomRodoVuda::AssignSelectionPoints(TRVFMXSelectionHandles* Handles) { (void)Handles; }
