#include "foundation/fmxRVTypes.h"
