// RTF saving (the document writer is built on these tables).
#include "export/fmxRVRTFSave.h"
