#include "MainForm.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QWindow>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPageRanges>
#include <QPrinter>
#include <QUrl>
#include <QListWidget>
#include <QPixmap>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "AppSettings.h"
#include "PictureDownload.h"
#include "printing/fmxPtblRV.h"
#include "FlowLayout.h"
#include "editing/fmxRodoVudaEdit.h"
#include "document/fmxRVHtmlReadProps.h"
#include "foundation/fmxRVGrHandler.h"
#include "fmx/ControlsQt.h"
#include "fmx/SpellForms.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "layout/fmxRVLiveSpellThread.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/StringList.h"
#include "rtl/StringQt.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"
#include "versioninfo.h"

String AppCompanyName, AppProductName, AppBaseCaption, AppVersionText, SettingsFolder;
rtl::TMemIniFile* SettingsIni = nullptr;
bool DarkTheme = false;

const char16_t* const DocumentFilter =
    u"RodoVuda Format Files|*.rvf|Microsoft Word Files|*.docx|Rich Text Format Files|*.rtf|HTML Files|*.htm;*.html|"
    u"Markdown Files|*.markdown;*.mdown;*.mkdn;*.md;*.mkd;*.mdwn;*.mdtxt|Text Files|*.txt";

const char16_t* const OpenDocumentFilter =
    u"All Documents|*.rvf;*.docx;*.rtf;*.htm;*.html;*.markdown;*.mdown;*.mkdn;*.md;*.mkd;*.mdwn;*.mdtxt;*.txt|"
    u"RodoVuda Format Files|*.rvf|Microsoft Word Files|*.docx|Rich Text Format Files|*.rtf|HTML Files|*.htm;*.html|"
    u"Markdown Files|*.markdown;*.mdown;*.mkdn;*.md;*.mkd;*.mdwn;*.mdtxt|Text Files|*.txt|All Files|*";

namespace {

// A filter string ("Name|*.a;*.b|...") as Qt's dialogs take it: "Name (*.a *.b)" entries. A
// name that shows its patterns already ("Name (*.a;*.b)|*.a;*.b", as the picture filter does)
// shows them once.
QStringList QtFilters(const String& Filter = DocumentFilter) {
    QStringList r;
    const QStringList parts = rtl::ToQString(Filter).split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const qsizetype open = name.lastIndexOf(u'(');
        if (open >= 0 && name.endsWith(u')') && name.indexOf(u'*', open) >= 0) name = name.left(open).trimmed();
        r << name + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + QStringLiteral(")");
    }
    return r;
}

// Runs the window system's events other than input until Done holds, Box is closed or Ms
// milliseconds pass: Done is asked again whenever the box is exposed, activated or hidden.
template <class TDone> void BoxWaitFor(QMessageBox& Box, TDone Done, int Ms) {
    QEventLoop loop;
    class TWatch : public QObject {
    public:
        explicit TWatch(std::function<void()> C) : Check(std::move(C)) {}
        bool eventFilter(QObject*, QEvent* E) override {
            switch (E->type()) {
                case QEvent::Expose:
                case QEvent::WindowActivate:
                case QEvent::ActivationChange:
                case QEvent::Hide:
                    // Asked once the event has been handled, when the window's state shows it.
                    QMetaObject::invokeMethod(this, Check, Qt::QueuedConnection);
                    break;
                default: break;
            }
            return false;
        }
        std::function<void()> Check;
    } watch([&] {
        if (!Box.isVisible() || Done()) loop.quit();
    });
    Box.installEventFilter(&watch);
    if (QWindow* handle = Box.windowHandle()) handle->installEventFilter(&watch);
    if (!Box.isVisible() || Done()) return;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// A message box over Parent's window, shown modally. It takes input only once it is on the
// screen: Qt makes a modal window block the others the moment it is shown, while the window
// system shows it (maps, exposes and activates it) only some time later: longer when a window
// manager places or animates it, or weighs whether to give it the focus, as after the spelling
// dialog closed with no window of the program active. Input that came in meanwhile went to the
// blocked window and was lost, with no box to be seen. So the box is shown, raised and made
// active, and until the window system reports it exposed (2 seconds at most) and then active
// (a quarter of a second more at most: a window manager may keep the focus elsewhere, and a box
// on the screen must not look frozen) only the window system's other events run: keys and
// clicks wait, and then go where the box being active sends them. It is painted at once.
QMessageBox::StandardButton ExecBox(QWidget* Parent, QMessageBox::Icon Icon, const String& Text,
    QMessageBox::StandardButtons Buttons, QMessageBox::StandardButton Default = QMessageBox::NoButton) {
    QMessageBox box(Icon, QApplication::applicationDisplayName(), rtl::ToQString(Text), Buttons,
        Parent ? Parent->window() : nullptr);
    if (Default != QMessageBox::NoButton) box.setDefaultButton(Default);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    box.activateWindow();
    BoxWaitFor(box, [&box] { return box.windowHandle() && box.windowHandle()->isExposed(); }, 2000);
    BoxWaitFor(box, [&box] { return box.isActiveWindow(); }, 250);
    if (!box.isVisible()) return QMessageBox::NoButton;
    box.repaint();
    box.exec();
    return box.standardButton(box.clickedButton());
}

class TQtAppDialogs : public IAppDialogs {
public:
    int Confirm(QWidget* Parent, const String& Question) override {
        const auto answer = ExecBox(Parent, QMessageBox::Question, Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        return answer == QMessageBox::Yes ? mrYes : answer == QMessageBox::No ? mrNo : mrCancel;
    }
    void Error(QWidget* Parent, const String& Message) override {
        ExecBox(Parent, QMessageBox::Critical, Message, QMessageBox::Ok);
    }
    bool OpenFile(QWidget* Parent, String& FileName) override {
        QFileDialog dlg(Parent);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        // Every document the program reads is listed at first; single formats and all files
        // are further entries.
        const QStringList filters = QtFilters(OpenDocumentFilter);
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.front());
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        FileName = rtl::FromQString(dlg.selectedFiles().front());
        return true;
    }
    bool SaveFile(QWidget* Parent, Integer FilterIndex, const String& InitialDir, const String& FileName,
        String& Chosen) override {
        QFileDialog dlg(Parent);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        const QStringList filters = QtFilters();
        dlg.setNameFilters(filters);
        // The entry of the document's format is proposed; a name typed without an extension
        // gets the extension of the entry chosen.
        const int index = FilterIndex >= 1 && FilterIndex <= filters.size() ? int(FilterIndex) : 1;
        dlg.selectNameFilter(filters[index - 1]);
        dlg.setDefaultSuffix(rtl::ToQString(DefaultExtensionOfFilter(index)));
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters](const QString& Filter) {
            dlg.setDefaultSuffix(rtl::ToQString(DefaultExtensionOfFilter(Integer(filters.indexOf(Filter)) + 1)));
        });
        if (!InitialDir.empty()) dlg.setDirectory(rtl::ToQString(InitialDir));
        if (!FileName.empty()) dlg.selectFile(rtl::ToQString(FileName));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        Chosen = rtl::FromQString(dlg.selectedFiles().front());
        return true;
    }
    bool ChooseColor(QWidget* Parent, const String& Title, TRVColor Current, TRVColor& Chosen) override;
    void Message(QWidget* Parent, const String& Text) override {
        ExecBox(Parent, QMessageBox::Information, Text, QMessageBox::Ok);
    }
    void Information(QWidget* Parent, const String& Text) override {
        ExecBox(Parent, QMessageBox::Information, Text, QMessageBox::Ok);
    }
    bool OpenPicture(QWidget* Parent, String& FileName) override {
        QFileDialog dlg(Parent);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setNameFilters(QtFilters(RVGetGraphicHandler()->GetFileDialogFilter()));
        dlg.setDefaultSuffix(QStringLiteral("bmp"));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        FileName = rtl::FromQString(dlg.selectedFiles().front());
        return true;
    }
    bool SavePDFFile(QWidget* Parent, String& FileName) override {
        QFileDialog dlg(Parent);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(QtFilters(u"PDF File (*.pdf)|*.pdf"));
        dlg.setDefaultSuffix(QStringLiteral("pdf"));
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
        FileName = rtl::FromQString(dlg.selectedFiles().front());
        return true;
    }
    bool PrintSetup(QWidget* Parent, Integer MinPage, Integer MaxPage, TPrintChoice& Choice) override {
        QPrinter printer;
        if (!Choice.PrinterName.empty()) printer.setPrinterName(rtl::ToQString(Choice.PrinterName));
        printer.setFromTo(Choice.FromPage, Choice.ToPage);
        QPrintDialog dlg(&printer, Parent);
        dlg.setMinMax(MinPage, MaxPage);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dlg.exec() != QDialog::Accepted) return false;
        Choice.Range = dlg.printRange() == QAbstractPrintDialog::PageRange ? TPrintRange::PageRange
                       : dlg.printRange() == QAbstractPrintDialog::Selection ? TPrintRange::Selection
                                                                              : TPrintRange::All;
        Choice.FromPage = printer.fromPage();
        Choice.ToPage = printer.toPage();
        // The dialog takes a list of pages ("1,3-4"); from and to are only its first and last.
        Choice.Pages.clear();
        if (Choice.Range == TPrintRange::PageRange)
            for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
                Choice.Pages.emplace_back(r.from, r.to);
        Choice.Copies = std::max(1, printer.copyCount());
        Choice.Collate = printer.collateCopies();
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
        Choice.PrinterName = toFile ? String() : rtl::FromQString(printer.printerName());
        Choice.FileName = toFile ? rtl::FromQString(printer.outputFileName()) : String();
        return true;
    }
    void Beep() override { QApplication::beep(); }
    void OpenURL(const String& URL) override { QDesktopServices::openUrl(QUrl(rtl::ToQString(URL))); }
};

// The colour popup: the named colours with "None" (no colour) last, a preview of the one
// selected, OK and Cancel; a double click or Enter chooses, Escape cancels.
bool TQtAppDialogs::ChooseColor(QWidget* Parent, const String& Title, TRVColor Current, TRVColor& Chosen) {
    QDialog dlg(Parent, Qt::Popup | Qt::FramelessWindowHint);
    dlg.setWindowTitle(rtl::ToQString(Title));
    auto* layout = new QVBoxLayout(&dlg);
    auto* title = new QLabel(rtl::ToQString(Title), &dlg);
    title->setObjectName(QStringLiteral("lblColorTitle"));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("ColorListBox1"));
    auto* preview = new QLabel(&dlg);
    preview->setObjectName(QStringLiteral("ColorBox1"));
    preview->setFixedHeight(20);
    preview->setAutoFillBackground(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(title);
    layout->addWidget(list);
    layout->addWidget(preview);
    layout->addWidget(buttons);
    std::vector<TRVColor> colors;
    for (const QString& name : QColor::colorNames()) {
        const QColor c = QColor::fromString(name);
        auto* item = new QListWidgetItem(name, list);
        QPixmap swatch(16, 16);
        swatch.fill(c);
        item->setIcon(QIcon(swatch));
        colors.push_back(TRVColor(c.rgba()));
    }
    new QListWidgetItem(QStringLiteral("None"), list);
    colors.push_back(0);
    auto index = std::find(colors.begin(), colors.end(), Current);
    list->setCurrentRow(Current == 0 || index == colors.end() ? int(colors.size()) - 1 : int(index - colors.begin()));
    auto show = [&] {
        QPalette p = preview->palette();
        const int row = list->currentRow();
        p.setColor(QPalette::Window, row >= 0 && colors[size_t(row)] ? QColor::fromRgba(colors[size_t(row)])
                                                                      : dlg.palette().color(QPalette::Window));
        preview->setPalette(p);
    };
    show();
    QObject::connect(list, &QListWidget::currentRowChanged, &dlg, show);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (const QScreen* screen = Parent ? Parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableGeometry().size();
        dlg.resize(std::min(dlg.sizeHint().width(), avail.width()), std::min(320, avail.height()));
    }
    if (Parent) dlg.move(QCursor::pos());
    list->setFocus();
    if (dlg.exec() != QDialog::Accepted || list->currentRow() < 0) return false;
    Chosen = colors[size_t(list->currentRow())];
    return true;
}

class TQtAppLauncher : public IAppLauncher {
public:
    bool StartDetached(const String& Program, const String& Argument) override {
        // An argument vector: the file name reaches the new copy as it is, spaces and quotes
        // included, and no shell ever reads it; after "--", so that a name starting with "-" is
        // a file there too.
        return QProcess::startDetached(rtl::ToQString(Program), QStringList{QStringLiteral("--"), rtl::ToQString(Argument)});
    }
};

// The extension with its dot, ASCII letters lower-cased (the same result in every locale).
String LowerExtension(const String& FileName) { return rtl::LowerCase(rtl::ExtractFileExt(FileName)); }

}  // namespace

std::shared_ptr<IAppDialogs> QtAppDialogs() { return std::make_shared<TQtAppDialogs>(); }
std::shared_ptr<IAppLauncher> QtAppLauncher() { return std::make_shared<TQtAppLauncher>(); }

// ---------------------------------------------------------------- formats

String FormatDisplayName(TRVSaveFormat Format) {
    switch (Format) {
        case rvsfText: return u"plain text";
        case rvsfHTML: return u"HTML";
        case rvsfRTF: return u"RTF";
        case rvsfRVF: return u"RVF";
        case rvsfDocX: return u"DOCX";
        case rvsfMarkdown: return u"Markdown";
        default: return u"XML";
    }
}

TRVSaveFormat GetFormatByExtension(const String& FileName) {
    const String ext = LowerExtension(FileName);
    if (ext == u".rvf") return rvsfRVF;
    if (ext == u".rtf") return rvsfRTF;
    if (ext == u".docx") return rvsfDocX;
    if (ext == u".htm" || ext == u".html") return rvsfHTML;
    for (const char16_t* md : {u".markdown", u".mdown", u".mkdn", u".md", u".mkd", u".mdwn", u".mdtxt"})
        if (ext == md) return rvsfMarkdown;
    return rvsfText;
}

TRVSaveFormat GetFormatByMimeType(const String& MimeType) {
    if (MimeType == u"application/octet-stream" || MimeType == u"application/rvf") return rvsfRVF;
    if (MimeType == u"application/rtf" || MimeType == u"text/rtf") return rvsfRTF;
    if (MimeType == u"application/vnd.openxmlformats-officedocument.wordprocessingml.document") return rvsfDocX;
    if (MimeType == u"text/html" || MimeType == u"application/xhtml+xml") return rvsfHTML;
    if (MimeType == u"text/markdown") return rvsfMarkdown;
    return rvsfText;
}

String DefaultExtensionOfFilter(Integer FilterIndex) {
    const QStringList parts = rtl::ToQString(DocumentFilter).split(u'|');
    const qsizetype at = qsizetype(FilterIndex) * 2 - 1;
    if (FilterIndex < 1 || at >= parts.size()) return u"rvf";
    // The entry's first pattern without its "*.".
    return rtl::FromQString(parts[at].section(u';', 0, 0).mid(2));
}

Integer FilterIndexOfFormat(TRVSaveFormat Format) {
    switch (Format) {
        case rvsfRVF: return 1;
        case rvsfDocX: return 2;
        case rvsfRTF: return 3;
        case rvsfHTML: return 4;
        case rvsfMarkdown: return 5;
        default: return 6;
    }
}

// ---------------------------------------------------------------- creation

TForm1::TForm1(TAppEnvironment Environment) : FEnv(std::move(Environment)) {
    FDialogs = FEnv.Dialogs ? FEnv.Dialogs : QtAppDialogs();
    FLauncher = FEnv.Launcher ? FEnv.Launcher : QtAppLauncher();
    FormCreate();
}

TForm1::~TForm1() {
    // A box being edited loses the keyboard as the window goes and may then report its text as
    // chosen: nothing of this window, half destroyed by then, may answer it.
    for (QComboBox* box : {FFontBox, FFontSizeBox, FZoomBox})
        if (box) {
            box->disconnect(this);
            if (QLineEdit* line = box->lineEdit()) line->disconnect(this);
        }
    // The spell checker lets go of the editor before the editor goes; the print component
    // shares the editor's items and goes first too.
    FSpellChecker.reset();
    RVLiveSpellingStoppedHandler = nullptr;
    FRVPrint.reset();
    if (SettingsIni == FSettings.get()) SettingsIni = nullptr;
    // An open cell editor closes while the editor is still the window's: closing it announces
    // the styles at the caret, which the window's handlers read from the editor (during the
    // editor's own destruction they would find none).
    if (FEditor) FEditor->DestroyInplace();
    // The editor's widget is a child of the host widget: the editor deletes it itself first.
    FEditor.reset();
}

QAction* TForm1::AddAction(const char* Name, const char* Text, const char* Hint, const QKeySequence& Shortcut,
    std::function<void()> Handler) {
    auto* a = new QAction(QString::fromUtf8(Text), this);
    a->setObjectName(QString::fromUtf8(Name));
    a->setToolTip(QString::fromUtf8(Hint));
    a->setStatusTip(QString::fromUtf8(Hint));
    if (!Shortcut.isEmpty()) a->setShortcut(Shortcut);
    if (Handler)
        connect(a, &QAction::triggered, this, [this, Handler] {
            if (FSpellChecking) return;  // the spell check's walk must not be changed under it
            try {
                Handler();
            } catch (...) {
                rtl::EventLoopError();
            }
        });
    else
        a->setEnabled(false);  // its command is not part of the program yet
    FActions[Name] = a;
    return a;
}

QAction* TForm1::Action(const char* Name) const {
    auto it = FActions.find(Name);
    return it == FActions.end() ? nullptr : it->second;
}

void TForm1::CreateActions() {
    TRodoVudaEdit* e = FEditor.get();
    auto edit = [this](auto Fn) {
        return [this, Fn] {
            Fn();
            FEditor->Repaint();
        };
    };
    AddAction("actNew", "&New", "New Document", {}, [this] { New(); });
    AddAction("actOpen", "&Open...", "Open File", {}, [this] { Open(); });
    AddAction("actSave", "&Save", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
    AddAction("actSaveAs", "Save &As...", "Save As", {}, [this] { SaveAs(); });
    AddAction("actExit", "&Exit", "Exit", QKeySequence(Qt::ALT | Qt::Key_F4), [this] { close(); });
    AddAction("actBold", "Bold", "Bold", QKeySequence(Qt::CTRL | Qt::Key_B), nullptr);
    AddAction("actItalic", "Italic", "Italic", QKeySequence(Qt::CTRL | Qt::Key_I), nullptr);
    AddAction("actUnderline", "Underline", "Underline", QKeySequence(Qt::CTRL | Qt::Key_U), nullptr);
    AddAction("actStrikeOut", "Strike Out", "Strike Out", {}, nullptr);
    AddAction("actUndo", "&Undo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), edit([e] { e->Undo(); }));
    // Redo: Ctrl+Y, which the menu shows, and Shift+Ctrl+Z, which the editor also takes itself.
    AddAction("actRedo", "&Redo", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), edit([e] { e->Redo(); }))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z)});
    AddAction("actParaLeft", "Left Alignment", "Left Alignment", {}, nullptr);
    AddAction("actParaCenter", "Center", "Center", {}, nullptr);
    AddAction("actParaRight", "Align Right", "Align Right", {}, nullptr);
    AddAction("actParaJustify", "Justify", "Full Justify", {}, nullptr);
    AddAction("actCopy", "&Copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), edit([e] { e->CopyDef(); }));
    AddAction("actPaste", "&Paste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), edit([e] { e->Paste(); }));
    AddAction("actCut", "&Cut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), edit([e] { e->CutDef(); }));
    AddAction("actSelectAll", "&Select All", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A), edit([e] { e->SelectAll(); }));
    AddAction("actDelete", "&Delete", "Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete), edit([e] { e->DeleteSelection(); }));
    AddAction("actIndentInc", "&Increase Indent", "Increase Indent", {}, nullptr);
    AddAction("actIndentDec", "&Decrease Indent", "Decrease Indent", {}, nullptr);
    AddAction("actInsertImage", "Insert &Image", "Insert Image...", {}, nullptr);
    AddAction("actPrint", "Print...", "Print", {}, nullptr);
    AddAction("actPrintPreview", "Print P&review", "Print Preview", {}, nullptr);
    AddAction("actSpellingCheck", "&Spelling Check", "Spelling Check", QKeySequence(Qt::Key_F7), nullptr);
    // Tool buttons without an action of their own.
    AddAction("btnFontColor", "Font Color", "Font Color", {}, nullptr);
    AddAction("btnFontBackColor", "Background Color", "Background Color", {}, nullptr);
    AddAction("btnBullets", "Bullets", "Bullets", {}, nullptr);
    AddAction("btnNumbering", "Numbering", "Numbering", {}, nullptr);
    AddAction("btnParaColor", "Paragraph Color", "Paragraph Color", {}, nullptr);
    // Menu items without an action.
    AddAction("mitExportPDF", "Export to PDF...", "Export to PDF", {}, nullptr);
    AddAction("mitSortAlphabetical", "Alphabetical", "Alphabetical", {}, nullptr);
    AddAction("mitSortLength", "Line Length", "Line Length", {}, nullptr);
    AddAction("mitSortNatural", "Natural Sort", "Natural Sort", {}, nullptr);
    AddAction("mitOnlineHelp", "Online Help", "Online Help", {}, nullptr);
    AddAction("mitAbout", "About...", "About", {}, nullptr);
    // The toggles stay pressed.
    for (const char* name : {"actBold", "actItalic", "actUnderline", "actStrikeOut", "actParaLeft", "actParaRight",
             "actParaCenter", "actParaJustify", "btnBullets", "btnNumbering"})
        Action(name)->setCheckable(true);
    FDarkItem = AddAction("Dark1", "Dark Theme", "Dark Theme", {}, [this] { Dark1Click(); });
    FLightItem = AddAction("Light1", "Light Theme", "Light Theme", {}, [this] { Light1Click(); });
    FDarkItem->setCheckable(true);
    FLightItem->setCheckable(true);
    FLightItem->setChecked(true);
}

void TForm1::CreateMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    for (const char* n : {"actNew", "actOpen", "actSave", "actSaveAs", "mitExportPDF"}) file->addAction(Action(n));
    file->addSeparator();
    file->addAction(Action("actPrint"));
    file->addAction(Action("actPrintPreview"));
    file->addSeparator();
    file->addAction(Action("actExit"));
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->addAction(Action("actUndo"));
    edit->addAction(Action("actRedo"));
    edit->addSeparator();
    for (const char* n : {"actCut", "actCopy", "actPaste", "actDelete"}) edit->addAction(Action(n));
    edit->addSeparator();
    edit->addAction(Action("actSelectAll"));
    QMenu* view = bar->addMenu(QStringLiteral("View"));
    view->addAction(FDarkItem);
    view->addAction(FLightItem);
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(Action("actSpellingCheck"));
    FDictionaryMenu = tools->addMenu(QStringLiteral("&Dictionary"));
    QMenu* sort = tools->addMenu(QStringLiteral("Sort Lines"));
    for (const char* n : {"mitSortAlphabetical", "mitSortLength", "mitSortNatural"}) sort->addAction(Action(n));
    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    help->addAction(Action("mitOnlineHelp"));
    help->addSeparator();
    help->addAction(Action("mitAbout"));
}

void TForm1::CreateToolBar() {
    // The tool bar's rectangle (padding 5) holds a flow of buttons that wraps to further rows
    // when the window is narrow; a 5-pixel gap closes each group.
    auto* flow = new TFlowLayout(FToolBar, 1, 2);
    flow->setContentsMargins(5, 5, 5, 5);
    auto gap = [&] {
        auto* spacer = new QWidget(FToolBar);
        spacer->setFixedSize(5, 1);
        flow->addWidget(spacer);
    };
    const char* const buttons[] = {"actNew", "actOpen", "actSave", "actSaveAs", "|", "actUndo", "actRedo", "|",
        "actBold", "actItalic", "actUnderline", "actStrikeOut", "|", "btnFontColor", "btnFontBackColor", "|",
        "btnBullets", "btnNumbering", "actParaLeft", "actParaCenter", "actParaRight", "actParaJustify", "|",
        "btnParaColor", "actIndentDec", "actIndentInc", "|", "actInsertImage", "|", "actSpellingCheck", "|"};
    for (const char* name : buttons) {
        if (name[0] == '|') {
            gap();
            continue;
        }
        auto* button = new QToolButton(FToolBar);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(Action(name));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        flow->addWidget(button);
    }
    FFontBox = new QComboBox(FToolBar);
    FFontBox->setObjectName(QStringLiteral("cmbFont"));
    FFontBox->setEditable(true);
    FFontBox->setMaxVisibleItems(20);
    FFontBox->setMinimumContentsLength(16);
    FFontBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FFontBox->addItems(QFontDatabase::families());
    FFontSizeBox = new QComboBox(FToolBar);
    FFontSizeBox->setObjectName(QStringLiteral("cmbFontSize"));
    FFontSizeBox->setEditable(true);
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        FFontSizeBox->addItem(QString::fromLatin1(s));
    FFontSizeBox->setMinimumWidth(SizeBoxWidth(FFontSizeBox));
    // Choosing a font or size applies it through the formatting commands (InitFormatting).
    flow->addWidget(FFontBox);
    flow->addWidget(FFontSizeBox);
}

int TForm1::SizeBoxWidth(QComboBox* Box) {
    // The widest text the box shows for a size it takes: sizes from 1 to 1638 points are written
    // with six significant digits at most ("1637.75", "1.23457"), so six of the widest digit and
    // the decimal separator; the line edit needs its margins (2 pixels a side), the caret's
    // pixel beside the text, and one digit to spare for the style's rounding of its frame.
    const QFontMetrics fm = Box->fontMetrics();
    QChar digit = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(digit)) digit = QChar(d);
    const QString widest = QString(4, digit) + QLocale().decimalPoint() + QString(2, digit);
    QStyleOptionComboBox opt;
    opt.initFrom(Box);
    opt.editable = true;
    const QSize text(fm.horizontalAdvance(widest) + 2 * 2 + 1 + fm.horizontalAdvance(digit), fm.height());
    return Box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, text, Box).width();
}

void TForm1::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    FInfoLabel = new QLabel(bar);
    FInfoLabel->setObjectName(QStringLiteral("lblInfo"));
    FInfoLabel->setFixedWidth(200);
    FInfoLabel->setContentsMargins(10, 0, 0, 0);
    FModifiedLabel = new QLabel(bar);
    FModifiedLabel->setObjectName(QStringLiteral("lblModified"));
    FModifiedLabel->setFixedWidth(100);
    FModifiedLabel->setAlignment(Qt::AlignCenter);
    FZoomBox = new QComboBox(bar);
    FZoomBox->setObjectName(QStringLiteral("cmbZoom"));
    FZoomBox->setFixedWidth(70);
    for (const char* z : {"25%", "50%", "75%", "100%", "150%", "200%", "300%"}) FZoomBox->addItem(QString::fromLatin1(z));
    FZoomBox->setCurrentIndex(3);
    FStatusLabel = new QLabel(bar);
    FStatusLabel->setObjectName(QStringLiteral("lbStatus"));
    bar->addWidget(FInfoLabel);
    bar->addWidget(FModifiedLabel);
    bar->addWidget(FZoomBox);
    bar->addWidget(FStatusLabel, 1);
}

namespace {

// The picture shown in place of one that cannot be loaded (a file named by an HTML or Markdown
// document that is missing, picture data that cannot be decoded): a light frame with a red
// cross, drawn once as PNG bytes and read by the style sheet as any picture file is. The
// document keeps the missing picture's location; the placeholder is only what the window shows.
void SetMissingPicturePlaceholder(TRVStyle& Style) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor(244, 244, 244));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(144, 144, 144), 1));
        p.drawRect(QRectF(0.5, 0.5, 31, 31));
        p.setPen(QPen(QColor(208, 48, 48), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(22, 22));
        p.drawLine(QPointF(22, 10), QPointF(10, 22));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return;
    rtl::TBytesStream stream(std::string(png.constData(), size_t(png.size())));
    try {
        Style.InvalidPicture()->LoadFromStream(&stream);
    } catch (...) {
        rtl::InputFailureOnly();
    }
}

}  // namespace

void TForm1::FormCreate() {
    DarkTheme = false;
    TEXEVersionData version;
    GetEXEVersionData(version);
    AppCompanyName = version.CompanyName;
    AppProductName = version.ProductName;
    AppVersionText = rtl::Format(u"%d.%d", {AppVersionMajor(), AppVersionMinor()});
    AppBaseCaption = AppCompanyName + u" - " + AppProductName;
    SetCaption(AppBaseCaption);
    SettingsFolder = ChooseSettingsFolder(FEnv.ProgramDir, FEnv.ConfigHome, AppCompanyName, AppProductName);
    FSettings = OpenSettingsIni(SettingsFolder);
    SettingsIni = FSettings.get();

    // The frame is not known before the window is shown: room for a usual one (a title bar and
    // thin borders) is left; FitFirstFrame corrects it once the frame is there.
    PlaceFirstWindow(QMargins(4, 32, 4, 8));

    // The style sheet keeps its lengths in twips: RTF and DOCX files give theirs in twips (or
    // finer), so paragraph spacing, indents and borders are kept exactly instead of being rounded
    // to whole pixels. RVF files saved in pixels are converted on opening (1 pixel = 15 twips).
    FStyle = std::make_unique<TRVStyle>();
    FStyle->ConvertToDifferentUnits(rvstuTwips);
    SetMissingPicturePlaceholder(*FStyle);
    FEditor = CreateEditor();
    FEditor->SetName(u"rve");
    FEditor->SetStyle(FStyle.get());
    // Pictures and controls saved with their data, unknown ones skipped, styles, background and
    // layout kept, binary RVF.
    FEditor->SetRVFOptions({rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoIgnoreUnknownPicFmt,
        rvfoIgnoreUnknownCtrls, rvfoConvUnknownStylesToZero, rvfoConvLargeImageIdxToZero, rvfoSaveBinary,
        rvfoSaveBack, rvfoLoadBack, rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveLayout, rvfoLoadLayout,
        rvfoSaveDocProperties, rvfoLoadDocProperties, rvfoSaveDocObjects, rvfoLoadDocObjects});
    // RTF and DOCX files bring their page size and margins (kept for printing and saving back).
    FEditor->RTFReadProperties()->SetReadDocParameters(true);
    // An HTML page brings its title, description and author (written back by an HTML save).
    FEditor->HTMLReadProperties()->SetReadDocParameters(true);
    // The tool bar above the editor, both in the window's client area.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FToolBar = new QWidget(client);
    FToolBar->setObjectName(QStringLiteral("Rectangle1"));
    FToolBar->setAutoFillBackground(true);
    FEditorHost = new QWidget(client);
    FEditorHost->setObjectName(QStringLiteral("rveHost"));
    column->addWidget(FToolBar);
    column->addWidget(FEditorHost, 1);
    setCentralWidget(client);
    fmx::HostControlInWidget(FEditor.get(), FEditorHost);
    FEditor->OnChange = [this](rtl::TObject*) { EditorChanged(); };
    // Dropped files are opened as the document, after the editor has finished the drop. Only a
    // drop raises OnDropFiles; a file list on the clipboard goes to the editor's own paste, which
    // inserts its pictures (and asks OnDropFile about each file, so that event must not open it).
    FEditor->OnDropFiles = [this](TCustomRodoVudaEdit*, rtl::TStringList* Files, TRVDropFileAction&, bool& DoDefault) {
        DoDefault = false;
        for (Integer i = 0; i < Files->Count(); ++i) {
            const String file = Files->Strings(i);
            QTimer::singleShot(0, this, [this, file] { DosyaAc(file); });
        }
    };

    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    InitFormatting();
    InitCommands();
    InitSpelling();
    New();
    if (SettingsSayDark(*FSettings)) {
        DarkTheme = true;
        FDarkItem->setChecked(true);
        FLightItem->setChecked(false);
        ApplyTheme(true);
    } else {
        DarkTheme = false;
        ApplyTheme(false);
    }

    FTimerParam = new QTimer(this);
    FTimerParam->setSingleShot(true);
    FTimerParam->setInterval(100);
    connect(FTimerParam, &QTimer::timeout, this, [this] {
        try {
            TimerParamTimer();
        } catch (...) {
            rtl::EventLoopError();
        }
    });
    if (!FEnv.Arguments.empty()) FTimerParam->start();
    FEditor->SetFocus();
}

// ---------------------------------------------------------------- spelling

void TForm1::InitSpelling() {
    FDictionaryMenu->setEnabled(false);
    // The spelling check needs a checker with a dictionary.
    if (QAction* check = Action("actSpellingCheck")) check->setEnabled(false);
    if (!FEnv.SpellChecking) return;
    FSpellChecker = std::make_unique<TRVSpellChecker>(SettingsFolder);
    FSpellChecker->SetLanguage(u"en_US");
    const bool available = FSpellChecker->IsAvailable();
    FDictionaryMenu->setEnabled(available);
    if (QAction* check = Action("actSpellingCheck")) check->setEnabled(available);
    rtl::TStringList names;
    FSpellChecker->FillLanguageNames(&names);
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    const Integer current = FSpellChecker->LanguageIndex();
    for (Integer i = 0; i < names.Count(); ++i) {
        QAction* item = FDictionaryMenu->addAction(rtl::ToQString(names.Strings(i)));
        item->setCheckable(true);
        item->setChecked(i == current);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { LanguageMenuItemClick(item); });
    }
    if (available) {
        FSpellChecker->RegisterEditor(FEditor.get());
        FSpellChecker->RegisterAsService();
        // Live spelling that stops for good (no memory left for it) says so in the status bar
        // instead of leaving the document silently unchecked.
        RVLiveSpellingStoppedHandler = [this](TCustomRodoVuda* Control, const String& Reason) {
            if (Control == FEditor.get() && FStatusLabel)
                FStatusLabel->setText(rtl::ToQString(u"Misspelt words are not underlined: " + Reason));
        };
    }
}

void TForm1::LanguageMenuItemClick(QAction* Item) {
    try {
        const QList<QAction*> items = FDictionaryMenu->actions();
        FSpellChecker->SetLanguageIndex(Integer(items.indexOf(Item)));
        const Integer now = FSpellChecker->LanguageIndex();
        for (qsizetype i = 0; i < items.size(); ++i) items[i]->setChecked(i == now);
        FSpellChecker->StartLiveSpelling();
    } catch (...) {
        rtl::EventLoopError();
    }
}

// ---------------------------------------------------------------- themes

void TForm1::ApplyToolbarTheme(bool Dark) {
    QPalette p = FToolBar->palette();
    p.setColor(QPalette::Window, QColor::fromRgba(Dark ? 0xFFA9A9A9u : 0xFFF5F5F5u));
    FToolBar->setPalette(p);
    // The captions of the tool buttons in a colour readable on the bar (a contrast of at least
    // 4.5 : 1): the dark theme's light text is not, on its grey bar.
    const QColor caption = Dark ? QColor(0x00, 0x00, 0x00) : palette().color(QPalette::ButtonText);
    const QColor disabled = Dark ? QColor(0x50, 0x50, 0x50) : palette().color(QPalette::Disabled, QPalette::ButtonText);
    for (QToolButton* button : FToolBar->findChildren<QToolButton*>()) {
        QPalette bp = button->palette();
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText}) {
            bp.setColor(QPalette::Active, role, caption);
            bp.setColor(QPalette::Inactive, role, caption);
            bp.setColor(QPalette::Disabled, role, disabled);
        }
        bp.setColor(QPalette::Window, p.color(QPalette::Window));
        // A pressed toggle's panel: lighter than the bar in the dark theme, so its caption stays
        // readable too.
        if (Dark) bp.setColor(QPalette::Button, QColor(0xD8, 0xD8, 0xD8));
        else bp.setColor(QPalette::Button, palette().color(QPalette::Button));
        button->setPalette(bp);
    }
}

namespace {

QPalette DarkPalette() {
    QPalette p;
    const QColor window(0x35, 0x35, 0x35), base(0x00, 0x00, 0x00), text(0xE6, 0xE6, 0xE6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);  // the dark paper, as the document's white becomes
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

}  // namespace

void TForm1::ApplyTheme(bool Dark) {
    // The window's look: a dark palette, or the platform's own.
    setPalette(Dark ? DarkPalette() : QApplication::style()->standardPalette());
    // Every widget of the window takes the palette (menus and popups too, which do not inherit
    // it), except the widgets inside the editor's host: they inherit it from the host and keep
    // the colours the engine set on them (the caret's among them).
    for (QWidget* w : findChildren<QWidget*>())
        if (!FEditorHost->isAncestorOf(w)) w->setPalette(palette());
    ApplyToolbarTheme(Dark);
    // The document's colours stay as stored (links included): the editor shows them with their
    // lightness inverted in the dark theme.
    FEditor->SetDarkMode(Dark);
    // Laid out again where it is: the caret and the selection stay (Format would put the caret
    // at the document's start).
    FEditor->Reformat();
    FEditor->Repaint();
}

void TForm1::Dark1Click() {
    DarkTheme = true;
    FDarkItem->setChecked(true);
    FLightItem->setChecked(false);
    ApplyTheme(true);
    try {
        FSettings->WriteString(u"Settings", u"Theme", u"Dark");
        FSettings->UpdateFile();
    } catch (...) {
        rtl::InputFailureOnly();
        ShowError(u"Cannot save the settings to " + FSettings->FileName());
    }
}

void TForm1::Light1Click() {
    DarkTheme = false;
    FLightItem->setChecked(true);
    FDarkItem->setChecked(false);
    ApplyTheme(false);
    try {
        FSettings->WriteString(u"Settings", u"Theme", u"Light");
        FSettings->UpdateFile();
    } catch (...) {
        rtl::InputFailureOnly();
        ShowError(u"Cannot save the settings to " + FSettings->FileName());
    }
}

// ---------------------------------------------------------------- the first window's place

void TForm1::PlaceFirstWindow(const QMargins& Frame) {
    QSize client(889, 480);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(client);
        return;
    }
    const QRect area = screen->availableGeometry();
    const int frameWidth = Frame.left() + Frame.right(), frameHeight = Frame.top() + Frame.bottom();
    client = client.boundedTo(QSize(area.width() - frameWidth, area.height() - frameHeight)).expandedTo(QSize(1, 1));
    resize(client);
    // A window's position is that of its frame.
    const QSize outer(width() + frameWidth, height() + frameHeight);
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
        area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

void TForm1::FitFirstFrame() {
    if (FFirstFrameFitted || !isVisible()) return;
    const QRect frame = frameGeometry(), inner = geometry();
    // Without a frame of the window system (none yet, or none at all) the place made at the start
    // stands.
    if (frame == inner) return;
    FFirstFrameFitted = true;
    QScreen* screen = this->screen();
    if (!screen || screen->availableGeometry().contains(frame)) return;
    PlaceFirstWindow(QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom()));
}

void TForm1::moveEvent(QMoveEvent* Event) {
    QMainWindow::moveEvent(Event);
    FitFirstFrame();
}

void TForm1::resizeEvent(QResizeEvent* Event) {
    QMainWindow::resizeEvent(Event);
    FitFirstFrame();
}

// ---------------------------------------------------------------- command line and closing

void TForm1::TimerParamTimer() {
    FTimerParam->stop();
    if (FEnv.Arguments.empty()) return;
    DosyaAc(FEnv.Arguments.front());
    for (size_t i = 1; i < FEnv.Arguments.size(); ++i)
        if (!FLauncher->StartDetached(FEnv.ProgramFile, FEnv.Arguments[i]))
            ShowError(u"Cannot start " + FEnv.ProgramFile + u" for " + FEnv.Arguments[i]);
}

void TForm1::closeEvent(QCloseEvent* Event) {
    // A running spell check refuses the close (with a beep) until it is over.
    if (!fmx::QueryMainFormClose()) {
        Event->ignore();
        return;
    }
    if (!FCanClose) {
        FInCloseQuery = true;
        try {
            SaveIfNeededAndCall([this] {
                FCanClose = true;
                // Answered outside this close request (never the case with modal questions):
                // the window closes once the request is over, not from inside it.
                if (!FInCloseQuery) QTimer::singleShot(0, this, [this] { close(); });
            });
        } catch (...) {
            rtl::EventLoopError();
        }
        FInCloseQuery = false;
    }
    Event->setAccepted(FCanClose);
}

// ---------------------------------------------------------------- status

void TForm1::SetCaption(const String& Caption) {
    setWindowTitle(rtl::ToQString(Caption));
    FAppTitle = Caption;
}

void TForm1::SetModifiedLabel(bool Modified) {
    if (FModifiedLabel) FModifiedLabel->setText(Modified ? QStringLiteral("Modified") : QString());
}

String TForm1::ModifiedLabel() const { return FModifiedLabel ? rtl::FromQString(FModifiedLabel->text()) : String(); }

void TForm1::UpdateUndoActions() {
    if (FSpellChecking) return;  // the commands are off during the spell check
    if (QAction* a = Action("actUndo")) a->setEnabled(FEditor->UndoAction() != rvutNone);
    if (QAction* a = Action("actRedo")) a->setEnabled(FEditor->RedoAction() != rvutNone);
}

void TForm1::EditorChanged() {
    SetModifiedLabel(FEditor->Modified());
    UpdateUndoActions();
}

void TForm1::ShowCurrentFont() {
    if (!FFontBox) return;
    // The boxes, the style toggles, the alignment and the status line show the styles at the
    // caret (the start of the document after a load), before the first click.
    rveCurTextStyleChanged();
    rveCurParaStyleChanged();
    rveCaretMove();
}

void TForm1::ShowError(const String& Message) { FDialogs->Error(this, Message); }
