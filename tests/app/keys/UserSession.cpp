#include "UserSession.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <unistd.h>

#ifdef RV_TEST_X11
#include <X11/XKBlib.h>
#include <poll.h>
#endif

#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/StringQt.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace rvuser {

namespace {
int FailureCount = 0;
QString RvWriterPath;
// The main windows of the programs running now, which Settle asks.
std::vector<unsigned long> LiveWindows;
}  // namespace

void Check(bool Ok, const std::string& What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What.c_str());
    std::fflush(stdout);
    if (!Ok) ++FailureCount;
}

int Failures() { return FailureCount; }

void Sleep(int Ms) { QThread::msleep(static_cast<unsigned long>(Ms)); }

QString Xdotool(const QStringList& Args, int TimeoutMs) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), Args);
    p.waitForFinished(TimeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

#ifdef RV_TEST_X11
namespace {

// A connection of its own that sends the pings and hears their answers on the root window. A
// ping to a window that is gone is an X error, which must not end this process.
Display* PingDisplay() {
    static Display* d = [] {
        Display* r = XOpenDisplay(nullptr);
        if (r) {
            XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
            XSelectInput(r, DefaultRootWindow(r), StructureNotifyMask);
            XSync(r, False);
        }
        return r;
    }();
    return d;
}

// One ping through the program's event queue: a _NET_WM_PING message to its window, which the
// program answers on the root window once its event loop has taken every event queued before it.
bool PingOnce(unsigned long Window, int TimeoutMs) {
    Display* d = PingDisplay();
    if (!d) return false;
    static long serial = 0;
    const long id = ++serial;
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False), ping = XInternAtom(d, "_NET_WM_PING", False);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(ping);
    e.xclient.data.l[1] = id;
    e.xclient.data.l[2] = static_cast<long>(Window);
    XSendEvent(d, Window, False, NoEventMask, &e);
    XFlush(d);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        while (XPending(d) > 0) {
            XEvent r;
            XNextEvent(d, &r);
            if (r.type == ClientMessage && r.xclient.message_type == protocols &&
                r.xclient.data.l[0] == static_cast<long>(ping) && r.xclient.data.l[1] == id)
                return true;
        }
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        ::poll(&fd, 1, 20);
    }
    return false;
}

}  // namespace
#endif

bool Settle(int TimeoutMs) {
#ifdef RV_TEST_X11
    if (LiveWindows.empty() || !PingDisplay()) {
        Sleep(200);
        return false;
    }
    // Each answer means the program took everything queued before the ping; a second round lets
    // the work that input posted run (the repaint among it), and the rounds after a pause catch
    // what the program put off by a short timer (a window's update request).
    bool ok = true;
    for (int round = 0; round < 2; ++round) {
        for (unsigned long w : LiveWindows) ok = PingOnce(w, TimeoutMs) && ok;
        for (unsigned long w : LiveWindows) ok = PingOnce(w, TimeoutMs) && ok;
        if (round == 0) Sleep(30);
    }
    return ok;
#else
    (void)TimeoutMs;
    Sleep(200);
    return false;
#endif
}

bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (Done()) return true;
        if (clock.elapsed() >= TimeoutMs) return false;
        Settle();
        Sleep(50);
    }
}

void Keys(const QStringList& Keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    args << Keys;
    Xdotool(args);
    Settle();
}

void Type(const char* Text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QString::fromUtf8(Text)});
    Settle();
}

void Click(QPoint At, int Button) {
    Xdotool({QStringLiteral("mousemove"), QString::number(At.x()), QString::number(At.y()), QStringLiteral("click"),
        QString::number(Button)});
    Settle();
}

void Drag(QPoint From, QPoint To) {
    Xdotool({QStringLiteral("mousemove"), QString::number(From.x()), QString::number(From.y())});
    Sleep(150);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Sleep(150);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = From + (To - From) * i / steps;
        Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        Sleep(50);
    }
    Sleep(150);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Settle();
}

QImage Screen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

bool IsMagenta(QRgb p) { return qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 90; }
bool IsGreen(QRgb p) { return qGreen(p) > 110 && qRed(p) < 90 && qBlue(p) < 90; }
bool IsBlue(QRgb p) { return qBlue(p) > 170 && qRed(p) < 90 && qGreen(p) < 90; }

bool IsPaintInk(QRgb p) {
    const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
    return qGray(p) < 110 && hi - lo < 60;
}

int WalkToInk(const QImage& S, QPoint P, int DX, int DY) {
    for (QPoint q = P + QPoint(DX, DY); S.rect().contains(q); q += QPoint(DX, DY))
        if (IsPaintInk(S.pixel(q))) return DX ? q.x() : q.y();
    return -1;
}

int CountInk(const QImage& S, const std::vector<QPoint>& Points) {
    int n = 0;
    for (const QPoint& p : Points)
        if (S.rect().contains(p) && IsPaintInk(S.pixel(p))) ++n;
    return n;
}

int CountInkNear(const QImage& S, const std::vector<QPoint>& Points) {
    int n = 0;
    for (const QPoint& p : Points) {
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx)
                near = S.rect().contains(p + QPoint(dx, dy)) && IsPaintInk(S.pixel(p + QPoint(dx, dy)));
        if (near) ++n;
    }
    return n;
}

QRect InkBox(const QImage& Img, bool (*Test)(QRgb)) {
    int l = Img.width(), t = Img.height(), r = -1, b = -1, n = 0;
    for (int y = 0; y < Img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(Img.constScanLine(y));
        for (int x = 0; x < Img.width(); ++x)
            if (Test(line[x])) {
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                ++n;
            }
    }
    return n >= 8 ? QRect(QPoint(l, t), QPoint(r, b)) : QRect();
}

QRect WaitForInk(bool (*Test)(QRgb), int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        const QRect box = InkBox(Screen(), Test);
        if (!box.isEmpty()) return box;
        Sleep(200);
    }
    return {};
}

QRect PlaceLargeAndFindView(TProgram& P) {
    Xdotool({QStringLiteral("windowmove"), P.WindowId(), QStringLiteral("0"), QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), P.WindowId(), QStringLiteral("1280"), QStringLiteral("1000")});
    QRect view;
    for (int i = 0; i < 50 && (view.isEmpty() || view.bottom() < 800); ++i) {
        const QRect w = P.WindowGeometry();
        view = DocumentViewport(WaitForStillScreen(w, 2000), w);
    }
    return view;
}

QRect DocumentViewport(const QImage& S, const QRect& Window) {
    auto white = [&](int X, int Y) { return S.rect().contains(X, Y) && (S.pixel(X, Y) & 0xFFFFFF) == 0xFFFFFF; };
    const int x = Window.left() + 1;
    int top = -1, bottom = -1;
    for (int y = Window.top(); y <= Window.bottom(); ++y) {
        if (!white(x, y)) {
            if (top >= 0 && y - top > 40) break;
            top = -1;
            continue;
        }
        if (top < 0) top = y;
        bottom = y;
    }
    if (top < 0 || bottom - top < 40) return {};
    // The paper's right edge: the last white column before the bar, on rows that nothing
    // drawn crosses there (the highest such column over rows spread down the paper).
    int right = -1;
    for (int y = top + 2; y < bottom; y += std::max(1, (bottom - top) / 16)) {
        int x2 = Window.right();
        while (x2 > x && !white(x2, y)) --x2;
        right = std::max(right, x2);
    }
    if (right <= x + 40) return {};
    return QRect(QPoint(Window.left(), top), QPoint(right, bottom));
}

namespace {

// The pixels that differ between A and B inside R (1), row by row.
std::vector<char> DiffMask(const QImage& A, const QImage& B, const QRect& R) {
    std::vector<char> diff(size_t(R.width()) * size_t(R.height()), 0);
    for (int y = 0; y < R.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(A.constScanLine(R.top() + y)) + R.left();
        const QRgb* b = reinterpret_cast<const QRgb*>(B.constScanLine(R.top() + y)) + R.left();
        for (int x = 0; x < R.width(); ++x)
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF)) diff[size_t(y) * size_t(R.width()) + size_t(x)] = 1;
    }
    return diff;
}

// The groups of the pixels marked 1 (a pixel at most two pixels from another joins its group),
// as boxes in R's coordinates.
std::vector<QRect> Groups(std::vector<char>& Mask, const QRect& R) {
    const int w = R.width(), h = R.height();
    std::vector<QRect> areas;
    std::vector<QPoint> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (Mask[size_t(y) * size_t(w) + size_t(x)] != 1) continue;
            QRect box(x, y, 1, 1);
            Mask[size_t(y) * size_t(w) + size_t(x)] = 2;
            stack.push_back({x, y});
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                box |= QRect(p, QSize(1, 1));
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        char& c = Mask[size_t(ny) * size_t(w) + size_t(nx)];
                        if (c != 1) continue;
                        c = 2;
                        stack.push_back({nx, ny});
                    }
            }
            areas.push_back(box.translated(R.topLeft()));
        }
    return areas;
}

}  // namespace

std::vector<QRect> DifferingAreas(const QImage& A, const QImage& B, const QRect& R) {
    const QRect r = R & A.rect() & B.rect();
    if (r.isEmpty()) return {};
    std::vector<char> mask = DiffMask(A, B, r);
    return Groups(mask, r);
}

namespace {

std::string BoxText(const QRect& R) {
    return "(" + std::to_string(R.left()) + "," + std::to_string(R.top()) + ")-(" + std::to_string(R.right()) + "," +
           std::to_string(R.bottom()) + ")";
}

}  // namespace

bool OnlyCaretsDiffer(const QImage& A, const QImage& B, const QRect& R, int MaxCarets, std::string* Why) {
    const std::vector<QRect> areas = DifferingAreas(A, B, R);
    int carets = 0;
    std::string more;
    for (const QRect& a : areas) {
        if (a.width() <= 3) {
            ++carets;
            continue;
        }
        more += (more.empty() ? "" : " ") + BoxText(a);
    }
    const bool ok = more.empty() && carets <= MaxCarets;
    if (Why) *Why = ok ? std::string() : "differing " + (more.empty() ? std::string("carets: ") + std::to_string(carets) : more);
    return ok;
}

bool SameButForCaretsAndSubpixels(const QImage& A, const QImage& B, const QRect& R, QRgb Paper, std::string* Why) {
    const QRect r = R & A.rect() & B.rect();
    if (r.isEmpty()) return true;
    std::vector<char> mask = DiffMask(A, B, r);
    // A caret is a solid upright line in one look: runs of six or more differing pixels down a
    // column, all of one colour in A or in B. It is left out (in both looks), also where it
    // stands right beside a word.
    std::vector<char> caret(mask.size(), 0);
    const int w = r.width(), h = r.height();
    auto at = [&](const QImage& I, int X, int Y) { return I.pixel(r.left() + X, r.top() + Y) & 0xFFFFFF; };
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h;) {
            if (!mask[size_t(y) * size_t(w) + size_t(x)]) {
                ++y;
                continue;
            }
            int end = y;
            bool solidA = true, solidB = true;
            while (end < h && mask[size_t(end) * size_t(w) + size_t(x)]) {
                solidA = solidA && at(A, x, end) == at(A, x, y);
                solidB = solidB && at(B, x, end) == at(B, x, y);
                ++end;
            }
            if (end - y >= 6 && (solidA || solidB))
                for (int k = y; k < end; ++k) {
                    mask[size_t(k) * size_t(w) + size_t(x)] = 0;
                    caret[size_t(k) * size_t(w) + size_t(x)] = 1;
                }
            y = end;
        }
    auto isCaret = [&](int X, int Y) {
        return r.contains(X, Y) && caret[size_t(Y - r.top()) * size_t(w) + size_t(X - r.left())];
    };
    std::string more;
    for (const QRect& a : Groups(mask, r)) {
        if (a.width() <= 3) continue;
        // The ink of each look over the area and a pixel around it, and its centre.
        const QRect around = a.adjusted(-1, -1, 1, 1) & A.rect() & B.rect();
        double massA = 0, massB = 0, xa = 0, ya = 0, xb = 0, yb = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x) {
                if (isCaret(x, y)) continue;
                const double inkA = std::abs(qGray(A.pixel(x, y)) - qGray(Paper));
                const double inkB = std::abs(qGray(B.pixel(x, y)) - qGray(Paper));
                massA += inkA, xa += inkA * x, ya += inkA * y;
                massB += inkB, xb += inkB * x, yb += inkB * y;
            }
        bool same = massA > 0 && massB > 0 && std::abs(massA - massB) <= 0.2 * std::max(massA, massB);
        if (same) same = std::hypot(xa / massA - xb / massB, ya / massA - yb / massB) <= 1.5;
        if (!same) more += (more.empty() ? "" : " ") + BoxText(a);
    }
    if (Why) *Why = more.empty() ? std::string() : "differing " + more;
    return more.empty();
}

QImage WaitForStillScreen(const QRect& R, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QImage last = Screen();
    while (clock.elapsed() < TimeoutMs) {
        Sleep(100);
        QImage now = Screen();
        const bool still = OnlyCaretsDiffer(last, now, R, 4);
        last = std::move(now);
        if (still) break;
    }
    return last;
}

bool WaitForScreenChange(const QImage& Before, const QRect& R, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        if (!OnlyCaretsDiffer(Before, Screen(), R, 4)) return true;
        Sleep(100);
    }
    return false;
}

namespace {

// The groups of the pixels that differ between A and B inside R and stand in upright runs of at
// least MinRun pixels down a column: a caret turning on or off, not a mark under a word (a
// dotted line a few pixels high) that appeared meanwhile.
std::vector<QRect> UprightDifferingAreas(const QImage& A, const QImage& B, const QRect& R, int MinRun) {
    const QRect r = R & A.rect() & B.rect();
    if (r.isEmpty()) return {};
    std::vector<char> mask = DiffMask(A, B, r);
    const int w = r.width(), h = r.height();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h;) {
            int end = y;
            while (end < h && mask[size_t(end) * size_t(w) + size_t(x)]) ++end;
            if (end - y < MinRun)
                for (int k = y; k < end; ++k) mask[size_t(k) * size_t(w) + size_t(x)] = 0;
            y = end > y ? end : y + 1;
        }
    return Groups(mask, r);
}

}  // namespace

std::vector<QRect> BlinkingCarets(const QRect& R) {
    // The caret blinks at half the desktop's flash time (500 ms by default): looks over 0.7 s
    // see every caret turn on or off at least once. On a busy machine the program may take a
    // while to answer the last input, and every caret it places starts its blinking anew: the
    // watch goes on, up to 30 s, until some pixels have blinked; when that came late (after the
    // 0.6 s a caret placed at once takes), half a second more (one blink), so that a caret placed
    // a little later than the first one is seen too.
    std::vector<QImage> looks;
    QElapsedTimer clock;
    clock.start();
    const QRect local(QPoint(0, 0), R.size());
    qint64 firstBlink = -1;
    while (clock.elapsed() < 700 || (firstBlink < 0 && clock.elapsed() < 30000) ||
           (firstBlink > 600 && clock.elapsed() - firstBlink < 500)) {
        looks.push_back(Screen().copy(R));
        if (firstBlink < 0 && !DifferingAreas(looks.front(), looks.back(), local).empty()) firstBlink = clock.elapsed();
        Sleep(100);
    }
    std::vector<QRect> carets;
    // A caret is an upright line: pixels that changed in runs shorter than the shortest caret
    // (a line of text at 50 %) are something else drawn late, such as a spelling mark.
    for (size_t i = 1; i < looks.size(); ++i)
        for (const QRect& a : UprightDifferingAreas(looks[0], looks[i], local, 5)) {
            const QRect at = a.translated(R.topLeft());
            bool known = false;
            for (QRect& c : carets)
                if (c.intersects(at.adjusted(-2, -2, 2, 2))) {
                    c |= at;
                    known = true;
                }
            if (!known) carets.push_back(at);
        }
    return carets;
}

std::string U8(const String& S) { return rtl::UTF8Encode(S); }

std::string DataText(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (i > 0 && D->IsParaStart(i)) r += "|";
        if (D->GetItemStyle(i) >= 0) r += U8(D->GetItemText(i));
    }
    return r;
}

namespace {

// A saved document read through the engine, as the program reads it.
struct TSavedFile {
    TRVStyle Style;
    rvtest::TRVTestRootData Doc{&Style};
    TRVRTFReaderProperties Props{&Doc};
    bool Read = false;
    // A ".docx" file as DOCX, any other as RTF.
    explicit TSavedFile(const QString& File) {
        Doc.RTFProperties = &Props;
        const String name = rtl::FromQString(File);
        Read = File.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) ? Doc.LoadDocX(name) : Doc.LoadRTF(name);
    }
};

}  // namespace

bool ReadSavedWith(const QString& File, const std::function<void(TCustomRVData& Doc, TRVStyle& Style)>& Look) {
    TSavedFile saved(File);
    if (!saved.Read) return false;
    Look(saved.Doc, saved.Style);
    return true;
}

bool WriteBytesTo(const QString& File, const std::string& Bytes) {
    QFile f(File);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size());
}

TSaved ReadSaved(const QString& File) {
    TSaved s;
    TSavedFile saved(File);
    rvtest::TRVTestRootData& doc = saved.Doc;
    if (!saved.Read) return s;
    s.Read = true;
    std::string para;
    bool open = false, tableSeen = false;
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(doc.GetItem(i)); t && !tableSeen) {
            tableSeen = true;
            s.Cells.assign(static_cast<size_t>(t->RowCount()), std::vector<std::string>(static_cast<size_t>(t->ColCount())));
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) s.Cells[size_t(r)][size_t(c)] = DataText(cell->GetRVData());
            continue;
        }
        if (doc.IsParaStart(i)) {
            if (open) s.Paras.push_back(para);
            para.clear();
            open = true;
        }
        if (doc.GetItemStyle(i) >= 0) para += U8(doc.GetItemText(i));
    }
    if (open) s.Paras.push_back(para);
    return s;
}

namespace {

// The runs of items From to To - 1 of D with their looks (TSavedRuns).
std::string RunsOf(TCustomRVData* D, TRVStyle& Style, Integer From, Integer To) {
    std::string r, look;
    for (Integer i = From; i < To; ++i) {
        const Integer no = D->GetItemStyle(i);
        if (no < 0 || no >= Style.TextStyles()->Count()) continue;
        const std::string text = U8(D->GetItemText(i));
        if (text.empty()) continue;
        const fmx::TFontStyles f = Style.TextStyles()->GetItem(no)->Style();
        std::string now;
        if (f.Contains(fmx::fsBold)) now += "b";
        if (f.Contains(fmx::fsItalic)) now += "i";
        if (f.Contains(fmx::fsUnderline)) now += "u";
        if (f.Contains(fmx::fsStrikeOut)) now += "s";
        if (now != look) r += "{" + now + "}";
        look = now;
        r += text;
    }
    return r;
}

}  // namespace

TSavedRuns ReadSavedRuns(const QString& File) {
    TSavedRuns s;
    TSavedFile saved(File);
    rvtest::TRVTestRootData& doc = saved.Doc;
    TRVStyle& style = saved.Style;
    if (!saved.Read) return s;
    s.Read = true;
    bool tableSeen = false;
    Integer paraStart = -1;
    auto closePara = [&](Integer End) {
        if (paraStart >= 0) s.Paras.push_back(RunsOf(&doc, style, paraStart, End));
        paraStart = -1;
    };
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(doc.GetItem(i)); t && !tableSeen) {
            closePara(i);
            tableSeen = true;
            s.Cells.assign(static_cast<size_t>(t->RowCount()), std::vector<std::string>(static_cast<size_t>(t->ColCount())));
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) {
                        TCustomRVData* data = cell->GetRVData();
                        s.Cells[size_t(r)][size_t(c)] = RunsOf(data, style, 0, data->ItemCount());
                    }
            continue;
        }
        if (doc.IsParaStart(i)) {
            closePara(i);
            paraStart = i;
        }
    }
    closePara(doc.ItemCount());
    return s;
}

TSavedDocument ReadSavedDocument(const QString& File) {
    TSavedDocument s;
    TSavedFile saved(File);
    rvtest::TRVTestRootData& doc = saved.Doc;
    if (!saved.Read) return s;
    s.Read = true;
    s.Text = DataText(&doc);
    for (Integer i = 0; i < doc.ItemCount(); ++i)
        if (doc.GetItemStyle(i) == rvsPicture || doc.GetItemStyle(i) == rvsHotPicture) ++s.Pictures;
    return s;
}

namespace {

std::string TableText(TRVTableItemInfo* T);

// The text of a document with its tables in brackets.
std::string DataTextWithTables(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (i > 0 && D->IsParaStart(i)) r += "|";
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i)))
            r += "[" + TableText(t) + "]";
        else if (D->GetItemStyle(i) >= 0)
            r += U8(D->GetItemText(i));
    }
    return r;
}

std::string TableText(TRVTableItemInfo* T) {
    std::string r;
    for (Integer row = 0; row < T->RowCount(); ++row) {
        if (row > 0) r += " | ";
        bool first = true;
        for (Integer c = 0; c < T->ColCount(); ++c)
            if (TRVTableCellData* cell = T->Cells(row, c)) {
                if (!first) r += " ";
                first = false;
                r += DataTextWithTables(cell->GetRVData());
            }
    }
    return r;
}

}  // namespace

std::string SavedTableText(const QString& File) {
    TSavedFile saved(File);
    if (!saved.Read) return "(not read)";
    for (Integer i = 0; i < saved.Doc.ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(saved.Doc.GetItem(i))) return TableText(t);
    return "(no table)";
}

QStringList VisibleWindows(qint64 Pid) {
    const QString ids = Xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(Pid)});
    return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char('\n'));
}

bool WaitForWindowCount(qint64 Pid, int Count, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        if (VisibleWindows(Pid).size() == Count) return true;
        Sleep(50);
    } while (clock.elapsed() < TimeoutMs);
    return false;
}

QPoint FindLabel(const QRect& Area, const QString& Label, QRgb Background) {
    const QRgb bar = Background;
    const QFont font = QGuiApplication::font();
    const QFontMetrics metrics(font);
    QImage drawn(metrics.horizontalAdvance(Label) + 4, metrics.height() + 4, QImage::Format_RGB32);
    drawn.fill(bar);
    {
        QPainter p(&drawn);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(2, 2 + metrics.ascent(), Label);
    }
    // The template is the ink's box.
    const QRect ink = [&] {
        int l = drawn.width(), t = drawn.height(), r = -1, b = -1;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != bar) {
                    l = std::min(l, x), r = std::max(r, x);
                    t = std::min(t, y), b = std::max(b, y);
                }
        return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
    }();
    if (ink.isEmpty()) return {};
    const QImage tmpl = drawn.copy(ink);
    const QImage screen = Screen();
    const QRect area = Area.intersected(screen.rect());
    auto grey = [](QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; };
    long best = -1;
    QPoint at;
    for (int y = area.top(); y + tmpl.height() <= area.bottom() + 1; ++y)
        for (int x = area.left(); x + tmpl.width() <= area.right() + 1; ++x) {
            long diff = 0;
            for (int ty = 0; ty < tmpl.height() && (best < 0 || diff < best); ++ty)
                for (int tx = 0; tx < tmpl.width(); ++tx)
                    diff += std::abs(grey(screen.pixel(x + tx, y + ty)) - grey(tmpl.pixel(tx, ty)));
            if (best < 0 || diff < best) {
                best = diff;
                at = QPoint(x + tmpl.width() / 2, y + tmpl.height() / 2);
            }
        }
    // A close match differs by little more than the edges of anti-aliased strokes.
    const long pixels = long(tmpl.width()) * tmpl.height();
    return best >= 0 && best <= pixels * 12 ? at : QPoint();
}

TProgram::TProgram(const QString& Fixture) : FDir(QDir::currentPath() + QStringLiteral("/app_user-XXXXXX")) {
    FProgram = FDir.filePath(QStringLiteral("rvwriter"));
    // The program keeps settings.ini in its own folder: a hard link gives it a fresh one.
    if (::link(QFile::encodeName(RvWriterPath).constData(), QFile::encodeName(FProgram).constData()) != 0)
        QFile::copy(RvWriterPath, FProgram);
    File = FDir.filePath(QFileInfo(Fixture).fileName());
    QFile::copy(Fixture, File);
    QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
    FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
    FProcess.start(FProgram, {File});
}

TProgram::~TProgram() {
    Forget();
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}

bool TProgram::Start(bool (*ReadyInk)(QRgb)) {
    if (!FProcess.waitForStarted(10000)) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && FWindow.isEmpty()) {
        const QStringList ids = VisibleWindows(FProcess.processId());
        if (!ids.isEmpty()) FWindow = ids.last();
        else Sleep(50);
    }
    if (FWindow.isEmpty()) return false;
    LiveWindows.push_back(FWindow.toULong());
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), FWindow});
    return !WaitForInk(ReadyInk, 60000).isEmpty();
}

bool TProgram::Save() {
    return SaveBy([] { Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); });
}

bool TProgram::SaveBy(const std::function<void()>& Do) {
    const QDateTime before = QFileInfo(File).lastModified();
    const qint64 sizeBefore = QFileInfo(File).size();
    Do();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        const QFileInfo now(File);
        // A save writes a new file and renames it over the old one: once the name shows the new
        // file, it is whole.
        if (now.lastModified() != before || now.size() != sizeBefore) {
            Settle();
            return true;
        }
        Sleep(50);
    }
    return false;
}

void TProgram::Forget() {
    const unsigned long w = FWindow.toULong();
    LiveWindows.erase(std::remove(LiveWindows.begin(), LiveWindows.end(), w), LiveWindows.end());
}

bool TProgram::ExitBy(const std::function<void()>& Do) {
    Forget();
    Do();
    return FProcess.waitForFinished(30000) && FProcess.exitStatus() == QProcess::NormalExit && FProcess.exitCode() == 0;
}

bool TProgram::Exit() {
    return ExitBy([] { Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}); });
}

TClipboardOffer::TClipboardOffer(const QString& Folder) : FFile(Folder + QStringLiteral("/clipboard.offer")) {}

TClipboardOffer::~TClipboardOffer() { Stop(); }

bool TClipboardOffer::Offer(const QByteArray& Data, const QString& Type) {
    Stop();
    {
        QFile f(FFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Data) != Data.size()) return false;
    }
    QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    QStringList readArgs{QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!Type.isEmpty()) {
        args << QStringLiteral("-t") << Type;
        readArgs << QStringLiteral("-t") << Type;
    }
    args << QStringLiteral("-i") << FFile;
    FXclip.setProcessChannelMode(QProcess::MergedChannels);
    FXclip.setStandardOutputFile(QProcess::nullDevice());
    FXclip.start(QStringLiteral("xclip"), args);
    if (!FXclip.waitForStarted(5000)) return false;
    // Served once another client reads the data back.
    for (int i = 0; i < 50; ++i) {
        QProcess out;
        out.start(QStringLiteral("xclip"), readArgs);
        out.waitForFinished(5000);
        if (out.readAllStandardOutput() == Data) return true;
        Sleep(100);
    }
    return false;
}

void TClipboardOffer::Stop() {
    if (FXclip.state() == QProcess::NotRunning) return;
    FXclip.terminate();
    if (!FXclip.waitForFinished(3000)) {
        FXclip.kill();
        FXclip.waitForFinished(3000);
    }
}

#ifdef RV_TEST_X11
TBellCounter::TBellCounter() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(d, &opcode, &FEventBase, &error, &major, &minor) ||
        !XkbSelectEvents(d, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask)) {
        XCloseDisplay(d);
        return;
    }
    XSync(d, False);
    FDisplay = d;
}

TBellCounter::~TBellCounter() {
    if (FDisplay) XCloseDisplay(static_cast<Display*>(FDisplay));
}

int TBellCounter::Rings() {
    if (!FDisplay) return 0;
    auto* d = static_cast<Display*>(FDisplay);
    Sleep(200);
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == FEventBase && reinterpret_cast<XkbEvent*>(&e)->any.xkb_type == XkbBellNotify) ++FRings;
    }
    return FRings;
}
#else
TBellCounter::TBellCounter() = default;
TBellCounter::~TBellCounter() = default;
int TBellCounter::Rings() { return 0; }
#endif

bool ChooseZoom(TProgram& P, int& CurrentPercent, int TargetPercent) {
    static constexpr int Levels[] = {25, 50, 75, 100, 150, 200, 300};
    const auto* from = std::find(std::begin(Levels), std::end(Levels), CurrentPercent);
    const auto* to = std::find(std::begin(Levels), std::end(Levels), TargetPercent);
    if (from == std::end(Levels) || to == std::end(Levels)) return false;
    // The zoom box stands right of the line/column and the modified labels (200 + 100 pixels
    // wide) at the window's bottom; its list opens at the current entry.
    const QRect w = P.WindowGeometry();
    Click(QPoint(w.left() + 345, w.bottom() - 11));
    QStringList keys;
    for (const auto* i = from; i < to; ++i) keys << QStringLiteral("Down");
    for (const auto* i = from; i > to; --i) keys << QStringLiteral("Up");
    keys << QStringLiteral("Return");
    Keys(keys);
    CurrentPercent = TargetPercent;
    return true;
}

QRect WindowGeometry(const QString& Window) {
    const QString out = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), Window});
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2) continue;
        if (kv[0] == QLatin1String("X")) x = kv[1].toInt();
        if (kv[0] == QLatin1String("Y")) y = kv[1].toInt();
        if (kv[0] == QLatin1String("WIDTH")) w = kv[1].toInt();
        if (kv[0] == QLatin1String("HEIGHT")) h = kv[1].toInt();
    }
    return {x, y, w, h};
}

QRect TProgram::WindowGeometry() { return rvuser::WindowGeometry(FWindow); }

const QString& RvWriter() { return RvWriterPath; }

int Init(int argc, char** argv, const char* Usage) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s RVWRITER\n", Usage);
        return 2;
    }
    RvWriterPath = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("skipped: needs an X display and xdotool (platform %s)\n", qPrintable(QGuiApplication::platformName()));
        return kSkip;
    }
    rv_engine_init();
    return 0;
}

int Finish() {
    rv_engine_fini();
    std::printf("%d failed\n", FailureCount);
    return FailureCount ? 1 : 0;
}

}  // namespace rvuser

// The test programs of this folder drive the built program, which runs with the leak check of
// its own. The check of the driver itself, at its exit, has been seen to fail on a loaded machine
// inside the sanitizer ("Tracer caught signal 11") after every check had passed: the driver's own
// memory is not what these tests are about, so its leak check is off.
extern "C" int __lsan_is_turned_off() { return 1; }
