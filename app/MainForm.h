// The main window: menus, tool bar, the editor and the status bar around one document; the
// settings and themes; the command line; new, open, save and save as with the save question.
// Dialogs and the start of further copies of the program go through small interfaces, so that
// tests can answer them without a person.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "TextFileFunc.h"
#include "foundation/fmxRVFuncs.h"
#include "rtl/IniFiles.h"
#include "rtl/Types.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class TRodoVudaEdit;
class TRVSpellChecker;
class TRVStyle;
class TRVPrint;
class TRVGraphicFM;
class TfrmPreview;
class TPictureDownloader;
class TCustomRVData;
class TCustomRodoVuda;
class TRVListInfo;
// The documents of the headers and footers of the window's document (AppCommands.cpp).
struct TPageDocuments;
struct TPageDocumentsDeleter {
    void operator()(TPageDocuments* P) const;
};
enum TRVAlignment : Byte;

// The codes of the editor's style conversions (the formatting commands).
enum TEditCommand {
    CMD_NONE = 0, TEXT_BOLD = 1, TEXT_ITALIC = 2, TEXT_UNDERLINE = 3, TEXT_APPLYFONTNAME = 4,
    TEXT_APPLYFONTSIZE = 5, TEXT_COLOR = 6, TEXT_BACKCOLOR = 7, TEXT_STRIKEOUT = 8, PARA_ALIGNMENT = 9,
    PARA_INDENTINC = 10, PARA_INDENTDEC = 11, PARA_COLOR = 12
};

// What the print dialog answered: the range, its pages, the copies and their collation, and
// where the job goes: the system printer chosen, or the file when the dialog printed to one.
// The dialog opens at PrinterName. A page range typed as a list ("1,3-4") is in Pages, its spans
// (first, last) in the order typed, FromPage and ToPage then being its first and last page;
// Pages empty: the range is FromPage..ToPage.
enum class TPrintRange { All, PageRange, Selection };
struct TPrintChoice {
    TPrintRange Range = TPrintRange::All;
    Integer FromPage = 1, ToPage = 1, Copies = 1;
    bool Collate = false;
    String PrinterName, FileName;
    std::vector<std::pair<Integer, Integer>> Pages;
};

// The three orders of Sort Lines.
enum class TSortLinesOrder { Alphabetical, LineLength, Natural };

// What runs after a command that may have to save first.
using TProceedProc = std::function<void()>;

// The answers of the save question.
inline constexpr int mrCancel = 2, mrYes = 6, mrNo = 7;

// The document filter of the save dialog; its entries are numbered from 1.
extern const char16_t* const DocumentFilter;
// The filter of the open dialog: every document the program reads first (the entry it starts
// on), then each format of DocumentFilter, then all files.
extern const char16_t* const OpenDocumentFilter;

// The window's dialogs.
class IAppDialogs {
public:
    virtual ~IAppDialogs() = default;
    // A question with Yes, No and Cancel (Yes the default): mrYes, mrNo or mrCancel.
    virtual int Confirm(QWidget* Parent, const String& Question) = 0;
    // An error box with one OK button.
    virtual void Error(QWidget* Parent, const String& Message) = 0;
    // The open dialog: true and the chosen existing file on OK.
    virtual bool OpenFile(QWidget* Parent, String& FileName) = 0;
    // The save dialog with the filter entry FilterIndex chosen, in InitialDir with FileName
    // proposed; asks before overwriting. True and the chosen file on OK.
    virtual bool SaveFile(QWidget* Parent, Integer FilterIndex, const String& InitialDir, const String& FileName,
        String& Chosen) = 0;
    // The colour popup titled Title with Current chosen (0: the list's last entry, no colour):
    // true and the chosen colour when it closed with a choice (OK, Enter, a double click).
    virtual bool ChooseColor(QWidget* Parent, const String& Title, TRVColor Current, TRVColor& Chosen) {
        (void)Parent, (void)Title, (void)Current, (void)Chosen;
        return false;
    }
    // A plain message box and an information box, each with one OK button.
    virtual void Message(QWidget* Parent, const String& Text) { (void)Parent, (void)Text; }
    virtual void Information(QWidget* Parent, const String& Text) { (void)Parent, (void)Text; }
    // The picture dialog: true and the chosen file on OK.
    virtual bool OpenPicture(QWidget* Parent, String& FileName) {
        (void)Parent, (void)FileName;
        return false;
    }
    // The save dialog of PDF files (asks before overwriting): true and the chosen file on OK.
    virtual bool SavePDFFile(QWidget* Parent, String& FileName) {
        (void)Parent, (void)FileName;
        return false;
    }
    // The print dialog over pages MinPage .. MaxPage, Choice holding the proposed range; it
    // offers all pages and a page range, never the selection. True and the choice on OK.
    virtual bool PrintSetup(QWidget* Parent, Integer MinPage, Integer MaxPage, TPrintChoice& Choice) {
        (void)Parent, (void)MinPage, (void)MaxPage, (void)Choice;
        return false;
    }
    // Shows the preview window modally (the default runs it).
    virtual void ShowPreview(TfrmPreview& Preview);
    // The desktop's default beep.
    virtual void Beep() {}
    // Opens a web address in the desktop's browser.
    virtual void OpenURL(const String& URL) { (void)URL; }
};

// Starts a further copy of the program with one file.
class IAppLauncher {
public:
    virtual ~IAppLauncher() = default;
    // Starts Program with exactly one file argument (Qt's launcher puts "--" before it), never
    // through a shell; true when it started.
    virtual bool StartDetached(const String& Program, const String& Argument) = 0;
};

// The plain text of a document: the items' texts, lines joined by CR LF; items that always count
// as text give their text form, other non-text items (pictures, tables) nothing.
String RVGetRVDataTextW(TCustomRVData* RVData, bool ForANSI);
String RVGetAllTextW(TRodoVudaEdit* Edit, bool ForANSI);
// Splits Text at CR LF, CR and LF (a last empty line is dropped, as a string list does).
std::vector<String> SplitLines(const String& Text);
// Sorts Lines in one of the three orders (the user's locale; natural: digits as numbers).
void SortLinesBy(std::vector<String>& Lines, TSortLinesOrder Order);
// The address of the online help and the web address of the About box: none is configured, so
// the Help command stays disabled and About names no address.
extern const char16_t* const AppHelpURLPrefix;
extern const char16_t* const AppWebAddress;

// Qt's message boxes and file dialogs; QProcess.
std::shared_ptr<IAppDialogs> QtAppDialogs();
std::shared_ptr<IAppLauncher> QtAppLauncher();

// What the window is created with.
struct TAppEnvironment {
    String ProgramFile;              // the program's own file, started again for further files
    String ProgramDir;               // the settings live here when it is writable
    String ConfigHome;               // else below this folder (the user's configuration folder)
    std::vector<String> Arguments;   // the files of the command line
    std::shared_ptr<IAppDialogs> Dialogs;    // null: Qt's
    std::shared_ptr<IAppLauncher> Launcher;  // null: Qt's
    bool SpellChecking = true;       // false: no spell checker (tests that need none)
};

// The shell's globals, set when the main window is created.
extern String AppCompanyName, AppProductName, AppBaseCaption, AppVersionText, SettingsFolder;
extern rtl::TMemIniFile* SettingsIni;  // owned by the main window
extern bool DarkTheme;

// The name of a format as the user reads it ("DOCX", "Markdown", ...).
String FormatDisplayName(TRVSaveFormat Format);
// The format of a file by its extension (lower-cased without the locale); anything unknown,
// no extension included, is plain text.
TRVSaveFormat GetFormatByExtension(const String& FileName);
// The format of a stream by its MIME type (exact, case-sensitive); anything unknown is text.
TRVSaveFormat GetFormatByMimeType(const String& MimeType);
// The entry of the document filter for a format (RVF 1, DOCX 2, RTF 3, HTML 4, Markdown 5,
// text 6).
Integer FilterIndexOfFormat(TRVSaveFormat Format);
// The extension (without its dot) that the save dialog gives a name typed without one while the
// entry FilterIndex of DocumentFilter is chosen ("rvf" for an index out of range).
String DefaultExtensionOfFilter(Integer FilterIndex);

class TForm1 : public QMainWindow {
public:
    explicit TForm1(TAppEnvironment Environment);
    ~TForm1() override;

    // ---- document commands
    void SaveIfNeededAndCall(const TProceedProc& Proc);
    void New();
    void Open();
    void DosyaAc(const String& FileName);
    // Opens FileName as the document (after the save question was answered). A file that does
    // not open (missing, a folder, no permission, or content the reader refuses) is named in an
    // error saying why, and the document, its name, format, caption, "Modified" and undo history
    // stay as they were.
    void OpenDocumentFile(const String& FileName);
    void Save(const TProceedProc& Then = {});
    void SaveAs(const TProceedProc& Then = {});
    void LoadDocument(rtl::TStream* Stream = nullptr);
    bool SaveDocument();
    void ResetDocument();

    // ---- settings, themes, command line
    void Dark1Click();
    void Light1Click();
    void TimerParamTimer();

    // ---- what tests and the program's entry look at
    TRodoVudaEdit& Editor() const { return *FEditor; }
    TRVStyle& Style() const { return *FStyle; }
    const String& FileName() const { return FFile.FileName; }
    const String& DisplayName() const { return FFile.DisplayName; }
    TRVSaveFormat FileFormat() const { return FFile.Format; }
    TTextEncoding TextEncoding() const { return FFile.Encoding; }
    // The line break a text document is written with (the file's own; LF for new text files).
    TTextLineBreak TextLineBreak() const { return FFile.LineBreak; }
    const String& AppTitle() const { return FAppTitle; }
    bool CanClose() const { return FCanClose; }
    // An action by its name ("actSave", "actUndo", ...) or a menu item by its text; null when none.
    QAction* Action(const char* Name) const;
    QMenu* DictionaryMenu() const { return FDictionaryMenu; }
    QWidget* ToolBar() const { return FToolBar; }
    String ModifiedLabel() const;
    // The document stream's MIME type and address (set by whoever hands a stream over).
    void SetMimeType(const String& Value) { FFile.MimeType = Value; }
    void SetURL(const String& Value) { FFile.URL = Value; }

    // ---- printing, preview, PDF, pictures, sorting, spelling and help (AppCommands.cpp)
    void actPrintExecute();
    void actPrintPreviewExecute();
    void MenuItem18Click();  // Export to PDF
    void actInsertImageExecute();
    // Inserts Picture (owned) at the caret, scaled down to the editor's width when wider.
    void InsertImage(std::unique_ptr<TRVGraphicFM> Picture);
    // The picture of a document being read, downloaded from an http or https address; only
    // while the window opens a file. Raises when the download or the decoding fails.
    void rveImportPicture(const String& Location, TRVGraphicFM*& Graphic);
    void SortLines(TSortLinesOrder Order);
    void actSpellingCheckExecute();
    void MenuItem15Click();  // Online Help
    void MenuItem16Click();  // About
    TRVPrint& RVPrint1() const { return *FRVPrint; }
    // The print component takes the editor's document on its page (the one its file gave, else
    // the window's default page), with its headers and footers; the editor's own margins are
    // not added inside the page margins. Print, Print Preview and Export to PDF call it.
    void AssignPrintSource();
    // The document of a header or footer kind (the readers fill them, the writers and the print
    // component take them).
    TCustomRodoVuda* HeaderFooterDocument(bool Header, Integer HFType) const;
    // Empties the headers and footers (a new or another document) and lets the print component
    // go of them.
    void ClearHeadersFooters();
    TPictureDownloader& Downloader() const { return *FDownloader; }
    String StatusText() const;
    // Whether a file is being opened (pictures of the document may be downloaded).
    bool OpeningFile() const { return FOpeningFile; }
    // Whether the dialog-driven spell check runs: the window's commands are off meanwhile.
    bool SpellChecking() const { return FSpellChecking; }

    // ---- hyperlinks, formatting commands and the status bar (FormatCommands.cpp)
    // The link (MakeLink) or plain version of text style StyleNo in the current theme.
    Integer GetLinkStyleNo(Integer StyleNo, bool MakeLink);
    void rveKeyDown(Word& Key, char16_t& KeyChar);
    // Pastes plain text with its addresses made links; false leaves the paste to the editor.
    bool rvePaste();
    void rveItemTextEdit(const String& OldText, TCustomRVData* RVData, Integer ItemNo, TRVTag& NewTag,
        Integer& NewStyleNo);
    void rveJump(Integer Id);
    // Opens a link's target ("www." gets "http://"): web and mail addresses only.
    void OpenLink(const String& Tag);
    void mitRemoveHyperlinkClick();
    // The editor's context menu before it shows: "Remove Hyperlink" on a link; on a misspelt
    // word the "Spelling" submenu with the suggestions, "Add to Dictionary" and "Ignore All".
    void PopupMenu1Popup();
    // A suggestion of the "Spelling" submenu chosen: it replaces the misspelt word at the caret.
    void SuggestionMenuItemClick(const String& Suggestion);
    void mitAddToDictionaryClick();
    void mitIgnoreAllClick();
    Integer rveStyleConversion(Integer StyleNo, Integer Command);
    Integer rveParaStyleConversion(Integer StyleNo, Integer Command);
    void ToggleTextCommand(TEditCommand Command);  // Bold, Italic, Underline, Strike Out
    void SetParaAlignment(TRVAlignment Alignment);
    void btnBulletsClick();
    void btnNumberingClick();
    Integer GetBulletListStyleNo();
    Integer GetNumberingListStyleNo();
    void cmbFontChange(const String& Text);
    void cmbFontSizeChange(const String& Text);
    void cmbZoomChange(const String& Text);
    void ColorButtonClick(TEditCommand Command);  // TEXT_COLOR, TEXT_BACKCOLOR, PARA_COLOR
    void rveCaretMove();
    void rveCurTextStyleChanged();
    void rveCurParaStyleChanged();
    void rveSelect();
    String InfoLabel() const;
    QComboBox* FontBox() const { return FFontBox; }
    QComboBox* FontSizeBox() const { return FFontSizeBox; }
    QComboBox* ZoomBox() const { return FZoomBox; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    // The first window's frame, once the window system has put it around the window, is kept
    // inside the screen's available area (FitFirstFrame).
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // The first window: its client size of 889 x 480 pixels, smaller where the screen's
    // available area (the screen less its panels) is smaller, with Frame's room around it;
    // centred in that area.
    void PlaceFirstWindow(const QMargins& Frame);
    // Once the frame the window system drew around the first window is known: the window placed
    // again with that frame when the frame is not inside the available area; once only.
    void FitFirstFrame();
    // The keys the window's commands show are the commands' own inside the editor and its cell
    // editors: such a key runs the command, as its menu item or tool button does, and nothing
    // else (the editor's own handling of the same key never runs); while the command is off, the
    // key does nothing.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormCreate();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    // The width of the size box that shows every size it takes whole.
    static int SizeBoxWidth(QComboBox* Box);
    void InitSpelling();
    void LanguageMenuItemClick(QAction* Item);
    void ApplyToolbarTheme(bool Dark);
    void ApplyTheme(bool Dark);
    void SetCaption(const String& Caption);
    void SetModifiedLabel(bool Modified);
    void UpdateUndoActions();
    void EditorChanged();
    // The font boxes, style toggles, alignment and status line follow the caret's styles.
    void ShowCurrentFont();
    void ShowError(const String& Message);
    // Reads the document of FileName (or of Stream, by the MIME type) as the window's document,
    // named DisplayName; the file's bytes are read once. One that does not open leaves the window
    // as it was, an error saying why.
    bool LoadDocumentFrom(const String& FileName, const String& DisplayName, rtl::TStream* Stream);
    // "Cannot save NAME", with why: the system's answer to the step of the write that failed.
    String SaveFailureMessage(const String& FileName, const String& DisplayName, TRVSaveFormat Format);
    // Gives the keyboard focus back to the editor (after a box or popup of the window had it).
    void FocusEditor();
    String FormatMissingMessage(TRVSaveFormat Format, bool Loading);
    bool CanLoadFormat(TRVSaveFormat Format);
    bool CanSaveFormat(TRVSaveFormat Format);
    QAction* AddAction(const char* Name, const char* Text, const char* Hint, const QKeySequence& Shortcut,
        std::function<void()> Handler);
    // The formatting commands: actions bound, boxes and editor events connected.
    void InitFormatting();
    // The print, picture, sort, spelling and help commands bound; the print component made.
    void InitCommands();
    // The editor, whose context menu asks the window before it shows (PopupMenu1Popup).
    std::unique_ptr<TRodoVudaEdit> CreateEditor();
    void BindAction(const char* Name, std::function<void()> Handler);
    // The window's action whose keys include the key of Event (the keypad's modifier aside).
    QAction* ActionOfKey(const QKeyEvent& Event) const;
    void ApplyTextConversion(TEditCommand Command);
    void ApplyParaConversion(TEditCommand Command);
    // The one-level list style of the tool bar's Bullets or Numbering button.
    void MakeToolbarListStyle(TRVListInfo& List, bool Numbering) const;

    TAppEnvironment FEnv;
    std::shared_ptr<IAppDialogs> FDialogs;
    std::shared_ptr<IAppLauncher> FLauncher;
    std::unique_ptr<TRVStyle> FStyle;
    // Outlives the editor, which refers to the headers and footers.
    std::unique_ptr<TPageDocuments, TPageDocumentsDeleter> FPageDocuments;
    std::unique_ptr<TRodoVudaEdit> FEditor;
    std::unique_ptr<TRVSpellChecker> FSpellChecker;
    std::unique_ptr<TRVPrint> FRVPrint;
    std::unique_ptr<TPictureDownloader> FDownloader;
    bool FOpeningFile = false;
    bool FSpellChecking = false;
    std::unique_ptr<rtl::TMemIniFile> FSettings;
    std::map<std::string, QAction*> FActions;
    QWidget* FToolBar = nullptr;  // the tool bar's rectangle
    QWidget* FEditorHost = nullptr;
    QMenu* FDictionaryMenu = nullptr;
    QAction* FDarkItem = nullptr;
    QAction* FLightItem = nullptr;
    QLabel* FInfoLabel = nullptr;
    QLabel* FModifiedLabel = nullptr;
    QComboBox* FZoomBox = nullptr;
    QLabel* FStatusLabel = nullptr;
    QComboBox* FFontBox = nullptr;
    QComboBox* FFontSizeBox = nullptr;
    QTimer* FTimerParam = nullptr;

    // The file the document belongs to and how it is written back; a value-initialised one is
    // what New leaves. One value, so that New, the check for a window that holds a new document
    // and a failed Save As's restore each cover every field, also one added later.
    struct TDocumentFile {
        String FileName, URL, MimeType;
        String DisplayName = u"Unnamed.rvf";
        TRVSaveFormat Format = rvsfRVF;
        // The encoding and line break a text document is written with.
        TTextEncoding Encoding = teANSI;
        TTextLineBreak LineBreak = tlbLF;
        bool operator==(const TDocumentFile&) const = default;
    };
    TDocumentFile FFile;
    String FAppTitle;
    bool FCanClose = false;
    bool FInCloseQuery = false;
    bool FFirstFrameFitted = false;
    // The formatting commands' state.
    String FFontName;
    float FFontSize = 10;
    TRVColor FCurrentColor = 0;
    TEditCommand FCurrentColorCommand = CMD_NONE;
    bool FColorChosen = false;
    bool FIgnoreChanges = false;
};
