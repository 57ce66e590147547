// Loading framework bitmaps without letting a decoding error escape.
#pragma once

#include <memory>

#include "fmx/Bitmap.h"
#include "foundation/fmxRVTypes.h"

// A new bitmap loaded from the file, or null when no codec can read it. An error while opening
// the file propagates.
std::unique_ptr<fmx::TBitmap> RVLoadBitmapFromFile(const String& AFileName);
// A new bitmap decoded from the stream's position to its end, or null; on failure the stream's
// position is restored.
std::unique_ptr<fmx::TBitmap> RVLoadBitmapFromStream(rtl::TStream* Stream);
