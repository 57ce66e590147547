// Writes the small picture fixtures of this folder with Qt's own encoders.
// Build and run by hand when the fixtures must change:
//   g++ -std=c++20 -fPIC make_fixtures.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/mk && /tmp/mk .
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

static QImage Sample() {
    // 6 x 4 pixels: opaque red, green and blue columns over a half-transparent bottom row.
    QImage img(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            QRgb c = x < 2 ? qRgb(255, 0, 0) : x < 4 ? qRgb(0, 160, 0) : qRgb(0, 0, 255);
            img.setPixel(x, y, y == 3 ? qRgba(qRed(c), qGreen(c), qBlue(c), 128) : c);
        }
    return img;
}

static void Put(const QString& dir, const char* name, const QByteArray& bytes) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    QString dir = argc > 1 ? argv[1] : ".";
    QImage img = Sample();
    QImage opaque = img.convertToFormat(QImage::Format_RGB32);
    const struct { const char* name; const char* fmt; bool alpha; } files[] = {
        {"tiny.png", "png", true}, {"tiny.jpg", "jpeg", false}, {"tiny.bmp", "bmp", false},
        {"tiny.tif", "tiff", true}, {"tiny.ico", "ico", true}, {"tiny.webp", "webp", true},
        {"tiny.ppm", "ppm", false},
    };
    for (const auto& f : files) (f.alpha ? img : opaque).save(dir + "/" + f.name, f.fmt);
    // A GIF of 2 x 2 pixels (Qt has no GIF writer): black, white / white, black.
    static const unsigned char gif[] = {
        'G','I','F','8','9','a', 2,0, 2,0, 0x80, 0, 0,  0,0,0, 255,255,255,
        ',', 0,0, 0,0, 2,0, 2,0, 0, 2, 3, 0x44, 0x34, 0x05, 0, ';'};
    Put(dir, "tiny.gif", QByteArray(reinterpret_cast<const char*>(gif), sizeof gif));
    Put(dir, "tiny.svg",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100.5\" height=\"20.5\" viewBox=\"0 0 201 41\">"
        "<rect x=\"0\" y=\"0\" width=\"201\" height=\"41\" fill=\"#0000ff\"/></svg>\n");
    return 0;
}
