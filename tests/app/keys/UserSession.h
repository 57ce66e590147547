// Driving the built program as a user does: the program started with a document as its argument
// under a virtual X display, keys and clicks sent through the X server by xdotool at a person's
// speed, the screen read back, and saved files read through the engine. Shared by the programs of
// this folder; each is a CTest of its own (tests/app/CMakeLists.txt, rv_app_user_test).
#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "rtl/SysUtils.h"

class TCustomRVData;
class TRVStyle;

namespace rvuser {

constexpr int kSkip = 77;

// Prints "ok: What" or "FAILED: What" and counts failures.
void Check(bool Ok, const std::string& What);
int Failures();

void Sleep(int Ms);

// Waits until every program running now (TProgram, once started) has handled what was sent to
// it: its window answers pings that went through its event queue behind that input, and the
// repaints the input caused have reached the screen. False when a program did not answer within
// TimeoutMs (busy or gone). Without the X11 library, or before a program runs, a pause of 200 ms.
bool Settle(int TimeoutMs = 30000);

// Asks Done until it holds or TimeoutMs passed, settling the programs between (a check of the
// screen that waits for the program, however slow the machine, and no longer than it must);
// Done's last answer.
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);

// Runs xdotool with the arguments; its standard output.
QString Xdotool(const QStringList& Args, int TimeoutMs = 60000);
// Keys (xdotool key names) at 60 ms a key, then Settle.
void Keys(const QStringList& Keys);
// Text typed at 60 ms a key, then Settle.
void Type(const char* Text);
// A move of the pointer to the point and a click of the button there, then Settle.
void Click(QPoint At, int Button = 1);
// A drag with the left button held, at a hand's speed: pressed at From, moved to To in steps
// over about half a second, released there, then Settle.
void Drag(QPoint From, QPoint To);

// The whole screen as the X server shows it.
QImage Screen();

bool IsMagenta(QRgb p);
bool IsGreen(QRgb p);
bool IsBlue(QRgb p);

// Black lines and black text (the caret too): dark and without colour.
bool IsPaintInk(QRgb p);
// The first dark pixel from P (not counting P) in the direction (DX, DY); -1 when none.
int WalkToInk(const QImage& S, QPoint P, int DX, int DY);
// The points of a list that are dark, and those with a dark pixel at them or next to them.
int CountInk(const QImage& S, const std::vector<QPoint>& Points);
int CountInkNear(const QImage& S, const std::vector<QPoint>& Points);

// The box of the pixels of one colour (the text of one cell); empty when there are too few.
QRect InkBox(const QImage& Img, bool (*Test)(QRgb));
QRect WaitForInk(bool (*Test)(QRgb), int TimeoutMs);

// The part of the screen where the window shows the document, found on the white paper of the
// light theme: from the first to the last row of the paper along the window's left edge, from
// the window's left edge to the last white column before the vertical scroll bar. Empty when
// it is not found.
QRect DocumentViewport(const QImage& S, const QRect& Window);

// The places where two looks at the screen differ inside R: groups of differing pixels (a pixel
// of a group at most two pixels from another), each as its box.
std::vector<QRect> DifferingAreas(const QImage& A, const QImage& B, const QRect& R);
// Whether nothing but at most MaxCarets carets tells A from B inside R: every differing area a
// thin upright line (at most three pixels wide). Why holds the areas that are more.
bool OnlyCaretsDiffer(const QImage& A, const QImage& B, const QRect& R, int MaxCarets, std::string* Why = nullptr);
// Whether A and B show the same things in the same places inside R but for carets and for where
// text and lines fall between pixels: every differing area that is not a thin upright line holds
// as much ink (the difference from Paper) in both looks, within a fifth, centred within a pixel
// and a half. A cell editor lies on whole pixels while the table draws its cell's content where
// the layout puts it, between pixels too; what it draws elsewhere, or not at all, differs by
// much more. Why holds the areas that differ more.
bool SameButForCaretsAndSubpixels(const QImage& A, const QImage& B, const QRect& R, QRgb Paper, std::string* Why = nullptr);
// A look at the screen once R stays as it is but for a blinking caret (two looks 150 ms apart
// alike), or the last look after TimeoutMs.
QImage WaitForStillScreen(const QRect& R, int TimeoutMs = 5000);
// Waits until the screen inside R differs from Before by more than a caret; false when it does
// not within TimeoutMs.
bool WaitForScreenChange(const QImage& Before, const QRect& R, int TimeoutMs = 4000);
// The boxes of the carets shown inside R: the upright lines of pixels that blink (at least five
// pixels high; a mark drawn late under a word is no caret), watched for 0.7 s (longer than the
// caret stays on or off), up to 1.5 s until something blinks.
std::vector<QRect> BlinkingCarets(const QRect& R);

std::string U8(const String& S);
// The text of a document: "|" between paragraphs.
std::string DataText(TCustomRVData* D);

// A saved DOCX: the text of its paragraphs outside the first table, and of each cell of that
// table.
struct TSaved {
    bool Read = false;
    std::vector<std::string> Paras;  // outside the table, in order
    std::vector<std::vector<std::string>> Cells;
};
TSaved ReadSaved(const QString& File);

// A saved DOCX with the look of its text: each paragraph outside the first table and each cell of
// that table as its runs, where a run whose look differs from the run before starts with its
// look in braces: "{b}" bold, "{i}" italic, "{u}" underlined, "{s}" struck out, "{}" plain again
// (colours, fonts and sizes are not shown). "plain {b}bold {}plain".
struct TSavedRuns {
    bool Read = false;
    std::vector<std::string> Paras;
    std::vector<std::vector<std::string>> Cells;
};
TSavedRuns ReadSavedRuns(const QString& File);

// A saved document of a format the engine reads, chosen by its extension (".docx", ".rtf"): the
// text of its paragraphs ("|" between them) and the number of its pictures.
struct TSavedDocument {
    bool Read = false;
    std::string Text;
    int Pictures = 0;
};
TSavedDocument ReadSavedDocument(const QString& File);

// The first table of a saved document as text: its cells' words with " " between cells, " | "
// between rows, "|" between paragraphs of a cell, and a table inside a cell in brackets:
// "A1 B1 | Top outer|[t11 t12 | t21 t22]". "(not read)" when the file cannot be read.
std::string SavedTableText(const QString& File);

// A saved document read through the engine as the program reads it (".docx" as DOCX, any other
// as RTF), handed to Look with its style sheet; false when it cannot be read.
bool ReadSavedWith(const QString& File, const std::function<void(TCustomRVData& Doc, TRVStyle& Style)>& Look);

// A file of the bytes; false when it cannot be written.
bool WriteBytesTo(const QString& File, const std::string& Bytes);

// Where a window is on the screen.
QRect WindowGeometry(const QString& Window);

// The ids of the visible windows of a process (its main window, and a dialog or message box it
// shows).
QStringList VisibleWindows(qint64 Pid);
// Waits until the process shows Count visible windows; false when it does not within TimeoutMs.
bool WaitForWindowCount(qint64 Pid, int Count, int TimeoutMs);

// The centre of where Label is drawn inside Area of the screen, as the window draws the caption
// of a tool button or a menu item: the application's font, black on Background (the tool bar's
// grey by default; menus are white). Found by matching that drawing against the screen; a null
// point when nothing matches closely.
QPoint FindLabel(const QRect& Area, const QString& Label, QRgb Background = qRgb(245, 245, 245));

// One run of the program over a copy of a fixture, in a temporary folder of its own under the
// current folder. The program runs from a hard link there, since it keeps its settings next to
// itself.
class TProgram {
public:
    explicit TProgram(const QString& Fixture);
    ~TProgram();
    // Waits for the window, gives it the keyboard and waits until pixels that pass ReadyInk are
    // on the screen (by default the magenta text of the table fixtures).
    bool Start(bool (*ReadyInk)(QRgb) = IsMagenta);
    // Saves with Ctrl+S and waits until the file was written.
    bool Save();
    // Closes the window with its Exit key and waits for the program to end with exit code 0.
    bool Exit();
    // Saves by Do (a key, a menu command) and waits until the file was written.
    bool SaveBy(const std::function<void()>& Do);
    // Closes the window by Do and waits for the program to end with exit code 0.
    bool ExitBy(const std::function<void()>& Do);
    // Settle no longer asks this program's window (it is closing).
    void Forget();
    QRect WindowGeometry();
    QString WindowId() const { return FWindow; }
    qint64 ProcessId() const { return FProcess.processId(); }
    QString Folder() const { return FDir.path(); }
    QString File;

private:
    QTemporaryDir FDir;
    QString FProgram;
    QProcess FProcess;
    QString FWindow;
};

// Moves P's window to the screen's top left corner and makes it 1280 x 1000, then answers the
// document's part of the window once the paper reaches below y = 800 (the window has taken its
// new size); empty when it is not found.
QRect PlaceLargeAndFindView(TProgram& P);

// Picks a zoom level in the status bar's zoom box as a user does (a click on the box, the arrow
// keys, Return). CurrentPercent is the level shown now (100 when the window opened) and becomes
// TargetPercent; false when either is not one of the box's levels (25, 50, 75, 100, 150, 200,
// 300).
bool ChooseZoom(TProgram& P, int& CurrentPercent, int TargetPercent);

// Data on the X clipboard, served by xclip until it ends or another program takes the clipboard.
// xclip runs in the foreground (-quiet), a child of this process, ended by its process id. This
// process, which sleeps while it drives the program, could not serve the clipboard itself.
class TClipboardOffer {
public:
    // The data is written to a file of its own in Folder for xclip to read.
    explicit TClipboardOffer(const QString& Folder);
    ~TClipboardOffer();
    TClipboardOffer(const TClipboardOffer&) = delete;
    TClipboardOffer& operator=(const TClipboardOffer&) = delete;
    // Offers Data as the target Type (xclip's default text target when empty); true once another
    // client reads it back.
    bool Offer(const QByteArray& Data, const QString& Type = QString());
    void Stop();

private:
    QString FFile;
    QProcess FXclip;
};

// The bells rung on the X display (by any program on it), heard through the X keyboard extension
// from the moment the counter is made. Heard() is false when the display or the extension cannot
// be reached (or the tests were built without the X11 library).
class TBellCounter {
public:
    TBellCounter();
    ~TBellCounter();
    TBellCounter(const TBellCounter&) = delete;
    TBellCounter& operator=(const TBellCounter&) = delete;
    bool Heard() const { return FDisplay != nullptr; }
    // The bells rung since the counter was made (waits a little for their events first).
    int Rings();

private:
    void* FDisplay = nullptr;
    int FEventBase = 0;
    int FRings = 0;
};

// The path of the built program, set by Init.
const QString& RvWriter();
// Checks the arguments and the platform; returns 0 to go on, or the exit code (2 on bad
// arguments, kSkip without an X display or xdotool). Starts the engine on success.
int Init(int argc, char** argv, const char* Usage);
// Ends the engine, prints the count of failures and returns the exit code.
int Finish();

}  // namespace rvuser
