// The main window's hyperlinks (typed and pasted addresses, link editing, opening, removal),
// its formatting commands (style conversions of the selection), the colour popup, the font, size
// and zoom boxes, and the status bar with the tool buttons that follow the caret.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "MainForm.h"
#include "URLScan.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "editing/fmxRVLinear.h"
#include "editing/fmxRodoVudaEdit.h"
#include "layout/fmxCRVFData.h"
#include "foundation/fmxRVFileFuncs.h"
#include "os/Sound.h"
#include "fmx/ControlsQt.h"
#include "fmx/Menus.h"
#include "rtl/Failures.h"
#include "rtl/StringQt.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"

namespace {

// The left indent that the indent commands step by, and its largest value, in pixels at 96 dpi
// (converted into the style sheet's units where they are applied).
constexpr TRVPixelLength kIndentStepPixels = 20, kMaxIndentPixels = 200;
// The left indent of the tool bar's bullets and numbering, in pixels at 96 dpi.
constexpr TRVPixelLength kListIndentPixels = 24;
// The font sizes the size box takes, in points.
constexpr float kMinFontSize = 1, kMaxFontSize = 1638;

// The colour of links, stored in the document.
constexpr TRVColor kLinkColor = 0xFF0000FFu;

bool IsTextStyle(const TRVStyle& Style, Integer StyleNo) {
    return StyleNo >= 0 && StyleNo < Style.TextStyles()->Count();
}

// The window's editor: its context menu asks the window before it shows.
class TMainFormEdit : public TRodoVudaEdit {
public:
    std::function<void()> OnUpdatePopup;
    void UpdatePopupMenu() override {
        TRodoVudaEdit::UpdatePopupMenu();
        if (OnUpdatePopup) OnUpdatePopup();
    }
};

// The StyleNames of the window's items in the editor's context menu.
const char16_t* const kRemoveHyperlink = u"removehyperlink";
const char16_t* const kAddToDictionary = u"addtodictionary";
const char16_t* const kIgnoreAll = u"ignoreall";
const char16_t* const kLinkSeparator = u"hyperlinkseparator";
const char16_t* const kSpellingSeparator = u"spellingseparator";
const char16_t* const kSpelling = u"spelling";
const char16_t* const kSuggestion = u"spellingsuggestion";

}  // namespace

// ---------------------------------------------------------------- set-up

std::unique_ptr<TRodoVudaEdit> TForm1::CreateEditor() {
    auto e = std::make_unique<TMainFormEdit>();
    e->OnUpdatePopup = [this] { PopupMenu1Popup(); };
    return e;
}

void TForm1::BindAction(const char* Name, std::function<void()> Handler) {
    QAction* a = Action(Name);
    if (!a) return;
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this, Handler = std::move(Handler)] {
        if (FSpellChecking) return;  // the spell check's walk must not be changed under it
        try {
            Handler();
        } catch (...) {
            rtl::EventLoopError();
        }
    });
}

void TForm1::InitFormatting() {
    TRodoVudaEdit* e = FEditor.get();
    BindAction("actBold", [this] { ToggleTextCommand(TEXT_BOLD); });
    BindAction("actItalic", [this] { ToggleTextCommand(TEXT_ITALIC); });
    BindAction("actUnderline", [this] { ToggleTextCommand(TEXT_UNDERLINE); });
    BindAction("actStrikeOut", [this] { ToggleTextCommand(TEXT_STRIKEOUT); });
    BindAction("actParaLeft", [this] { SetParaAlignment(rvaLeft); });
    BindAction("actParaCenter", [this] { SetParaAlignment(rvaCenter); });
    BindAction("actParaRight", [this] { SetParaAlignment(rvaRight); });
    BindAction("actParaJustify", [this] { SetParaAlignment(rvaJustify); });
    BindAction("actIndentInc", [this] { ApplyParaConversion(PARA_INDENTINC); });
    BindAction("actIndentDec", [this] { ApplyParaConversion(PARA_INDENTDEC); });
    BindAction("btnBullets", [this] { btnBulletsClick(); });
    BindAction("btnNumbering", [this] { btnNumberingClick(); });
    BindAction("btnFontColor", [this] { ColorButtonClick(TEXT_COLOR); });
    BindAction("btnFontBackColor", [this] { ColorButtonClick(TEXT_BACKCOLOR); });
    BindAction("btnParaColor", [this] { ColorButtonClick(PARA_COLOR); });

    e->OnStyleConversion = [this](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = rveStyleConversion(StyleNo, UserData);
    };
    e->OnParaStyleConversion = [this](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool,
                                   Integer& NewStyleNo) { NewStyleNo = rveParaStyleConversion(StyleNo, UserData); };
    e->OnKeyDown = [this](rtl::TObject*, Word& Key, char16_t& KeyChar, fmx::TShiftState) { rveKeyDown(Key, KeyChar); };
    e->OnPaste = [this](TCustomRodoVudaEdit*, bool& DoDefault) { DoDefault = !rvePaste(); };
    e->OnItemTextEdit = [this](TCustomRodoVudaEdit*, const TRVUnicodeString& OldText, TCustomRVData* RVData,
                            Integer ItemNo, TRVTag& NewTag, Integer& NewStyleNo) {
        rveItemTextEdit(OldText, RVData, ItemNo, NewTag, NewStyleNo);
    };
    e->OnJump = [this](rtl::TObject*, Integer Id) { rveJump(Id); };
    e->OnCaretMove = [this](rtl::TObject*) { rveCaretMove(); };
    e->OnCurTextStyleChanged = [this](rtl::TObject*) { rveCurTextStyleChanged(); };
    e->OnCurParaStyleChanged = [this](rtl::TObject*) { rveCurParaStyleChanged(); };
    e->OnSelect = [this](rtl::TObject*) { rveSelect(); };

    // A font or size picked from the list, or typed and confirmed with Enter.
    FFontBox->setEnabled(true);
    FFontSizeBox->setEnabled(true);
    FFontBox->setInsertPolicy(QComboBox::NoInsert);
    FFontSizeBox->setInsertPolicy(QComboBox::NoInsert);
    auto guarded = [](auto Fn) {
        return [Fn](auto&&...) {
            try {
                Fn();
            } catch (...) {
                rtl::EventLoopError();
            }
        };
    };
    connect(FFontBox, &QComboBox::textActivated, this,
        [this, guarded](const QString& Text) { guarded([&] { cmbFontChange(rtl::FromQString(Text)); })(); });
    connect(FFontSizeBox, &QComboBox::textActivated, this,
        [this, guarded](const QString& Text) { guarded([&] { cmbFontSizeChange(rtl::FromQString(Text)); })(); });
    // Enter applies the text typed, listed or not. The box itself reports a listed text as chosen
    // (after this) only when it differs from its current item's, which may be one chosen earlier
    // for other text: the item typed becomes the current one here, written as the list writes it
    // (the box matches names whatever their case), so that the box reports nothing more and the
    // text typed is applied once, whatever was chosen before.
    auto enterApplies = [this, guarded](QComboBox* Box, void (TForm1::*Change)(const String&)) {
        connect(Box->lineEdit(), &QLineEdit::returnPressed, this, [this, guarded, Box, Change] {
            QString text = Box->currentText();
            if (const int i = Box->findText(text, Qt::MatchFixedString); i >= 0) {
                const QSignalBlocker block(Box);
                Box->setCurrentIndex(i);
                text = Box->itemText(i);
                Box->setEditText(text);
            }
            guarded([&] { (this->*Change)(rtl::FromQString(text)); })();
        });
    };
    enterApplies(FFontBox, &TForm1::cmbFontChange);
    enterApplies(FFontSizeBox, &TForm1::cmbFontSizeChange);
    connect(FZoomBox, &QComboBox::textActivated, this,
        [this, guarded](const QString& Text) { guarded([&] { cmbZoomChange(rtl::FromQString(Text)); })(); });
    rveSelect();
    // The keys of the window's commands, whatever editor has the focus (the cell editors are
    // made and destroyed as cells are entered and left): see eventFilter.
    qApp->installEventFilter(this);
    // Above the editor's own items (whose spelling suggestions go on top): Add to Dictionary
    // and Ignore All, then Remove Hyperlink; each group shown only where it applies.
    if (fmx::TPopupMenu* menu = e->InternalPopupMenu()) {
        auto guardedClick = [](std::function<void()> Fn) {
            return [Fn](rtl::TObject*) {
                try {
                    Fn();
                } catch (...) {
                    rtl::EventLoopError();
                }
            };
        };
        menu->InsertItem(0, u"Remove Hyperlink", kRemoveHyperlink, guardedClick([this] { mitRemoveHyperlinkClick(); }));
        menu->InsertItem(1, u"-", kLinkSeparator, nullptr);
        // "Spelling": the suggestions go in front of its separator, "Add to Dictionary" and
        // "Ignore All".
        fmx::TMenuItem* spelling = menu->InsertItem(2, u"Spelling", kSpelling, nullptr);
        spelling->AddItem(u"-", kSpellingSeparator, nullptr);
        spelling->AddItem(u"Add to Dictionary", kAddToDictionary, guardedClick([this] { mitAddToDictionaryClick(); }));
        spelling->AddItem(u"Ignore All", kIgnoreAll, guardedClick([this] { mitIgnoreAllClick(); }));
        PopupMenu1Popup();
    }
}

void TForm1::PopupMenu1Popup() {
    fmx::TPopupMenu* menu = FEditor->InternalPopupMenu();
    if (!menu) return;
    // The suggestions go into the window's "Spelling" submenu, not at the top of the menu.
    FEditor->ClearSpellingMenuItems();
    TCustomRodoVudaEdit* e = FEditor->TopLevelEditor();
    bool link = false;
    if (e && e->ItemCount() > 0) {
        const Integer styleNo = e->GetItemStyle(e->CurItemNo());
        link = IsTextStyle(*FStyle, styleNo) && FStyle->TextStyles()->GetItem(styleNo)->Jump();
    }
    for (const char16_t* name : {kRemoveHyperlink, kLinkSeparator})
        if (fmx::TMenuItem* item = menu->FindItem(name)) item->SetVisible(link);
    fmx::TMenuItem* spelling = menu->FindItem(kSpelling);
    if (!spelling) return;
    // The suggestions added last time go: every item but the last three.
    while (spelling->ItemsCount() > 3) delete spelling->Items(0);
    TRVUnicodeString word;
    Integer wordStyle = -1;
    const bool misspelt = FSpellChecker && FEditor->GetCurrentMisspelling(false, word, wordStyle);
    spelling->SetVisible(misspelt);
    const TRVSpellFormActions features = misspelt ? FSpellChecker->SupportsFeatures() : TRVSpellFormActions();
    for (const char16_t* name : {kAddToDictionary, kIgnoreAll})
        if (fmx::TMenuItem* item = menu->FindItem(name)) item->SetVisible(misspelt);
    if (fmx::TMenuItem* item = menu->FindItem(kAddToDictionary)) item->SetEnabled(features.Contains(rvsfaAdd));
    if (fmx::TMenuItem* item = menu->FindItem(kIgnoreAll)) item->SetEnabled(features.Contains(rvsfaIgnoreAll));
    bool suggested = false;
    if (misspelt) {
        std::unique_ptr<TRVStringList> suggestions = FSpellChecker->Suggest(word);
        for (Integer i = 0; suggestions && i < suggestions->Count(); ++i) {
            fmx::TMenuItem* item = spelling->InsertItem(i, suggestions->Strings(i), kSuggestion, [this](rtl::TObject* Sender) {
                try {
                    if (auto* clicked = dynamic_cast<fmx::TMenuItem*>(Sender)) SuggestionMenuItemClick(clicked->Text());
                } catch (...) {
                    rtl::EventLoopError();
                }
            });
            fmx::TFontStyles style = item->FontStyle();
            style.Include(fmx::fsBold);
            item->SetFontStyle(style);
            suggested = true;
        }
    }
    if (fmx::TMenuItem* separator = menu->FindItem(kSpellingSeparator)) separator->SetVisible(suggested);
}

void TForm1::SuggestionMenuItemClick(const String& Suggestion) {
    TRVUnicodeString word;
    Integer styleNo = -1;
    if (!FEditor->GetCurrentMisspelling(true, word, styleNo)) return;
    FEditor->InsertText(Suggestion);
    FEditor->Repaint();
}

void TForm1::mitAddToDictionaryClick() {
    TRVUnicodeString word;
    Integer styleNo = -1;
    if (!FSpellChecker || !FEditor->GetCurrentMisspelling(false, word, styleNo)) return;
    FSpellChecker->AddToDictionary(word);
    FEditor->LiveSpellingValidateWord(word);
}

void TForm1::mitIgnoreAllClick() {
    TRVUnicodeString word;
    Integer styleNo = -1;
    if (!FSpellChecker || !FEditor->GetCurrentMisspelling(false, word, styleNo)) return;
    FSpellChecker->AddToIgnoreList(word);
    FEditor->LiveSpellingValidateWord(word);
}

// ---------------------------------------------------------------- hyperlinks

Integer TForm1::GetLinkStyleNo(Integer StyleNo, bool MakeLink) {
    if (!IsTextStyle(*FStyle, StyleNo)) return StyleNo;
    TFontInfo f;
    f.Assign(FStyle->TextStyles()->GetItem(StyleNo));
    // The colours stored are the same in both themes: the dark theme shows every colour of the
    // document with its lightness inverted, so a theme's colour would be wrong in the other
    // theme and in the saved file.
    // What a link style has of its own: its colour, underline, hover look and cursor.
    const TRVFontInfoProperties linkOwn{rvfiColor, rvfiHoverColor, rvfiHoverBackColor, rvfiHoverUnderline,
        rvfiJumpCursor, rvfiUnderline, rvfiNextStyleNo, rvfiBaseStyleNo};
    if (MakeLink) {
        // The link remembers the plain style it is made from as its base: links look alike
        // whatever the text's colour was, so without it Remove Hyperlink could not tell the
        // colour back (a link of red text and one of black text would be one style).
        if (!f.Jump()) f.SetBaseStyleNo(StyleNo);
        f.SetJump(true);
        f.SetStyle(f.Style() + fmx::TFontStyles{fmx::fsUnderline});
        f.SetColor(kLinkColor);
        f.SetJumpCursor(fmx::crHandPoint);
        return FStyle->FindTextStyle(&f);
    }
    f.SetJump(false);
    const Integer baseNo = f.BaseStyleNo();
    const TFontInfo* base = baseNo >= 0 && baseNo < FStyle->TextStyles()->Count() ? FStyle->TextStyles()->GetItem(baseNo)
                                                                                   : nullptr;
    if (base && !base->Jump()) {
        // A link the window made: the text gets back what the plain style it was made from had
        // of the link's own properties (the colour too, unless the link was given a colour of
        // its own); what was changed on the link since (bold, size, ...) stays.
        TRVFontInfoProperties own = linkOwn;
        if (f.Color() != kLinkColor) own.Exclude(rvfiColor);
        f.AssignSelectedProperties(base, own);
        f.SetBaseStyleNo(base->BaseStyleNo());
        return FStyle->FindTextStyle(&f);
    }
    f.SetStyle(f.Style() - fmx::TFontStyles{fmx::fsUnderline});
    // A link of a file, coloured as the window colours links: the colour of a plain style equal
    // to it but for the link's own properties, else black. A link of a file in a colour of its
    // own keeps that colour: it is the colour its text has.
    if (f.Color() == kLinkColor) {
        f.SetColor(0xFF000000u);
        for (Integer i = 0; i < FStyle->TextStyles()->Count(); ++i) {
            const TFontInfo* plain = FStyle->TextStyles()->GetItem(i);
            if (!plain->Jump() && plain->Style().Contains(fmx::fsUnderline) == f.Style().Contains(fmx::fsUnderline) &&
                plain->IsEqual(&f, linkOwn)) {
                f.SetColor(plain->Color());
                break;
            }
        }
    }
    return FStyle->FindTextStyle(&f);
}

QAction* TForm1::ActionOfKey(const QKeyEvent& Event) const {
    const QKeyCombination key(Event.modifiers() & ~Qt::KeypadModifier, Qt::Key(Event.key()));
    for (const auto& [name, action] : FActions)
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut.count() == 1 && shortcut[0] == key) return action;
    return nullptr;
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && Watched->isWidgetType() && FEditorHost &&
        FEditorHost->isAncestorOf(static_cast<QWidget*>(Watched)) && ActionOfKey(*static_cast<QKeyEvent*>(Event))) {
        // The editor does not claim the key (Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Delete are keys
        // of its own): the window's shortcut runs the command. A key press of it reaches the
        // editor only while the command is off: it does nothing then, as the menu item does
        // (Ctrl+Delete deletes no word, Ctrl+Z does not beep).
        if (type == QEvent::ShortcutOverride)
            Event->ignore();
        else
            Event->accept();
        return true;
    }
    return QMainWindow::eventFilter(Watched, Event);
}

void TForm1::rveKeyDown(Word& Key, char16_t& KeyChar) {
    auto callback = [this](Integer StyleNo, bool MakeLink) { return GetLinkStyleNo(StyleNo, MakeLink); };
    const bool wordEnd = KeyChar == u'\t' || KeyChar == u' ' || KeyChar == u',' || KeyChar == u';';
    TerminateHyperlinkAtCaret(FEditor.get(), wordEnd, callback);
    if (Key == fmx::vkReturn || wordEnd) DetectURLBeforeCaret(FEditor.get(), true, callback);
}

bool TForm1::rvePaste() {
    return PasteTextWithURLDetection(FEditor.get(),
        [this](Integer StyleNo, bool MakeLink) { return GetLinkStyleNo(StyleNo, MakeLink); });
}

void TForm1::rveItemTextEdit(const String& OldText, TCustomRVData* RVData, Integer ItemNo, TRVTag& NewTag,
    Integer& NewStyleNo) {
    if (NewTag.empty() || !RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
    const String newText = RVData->GetItemText(ItemNo);
    const auto isAddress = [](const String& T) { return RVIsURL(T) || RVIsEmailAddress(T); };
    if (newText.empty()) {
        NewTag.clear();
        NewStyleNo = GetLinkStyleNo(NewStyleNo, false);
    } else if (NewTag != OldText) {
        // A link whose target is not its text (e-mail links included) keeps its target.
    } else if (isAddress(OldText) && !isAddress(newText)) {
        NewTag.clear();
        NewStyleNo = GetLinkStyleNo(NewStyleNo, false);
    } else {
        NewTag = newText;
    }
}

void TForm1::rveJump(Integer Id) {
    TCustomRVFormattedData* data = nullptr;
    Integer itemNo = -1;
    FEditor->GetJumpPointLocation(Id, data, itemNo);
    if (!data || itemNo < 0 || itemNo >= data->ItemCount()) return;
    OpenLink(data->GetItemTag(itemNo));
}

void TForm1::OpenLink(const String& Tag) {
    // A typed "www." address opens with "http://" in front, as the writers save it. Only web
    // and mail addresses open; anything else is not, and nothing is reported.
    RVOpenURL(RVLinkTargetURL(Tag));
}

void TForm1::mitRemoveHyperlinkClick() {
    TCustomRodoVudaEdit* e = FEditor->TopLevelEditor();
    if (!e || e->ItemCount() == 0) return;
    const Integer itemNo = e->CurItemNo();
    const Integer styleNo = e->GetItemStyle(itemNo);
    if (!IsTextStyle(*FStyle, styleNo) || !FStyle->TextStyles()->GetItem(styleNo)->Jump()) return;
    const Integer caret = RVGetLinearCaretPos(FEditor.get());
    e->SetSelectionBounds(itemNo, e->GetOffsBeforeItem(itemNo), itemNo, e->GetOffsAfterItem(itemNo));
    e->BeginUndoGroup(rvutTag);
    e->SetUndoGroupMode(true);
    try {
        e->SetCurrentTag(TRVTag());
        e->ApplyTextStyle(GetLinkStyleNo(styleNo, false));
    } catch (...) {
        e->SetUndoGroupMode(false);
        throw;
    }
    e->SetUndoGroupMode(false);
    RVSetLinearCaretPos(FEditor.get(), caret);
    FEditor->Repaint();
}

// ---------------------------------------------------------------- style conversions

Integer TForm1::rveStyleConversion(Integer StyleNo, Integer Command) {
    if (!IsTextStyle(*FStyle, StyleNo)) return StyleNo;
    TFontInfo f;
    f.Assign(FStyle->TextStyles()->GetItem(StyleNo));
    auto toggle = [&](fmx::TFontStyle Bit, const char* ActionName) {
        if (Action(ActionName)->isChecked())
            f.SetStyle(f.Style() - fmx::TFontStyles{Bit});
        else
            f.SetStyle(f.Style() + fmx::TFontStyles{Bit});
    };
    switch (Command) {
        case TEXT_BOLD: toggle(fmx::fsBold, "actBold"); break;
        case TEXT_ITALIC: toggle(fmx::fsItalic, "actItalic"); break;
        case TEXT_UNDERLINE: toggle(fmx::fsUnderline, "actUnderline"); break;
        case TEXT_STRIKEOUT: toggle(fmx::fsStrikeOut, "actStrikeOut"); break;
        case TEXT_APPLYFONTNAME: f.SetFontName(FFontName); break;
        case TEXT_APPLYFONTSIZE: f.SetFontSize(FFontSize); break;
        case TEXT_COLOR: f.SetColor(FCurrentColor); break;
        case TEXT_BACKCOLOR: f.SetBackColor(FCurrentColor); break;
        default: break;
    }
    return FStyle->FindTextStyle(&f);
}

Integer TForm1::rveParaStyleConversion(Integer StyleNo, Integer Command) {
    if (StyleNo < 0 || StyleNo >= FStyle->ParaStyles()->Count()) return StyleNo;
    TParaInfo p;
    p.Assign(FStyle->ParaStyles()->GetItem(StyleNo));
    switch (Command) {
        case PARA_ALIGNMENT:
            p.SetAlignment(Action("actParaRight")->isChecked()    ? rvaRight
                           : Action("actParaCenter")->isChecked() ? rvaCenter
                           : Action("actParaJustify")->isChecked() ? rvaJustify
                                                                   : rvaLeft);
            break;
        case PARA_INDENTINC: {
            // An indent a file gave beyond the largest one stays as it is (never decreased).
            const TRVStyleLength stepped = std::min<TRVStyleLength>(
                p.LeftIndent() + FStyle->StandardPixelsToUnits(kIndentStepPixels),
                FStyle->StandardPixelsToUnits(kMaxIndentPixels));
            p.SetLeftIndent(std::max<TRVStyleLength>(p.LeftIndent(), stepped));
            break;
        }
        case PARA_INDENTDEC:
            p.SetLeftIndent(std::max<TRVStyleLength>(p.LeftIndent() - FStyle->StandardPixelsToUnits(kIndentStepPixels), 0));
            break;
        case PARA_COLOR: p.Background()->SetColor(FCurrentColor); break;
        default: break;
    }
    return FStyle->FindParaStyle(&p);
}

void TForm1::ApplyTextConversion(TEditCommand Command) {
    FEditor->ApplyStyleConversion(Command, true);
    FEditor->Repaint();
}

void TForm1::ApplyParaConversion(TEditCommand Command) {
    FEditor->ApplyParaStyleConversion(Command, true);
    FEditor->Repaint();
}

void TForm1::ToggleTextCommand(TEditCommand Command) {
    // The toggles show the caret's style first (the action's own check went with the click),
    // so the command adds what the caret's text lacks and removes what it has.
    rveCurTextStyleChanged();
    ApplyTextConversion(Command);
}

void TForm1::SetParaAlignment(TRVAlignment Alignment) {
    Action("actParaLeft")->setChecked(Alignment == rvaLeft);
    Action("actParaRight")->setChecked(Alignment == rvaRight);
    Action("actParaCenter")->setChecked(Alignment == rvaCenter);
    Action("actParaJustify")->setChecked(Alignment == rvaJustify);
    ApplyParaConversion(PARA_ALIGNMENT);
}

// ---------------------------------------------------------------- lists

void TForm1::MakeToolbarListStyle(TRVListInfo& List, bool Numbering) const {
    TRVListLevel* level = List.Levels()->Add();
    level->SetListType(Numbering ? rvlstDecimal : rvlstBullet);
    level->SetFormatString(Numbering ? String(u"%0:s.") : String(u"\u2022"));
    level->Font()->SetName(u"Arial");
    level->Font()->SetFontSize(12);
    level->SetFirstIndent(0);
    level->SetLeftIndent(FStyle->StandardPixelsToUnits(kListIndentPixels));
}

Integer TForm1::GetBulletListStyleNo() {
    TRVListInfo list;
    MakeToolbarListStyle(list, false);
    return FStyle->ListStyles()->FindSuchStyle(&list, true);
}

Integer TForm1::GetNumberingListStyleNo() {
    TRVListInfo list;
    MakeToolbarListStyle(list, true);
    // The selected paragraphs and one paragraph before and after them: a numbered list there
    // with the same look is continued.
    TCustomRodoVudaEdit* e = FEditor->TopLevelEditor();
    TCustomRVData* data = e->RVData.get();
    if (data && data->ItemCount() > 0) {
        Integer first = e->CurItemNo(), last = first;
        if (e->SelectionExists()) {
            Integer so = 0, eo = 0;
            e->TCustomRodoVuda::GetSelectionBounds(first, so, last, eo, true);
        }
        first = std::clamp<Integer>(first, 0, data->ItemCount() - 1);
        last = std::clamp<Integer>(last, first, data->ItemCount() - 1);
        data->ExpandToPara(first, last, first, last);
        if (first > 0) --first;
        if (last < data->ItemCount() - 1) ++last;
        data->ExpandToPara(first, last, first, last);
        for (Integer i = first; i <= last; ++i) {
            if (!data->IsParaStart(i) || data->GetItem(i)->StyleNo != rvsListMarker) continue;
            auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data->GetItem(i));
            if (!marker || marker->ListNo < 0 || marker->ListNo >= FStyle->ListStyles()->Count()) continue;
            if (FStyle->ListStyles()->GetItem(marker->ListNo)->IsSimpleEqual(&list, true, true)) return marker->ListNo;
        }
    }
    TRVListInfo* added = FStyle->ListStyles()->Add();
    added->Assign(&list);
    added->SetStandard(false);
    return FStyle->ListStyles()->Count() - 1;
}

void TForm1::btnBulletsClick() {
    if (!Action("btnBullets")->isChecked())
        FEditor->RemoveLists(false);
    else
        FEditor->ApplyListStyle(GetBulletListStyleNo(), 0, 1, false, false);
    FEditor->Repaint();
    rveCaretMove();
}

void TForm1::btnNumberingClick() {
    if (!Action("btnNumbering")->isChecked())
        FEditor->RemoveLists(false);
    else
        FEditor->ApplyListStyle(GetNumberingListStyleNo(), 0, 1, false, false);
    FEditor->Repaint();
    rveCaretMove();
}

// ---------------------------------------------------------------- boxes

void TForm1::cmbFontChange(const String& Text) {
    if (FIgnoreChanges) return;
    if (FFontBox->findText(rtl::ToQString(Text), Qt::MatchFixedString) < 0) {
        os::MessageBeep();
        return;
    }
    FFontName = Text;
    ApplyTextConversion(TEXT_APPLYFONTNAME);
    FocusEditor();
}

void TForm1::cmbFontSizeChange(const String& Text) {
    if (FIgnoreChanges) return;
    const QString t = rtl::ToQString(Text).trimmed();
    if (t.isEmpty()) {
        os::MessageBeep();
        return;
    }
    bool ok = false;
    double size = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(size)) size = 10;
    // Sizes outside what a text style holds are brought to the nearest one it holds.
    FFontSize = std::clamp(float(size), kMinFontSize, kMaxFontSize);
    ApplyTextConversion(TEXT_APPLYFONTSIZE);
    FocusEditor();
}

void TForm1::cmbZoomChange(const String& Text) {
    if (Text.empty()) return;
    bool ok = false;
    const int percent = rtl::ToQString(Text.substr(0, Text.size() - 1)).toInt(&ok);
    // Only the box's own entries (25% to 300%) come here.
    if (!ok || percent <= 0) return;
    FEditor->SetZoomPercent(float(percent));
    FEditor->Reformat();  // keeps the caret and the selection where they are
    FEditor->Repaint();
    FocusEditor();
}

void TForm1::FocusEditor() {
    FEditor->SetFocus();
    // The editor still counts as focused while a box of the window (not one of the engine's
    // controls) had Qt's focus: its widget takes the focus back itself.
    if (QWidget* w = fmx::ControlWidget(FEditor.get())) w->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- colour popup

void TForm1::ColorButtonClick(TEditCommand Command) {
    String title;
    const Integer textStyle = FEditor->CurTextStyleNo();
    const Integer paraStyle = FEditor->CurParaStyleNo();
    switch (Command) {
        case TEXT_COLOR:
            title = u"Text Color";
            FCurrentColor = IsTextStyle(*FStyle, textStyle) ? FStyle->TextStyles()->GetItem(textStyle)->Color() : 0;
            break;
        case TEXT_BACKCOLOR:
            title = u"Text Background";
            FCurrentColor = IsTextStyle(*FStyle, textStyle) ? FStyle->TextStyles()->GetItem(textStyle)->BackColor() : 0;
            break;
        case PARA_COLOR:
            title = u"Paragraph Color";
            FCurrentColor = paraStyle >= 0 && paraStyle < FStyle->ParaStyles()->Count()
                                ? FStyle->ParaStyles()->GetItem(paraStyle)->Background()->Color()
                                : 0;
            break;
        default: return;
    }
    FCurrentColorCommand = Command;
    TRVColor chosen = FCurrentColor;
    FColorChosen = FDialogs->ChooseColor(this, title, FCurrentColor, chosen);
    FocusEditor();
    if (!FColorChosen) return;
    FCurrentColor = chosen;
    if (FCurrentColorCommand == PARA_COLOR)
        ApplyParaConversion(PARA_COLOR);
    else
        ApplyTextConversion(FCurrentColorCommand);
}

// ---------------------------------------------------------------- status bar and tool buttons

void TForm1::rveCaretMove() {
    TCustomRodoVudaEdit* e = FEditor->TopLevelEditor();
    const bool hasItem = e && e->ItemCount() > 0 && e->CurItemNo() >= 0 && e->CurItemNo() < e->ItemCount();
    if (hasItem) {
        Integer line = 0, column = 0;
        FEditor->GetCurrentLineCol(line, column);
        FInfoLabel->setText(rtl::ToQString(rtl::Format(u"Line: %d Column: %d", {line, column})));
    } else {
        FInfoLabel->setText(QString());
    }
    bool bullets = false, numbering = false;
    if (hasItem) {
        TCustomRVData* data = e->RVData.get();
        const Integer first = data->GetFirstParaItem(e->CurItemNo());
        if (data->GetItem(first)->StyleNo == rvsListMarker)
            if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data->GetItem(first));
                marker && marker->ListNo >= 0 && marker->ListNo < FStyle->ListStyles()->Count()) {
                const TRVListInfo* list = FStyle->ListStyles()->GetItem(marker->ListNo);
                bullets = !list->HasNumbering();
                numbering = list->AllNumbered();
            }
    }
    Action("btnBullets")->setChecked(bullets);
    Action("btnNumbering")->setChecked(numbering);
}

void TForm1::rveCurTextStyleChanged() {
    const Integer styleNo = FEditor->CurTextStyleNo();
    if (!IsTextStyle(*FStyle, styleNo)) return;
    const TFontInfo* f = FStyle->TextStyles()->GetItem(styleNo);
    FIgnoreChanges = true;
    FFontBox->setCurrentText(rtl::ToQString(f->FontName()));
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    FFontSizeBox->setCurrentText(locale.toString(double(f->Size())));
    Action("actBold")->setChecked(f->Style().Contains(fmx::fsBold));
    Action("actItalic")->setChecked(f->Style().Contains(fmx::fsItalic));
    Action("actUnderline")->setChecked(f->Style().Contains(fmx::fsUnderline));
    Action("actStrikeOut")->setChecked(f->Style().Contains(fmx::fsStrikeOut));
    FIgnoreChanges = false;
}

void TForm1::rveCurParaStyleChanged() {
    const Integer paraNo = FEditor->CurParaStyleNo();
    if (paraNo < 0 || paraNo >= FStyle->ParaStyles()->Count()) return;
    const TRVAlignment a = FStyle->ParaStyles()->GetItem(paraNo)->Alignment();
    Action("actParaLeft")->setChecked(a == rvaLeft);
    Action("actParaRight")->setChecked(a == rvaRight);
    Action("actParaCenter")->setChecked(a == rvaCenter);
    Action("actParaJustify")->setChecked(a == rvaJustify);
}

void TForm1::rveSelect() {
    if (FSpellChecking) return;  // the commands are off during the spell check
    const bool selected = FEditor->SelectionExists();
    Action("actCopy")->setEnabled(selected);
    Action("actCut")->setEnabled(selected);
    Action("actDelete")->setEnabled(selected);
}

String TForm1::InfoLabel() const { return FInfoLabel ? rtl::FromQString(FInfoLabel->text()) : String(); }
