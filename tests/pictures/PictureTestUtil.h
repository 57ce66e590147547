// Helpers shared by the picture tests: fixtures, byte streams and small images.
#pragma once

#include <QImage>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fmx/GraphicsQt.h"
#include "fmx/Bitmap.h"
#include "rtl/Classes.h"

inline std::string ReadFixture(const std::string& name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline String FixturePath(const std::string& name) { return rtl::S(std::string(RV_TEST_DATA_DIR) + "/pictures/" + name); }

// A bitmap W x H whose pixel (x, y) is opaque with red = 40 x, green = 40 y, blue = 200.
inline std::unique_ptr<fmx::TBitmap> PatternBitmap(int w, int h) {
    auto b = std::make_unique<fmx::TBitmap>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fmx::QtImage(*b).setPixel(x, y, qRgb(40 * x % 256, 40 * y % 256, 200));
    return b;
}

inline std::string StreamBytes(rtl::TMemoryStream& s) {
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

inline int32_t LE32(const std::string& s, size_t at) {
    return int32_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24);
}
