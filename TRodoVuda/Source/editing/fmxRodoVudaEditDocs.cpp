// The editor control's documents inserted from streams, and its saving.
#include "editing/fmxRodoVudaEdit.h"
