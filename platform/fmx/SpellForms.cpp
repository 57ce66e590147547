// The spelling dialogs over Qt widgets, the factory that makes them, the main window's close
// request and the event pump of long operations.
#include "fmx/SpellForms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <mutex>

#include "fmx/ControlsQt.h"
#include "rtl/StringQt.h"
#include "rtl/Threads.h"

namespace fmx {

namespace {

// The part both dialogs share: the caption, the button column on the right (Ignore, Ignore All,
// Change, Change All, Add from the top, Cancel at the bottom) and the two labels of the main
// area; each button closes the dialog with its modal result.
class TSpellDialogBase : public QDialog {
public:
    // Builds the frame and the button column but leaves Main empty: the two labels are made here
    // and placed by the derived constructors, since each dialog puts its own fields between them.
    explicit TSpellDialogBase(QWidget* Parent) : QDialog(Parent) {
        setWindowTitle(QStringLiteral("Spelling"));
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        auto* outer = new QHBoxLayout(this);
        Main = new QVBoxLayout;
        outer->addLayout(Main, 1);
        auto* column = new QWidget(this);
        column->setObjectName(QStringLiteral("ltButtons"));
        column->setFixedWidth(168);
        Buttons = new QVBoxLayout(column);
        Buttons->setContentsMargins(8, 0, 0, 0);
        outer->addWidget(column);
        btnIgnore = AddButton("btnIgnore", "&Ignore", mrSpellIgnore);
        btnIgnoreAll = AddButton("btnIgnoreAll", "I&gnore All", mrSpellIgnoreAll);
        btnChange = AddButton("btnChange", "&Change", mrSpellChange);
        btnChangeAll = AddButton("btnChangeAll", "C&hange All", mrSpellChangeAll);
        btnAdd = AddButton("btnAdd", "&Add", mrSpellAdd);
        // Five buttons are in the column by now, so the slot is 5: a widget inserted there later
        // lands below Add and above the stretch, which keeps Cancel at the bottom.
        UndoSlot = Buttons->count();
        Buttons->addStretch(1);
        btnCancel = AddButton("btnCancel", "Cancel", mrSpellCancel);
        lblTxt = new QLabel(QStringLiteral("Not in dictionary:"), this);
        lblTxt->setObjectName(QStringLiteral("lblTxt"));
        lblCmb = new QLabel(QStringLiteral("Change &to:"), this);
        lblCmb->setObjectName(QStringLiteral("lblCmb"));
    }

    // The click handler holds Result by value and passes it to done(), which ends exec() with that
    // number. Auto-default is switched off because a dialog's push buttons otherwise become the
    // default when focused, and Enter would no longer follow SetDefault.
    QPushButton* AddButton(const char* Name, const char* Caption, Integer Result) {
        auto* b = new QPushButton(QString::fromUtf8(Caption));
        b->setObjectName(QString::fromUtf8(Name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, Result] { done(Result); });
        Buttons->addWidget(b);
        return b;
    }
    // Works on visibility alone, while the word dialog's UpdateControls works on the enabled
    // state, so neither undoes the other's choice.
    void HideUnsupported(bool CanAdd, bool CanIgnoreAll, bool CanChangeAll) {
        btnChangeAll->setVisible(CanChangeAll);
        btnIgnoreAll->setVisible(CanIgnoreAll);
        btnAdd->setVisible(CanAdd);
    }
    // Sets the flag on one button and clears it on the others, so Enter has one meaning. Undo Edit
    // exists in the word dialog alone, hence the null test.
    void SetDefault(QPushButton* Button) {
        for (QPushButton* b : {btnIgnore, btnIgnoreAll, btnChange, btnChangeAll, btnAdd, btnCancel})
            b->setDefault(b == Button);
        if (btnUndoEdit) btnUndoEdit->setDefault(btnUndoEdit == Button);
    }
    // Closing the window by its frame or Escape answers Cancel.
    void reject() override { done(mrSpellCancel); }

    QVBoxLayout* Main = nullptr;
    QVBoxLayout* Buttons = nullptr;
    // Layout index at which the word dialog inserts Undo Edit.
    int UndoSlot = 0;
    QPushButton *btnIgnore, *btnIgnoreAll, *btnChange, *btnChangeAll, *btnAdd, *btnCancel;
    QPushButton* btnUndoEdit = nullptr;
    QLabel *lblTxt, *lblCmb;
};

// The window the dialogs belong to: the window of the control the check runs in (the main
// window). They stay on top of it and are centred on it, and when one closes the window manager
// hands the focus back to it, so that what the program shows next (the box that ends the check)
// comes up for an active window.
QWidget* SpellDialogOwner(const TControl* Owner) {
    // Gives null for a null Owner and for a control without a widget; the dialog then has no
    // parent window.
    QWidget* w = Owner ? ControlWidget(Owner) : nullptr;
    return w ? w->window() : nullptr;
}

// ---------------------------------------------------------------- classic dialog

class TClassicDialog : public TSpellDialogBase {
public:
    // The list and the correction box feed each other: choosing a row fills the box, typing a
    // listed word selects its row. The answer is read from the box, so a word that is in no
    // suggestion can be given too.
    explicit TClassicDialog(QWidget* Owner) : TSpellDialogBase(Owner) {
        setFixedSize(475, 301);
        txtWrongWord = new QLineEdit(this);
        txtWrongWord->setObjectName(QStringLiteral("txtWrongWord"));
        txtCorrection = new QLineEdit(this);
        txtCorrection->setObjectName(QStringLiteral("txtCorrection"));
        lstCorrections = new QListWidget(this);
        lstCorrections->setObjectName(QStringLiteral("lstCorrections"));
        lblCmb->setBuddy(txtCorrection);
        Main->addWidget(lblTxt);
        Main->addWidget(txtWrongWord);
        Main->addWidget(lblCmb);
        Main->addWidget(txtCorrection);
        Main->addWidget(lstCorrections, 1);
        // A chosen suggestion goes into the correction box, unless the choice came from typing.
        connect(lstCorrections, &QListWidget::currentRowChanged, this, [this](int Row) {
            // Row is -1 when the list is cleared, and the box then keeps its text. During typing
            // the flag stops setText, which would put the caret at the end of the box under the
            // user's hands.
            if (FChangingText || Row < 0) return;
            txtCorrection->setText(lstCorrections->item(Row)->text());
        });
        // Typing a suggestion selects it.
        connect(txtCorrection, &QLineEdit::textEdited, this, [this](const QString& Text) {
            // textEdited comes from user input and not from setText, so filling the box from the
            // list does not get here. Setting the current item signals at once, inside this call,
            // which is why a plain flag around it is enough.
            FChangingText = true;
            const auto found = lstCorrections->findItems(Text, Qt::MatchExactly);
            if (!found.isEmpty()) lstCorrections->setCurrentItem(found.first());
            FChangingText = false;
        });
        connect(lstCorrections, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
            // The click has already made the row current and so copied it into the correction box,
            // where GetCorrectedText finds it.
            if (lstCorrections->currentRow() >= 0) done(mrSpellChange);
        });
        SetDefault(btnChange);
    }
    QLineEdit *txtWrongWord, *txtCorrection;
    QListWidget* lstCorrections;
    bool FChangingText = false;
};

// ---------------------------------------------------------------- word dialog

// The sentence editor of the word dialog: only Unicode text without line breaks is pasted, as
// plain text; Escape is left to the dialog.
class TSentenceEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // Accepts text before its line breaks are known; insertFromMimeData makes that check and drops
    // such text whole instead of cutting it at the break.
    bool canInsertFromMimeData(const QMimeData* Source) const override { return Source->hasText(); }
    void insertFromMimeData(const QMimeData* Source) override {
        if (!Source->hasText()) return;
        const QString text = Source->text();
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) return;
        textCursor().insertText(text);
    }
};

// Has two states, told apart by FReplacingItemText. At first the original text is shown with the
// word marked, and the answer is a suggestion. The first user edit makes the whole edited text the
// answer and switches the suggestions off; ShowOriginalText leads back. Call Init before showing
// the dialog, as it supplies the text and the font.
class TWordDialog : public TSpellDialogBase {
public:
    explicit TWordDialog(QWidget* Owner) : TSpellDialogBase(Owner) {
        setFixedSize(484, 403);
        // Not made with AddButton, because that would close the dialog on a click; this button
        // restores the text and returns the focus to the editor.
        btnUndoEdit = new QPushButton(QStringLiteral("&Undo Edit"));
        btnUndoEdit->setObjectName(QStringLiteral("btnUndoEdit"));
        btnUndoEdit->setAutoDefault(false);
        Buttons->insertWidget(UndoSlot, btnUndoEdit);
        connect(btnUndoEdit, &QPushButton::clicked, this, [this] {
            ShowOriginalText();
            rve->setFocus();
        });
        rve = new TSentenceEdit(this);
        rve->setObjectName(QStringLiteral("rve"));
        rve->setAcceptRichText(false);
        rve->setTabStopDistance(4 * rve->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
        lstCorrections = new QListWidget(this);
        lstCorrections->setObjectName(QStringLiteral("lstCorrections"));
        lblCmb->setBuddy(lstCorrections);
        Main->addWidget(lblTxt);
        Main->addWidget(rve, 1);
        Main->addWidget(lblCmb);
        Main->addWidget(lstCorrections, 1);
        // textChanged also fires for changes made by the program, so TextEdited has to tell them
        // apart by its flags.
        connect(rve, &QTextEdit::textChanged, this, [this] { TextEdited(); });
        connect(lstCorrections, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
            if (lstCorrections->currentRow() >= 0) done(mrSpellChange);
        });
        // The filter lets the dialog see the list's focus events without a list class of its own.
        lstCorrections->installEventFilter(this);
    }

    // Keeps the text, range and font as members because Undo Edit draws the original again from
    // them. A size of zero or less becomes 10 points, as QFont takes positive sizes only.
    void Init(const String& AText, Integer AStart, Integer ALength, const TSpellFormFont& Font) {
        FText = rtl::ToQString(AText);
        FStart = AStart;
        FLength = ALength;
        FFont = QFont(rtl::ToQString(Font.Name));
        FFont.setPointSizeF(Font.Size > 0 ? Font.Size : 10);
        FFont.setItalic(Font.Italic);
        FFont.setBold(Font.Bold);
        ShowOriginalText();
    }

    // The text with the word in bold red, the caret after the word.
    void ShowOriginalText() {
        // Clearing and inserting both signal textChanged; without this flag TextEdited would take
        // them for a user's edit and enter the editing state.
        FShowing = true;
        rve->clear();
        QTextCursor c(rve->document());
        QTextCharFormat normal;
        normal.setFont(FFont);
        normal.setForeground(Qt::black);
        QTextCharFormat error = normal;
        error.setForeground(QColor(0xFF, 0, 0));
        error.setFontWeight(QFont::Bold);
        // Turns the 1-based start into a 0-based one. For "The catt sat" with start 5 and length 4
        // this gives 4: "The " is normal, "catt" is marked, " sat" is normal again, and the caret
        // goes to 8. A start of 0 is treated as 1.
        const int start = std::max(0, FStart - 1);
        c.insertText(FText.left(start), normal);
        c.insertText(FText.mid(start, FLength), error);
        // Read before the rest is inserted, since the cursor moves on with the text it inserts.
        const int caret = c.position();
        c.insertText(FText.mid(start + FLength), normal);
        c.setPosition(caret);
        rve->setTextCursor(c);
        FShowing = false;
        // Must be cleared before UpdateControls, which derives the button states from it.
        FReplacingItemText = false;
        UpdateControls();
        SetDefault(btnIgnore);
    }

    // The first edit turns the text into plain text in one style: from now on Change replaces
    // the whole text with it.
    void TextEdited() {
        // Later edits stop here, since the text is already in one style and the buttons are set.
        if (FShowing || FReplacingItemText) return;
        // Changing the format signals textChanged again while FReplacingItemText is still false;
        // without the flag this method would call itself.
        FShowing = true;
        QTextCursor cur = rve->textCursor();
        const int anchor = cur.anchor(), pos = cur.position();
        QTextCharFormat normal;
        normal.setFont(FFont);
        normal.setForeground(Qt::black);
        // A second cursor does the formatting, so that selecting the whole document does not
        // become the user's selection.
        QTextCursor all(rve->document());
        all.select(QTextCursor::Document);
        all.setCharFormat(normal);
        // Rebuilds the user's selection from its two ends: the first call drops any selection at
        // the anchor, the second stretches it to the caret. With anchor 3 and caret 7 the range 3
        // to 7 is selected again and the caret stays at 7.
        cur.setPosition(anchor);
        cur.setPosition(pos, QTextCursor::KeepAnchor);
        rve->setTextCursor(cur);
        FShowing = false;
        FReplacingItemText = true;
        UpdateControls();
    }

    // Derives the state from FReplacingItemText: once the text is edited, answers about the single
    // word make no sense, so Ignore, Change All, Add and the suggestions go off and Undo Edit
    // comes on. Change and Cancel are not touched.
    void UpdateControls() {
        const bool r = FReplacingItemText;
        btnChangeAll->setEnabled(!r);
        btnAdd->setEnabled(!r);
        lblCmb->setEnabled(!r);
        lstCorrections->setEnabled(!r);
        btnIgnore->setEnabled(!r);
        btnUndoEdit->setEnabled(r);
        // The default moves away from a button that was just disabled, or Enter would do nothing.
        // If Change is the default, because the user had been in the suggestions, it stays so.
        if (r && btnIgnore->isDefault()) SetDefault(btnUndoEdit);
        if (!r && btnUndoEdit->isDefault()) SetDefault(btnIgnore);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // Entering the suggestions makes Change the default answer.
        if (Watched == lstCorrections && Event->type() == QEvent::FocusIn) SetDefault(btnChange);
        // The event is passed on, so the list still handles its own focus.
        return TSpellDialogBase::eventFilter(Watched, Event);
    }

    TSentenceEdit* rve;
    QListWidget* lstCorrections;
    QString FText;
    // FStart is 1-based as in Init; FLength counts UTF-16 units.
    int FStart = 0, FLength = 0;
    QFont FFont;
    bool FReplacingItemText = false;
    bool FShowing = false;

protected:
    // Puts the focus in the sentence at each showing, so typing edits it at once.
    void showEvent(QShowEvent* Event) override {
        TSpellDialogBase::showEvent(Event);
        rve->setFocus();
    }
};

// ---------------------------------------------------------------- the engine's view

void Fill(QListWidget* List, const std::vector<String>& Suggestions) {
    // Painting is held back until the list is complete. Clearing it leaves no current row, which
    // Init relies on when it selects the first one.
    List->setUpdatesEnabled(false);
    List->clear();
    for (const String& s : Suggestions) List->addItem(rtl::ToQString(s));
    List->setUpdatesEnabled(true);
}

// Joins the engine's interface to the widgets. The kind decides in the constructor which of the
// two dialogs is made; the other pointer stays null, and the methods branch on that.
class TQtSpellForm : public TfrmRVCustomSpell {
public:
    TQtSpellForm(TSpellFormKind AKind, QWidget* Owner) : FKind(AKind) {
        if (AKind == sfkWord)
            FWord = std::make_unique<TWordDialog>(Owner);
        else
            FClassic = std::make_unique<TClassicDialog>(Owner);
    }
    TSpellFormKind Kind() const override { return FKind; }
    TSpellDialogBase* Dialog() const {
        return FWord ? static_cast<TSpellDialogBase*>(FWord.get()) : FClassic.get();
    }
    void SetSuggestions(const std::vector<String>& Suggestions) override {
        Fill(FWord ? FWord->lstCorrections : FClassic->lstCorrections, Suggestions);
    }
    // Call SetSuggestions first: this selects row 0 of the list as it stands.
    void Init(const String& Word, const String& Text, Integer Start, Integer Length, bool CanAdd,
        bool CanIgnoreAll, bool CanChangeAll, const TSpellFormFont& Font) override {
        if (FWord) {
            if (FWord->lstCorrections->count() > 0) FWord->lstCorrections->setCurrentRow(0);
            FWord->Init(Text, Start, Length, Font);
        } else {
            // Cleared before the selection, as the change from no row to row 0 writes that
            // suggestion into the box. With "cat" and "cast" the box reads "cat"; with no
            // suggestions it stays empty.
            FClassic->txtCorrection->clear();
            if (FClassic->lstCorrections->count() > 0) FClassic->lstCorrections->setCurrentRow(0);
            FClassic->txtWrongWord->setText(rtl::ToQString(Word));
        }
        Dialog()->HideUnsupported(CanAdd, CanIgnoreAll, CanChangeAll);
    }
    // Returns the number given to done(): 6 for Change, for instance, and 2 when the window was
    // closed by its frame.
    Integer ShowModal() override { return Dialog()->exec(); }
    String GetCorrectedText() override {
        if (FClassic) return rtl::FromQString(FClassic->txtCorrection->text());
        if (FWord->FReplacingItemText) return rtl::FromQString(FWord->rve->toPlainText());
        QListWidgetItem* item = FWord->lstCorrections->currentItem();
        // A row can be current without being selected, for example after Ctrl+click on it; that
        // counts as no choice and gives an empty string.
        return item && item->isSelected() ? rtl::FromQString(item->text()) : String();
    }
    bool IsReplacingItemText() override { return FWord && FWord->FReplacingItemText; }
    void SetCaption(const String& Caption) override { Dialog()->setWindowTitle(rtl::ToQString(Caption)); }

private:
    TSpellFormKind FKind;
    std::unique_ptr<TClassicDialog> FClassic;
    std::unique_ptr<TWordDialog> FWord;
};

// Guards GFactory, which RVCreateSpellForm copies and SetSpellFormFactory swaps.
std::mutex GLock;
TSpellFormFactory GFactory;
TCloseQueryEvent GCloseQuery;

}  // namespace

// May return null, so callers must test the result before using the dialog.
std::unique_ptr<TfrmRVCustomSpell> CreateQtSpellForm(TSpellFormKind Kind, const TControl* Owner) {
    // Widgets need the widget application; without it there is no dialog to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<TQtSpellForm>(Kind, SpellDialogOwner(Owner));
}

std::unique_ptr<TfrmRVCustomSpell> RVCreateSpellForm(TSpellFormKind Kind, const TControl* Owner) {
    // The factory is copied under the lock and called after its release. Called under it, a
    // factory that itself installs another one would block forever, as the mutex is not recursive.
    TSpellFormFactory f;
    {
        std::lock_guard<std::mutex> lock(GLock);
        f = GFactory;
    }
    return f ? f(Kind) : CreateQtSpellForm(Kind, Owner);
}

TSpellFormFactory SetSpellFormFactory(TSpellFormFactory Factory) {
    std::lock_guard<std::mutex> lock(GLock);
    // After the swap the parameter holds the former factory, which is returned; pass that back
    // later to restore it.
    std::swap(GFactory, Factory);
    return Factory;
}

TCloseQueryEvent MainFormCloseQuery() { return GCloseQuery; }

TCloseQueryEvent SetMainFormCloseQuery(TCloseQueryEvent Handler) {
    std::swap(GCloseQuery, Handler);
    return Handler;
}

bool QueryMainFormClose() {
    // Without a handler, or with one that leaves the flag alone, the window may close.
    bool can = true;
    if (GCloseQuery) GCloseQuery(can);
    return can;
}

// Event handlers run inside this call, user input and close requests included, so the caller must
// be ready for its own code to be entered again before this returns.
void ProcessPendingMessages() {
    rtl::CheckSynchronize();
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace fmx
