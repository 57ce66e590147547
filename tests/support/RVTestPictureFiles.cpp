/*
 * Makes picture data in memory for tests: encoded by Qt, written as SVG text, or cut off and
 * continued with noise. The same arguments give the same pixels, text and noise on every run.
 */
#include "support/RVTestPictureFiles.h"

#include <QBuffer>
#include <QImage>
#include <random>

namespace rvtest {

std::string GreenPictureBytes(const char* Format, int W, int H) {
    QImage img(W, H, QImage::Format_RGB32);
    // The remainders keep green in 121..240 and red and blue in 0..79. Pixel (1,2) gets red 9,
    // green 154 and blue 7.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            img.setPixel(x, y, qRgb((x * y + 7 * x) % 80, 121 + (x * 7 + y * 13) % 120, (x + 3 * y) % 80));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, Format);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string GreenSvgText(int W, int H) {
    const std::string w = std::to_string(W), h = std::to_string(H);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h + "\">\n"
           "  <title>A green rectangle that fills the whole picture</title>\n"
           "  <rect x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#20a020\" stroke=\"none\"/>\n"
           "</svg>\n";
}

std::string DamagedPicture(const std::string& Good, size_t Keep, size_t Tail) {
    // A Good shorter than Keep is taken whole, and the noise follows directly.
    std::string r = Good.substr(0, Keep);
    std::mt19937 noise(20240611u);
    for (size_t i = 0; i < Tail; ++i) r.push_back(static_cast<char>(noise() & 0xFF));
    return r;
}

}  // namespace rvtest
