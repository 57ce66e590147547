// The dialog-driven walk through an editor's words: TRVWordEnumerator visits every word from a
// start position to the end of the document (text items, then the sub-documents of items such
// as table cells), hands each to ProcessWord and applies the replacement asked for through the
// editor, so each replacement is an ordinary edit (one undo step, the change gate pauses live
// spelling). TRVSpellWordEnumerator is the spell check: it asks the spell checker's back end
// about each word and shows the spelling dialog (fmx/SpellForms.h) for the questionable ones.
//
// While the walk runs the main window refuses to close (with a beep) and the editor takes no
// input, so the events processed every FCounterMax words cannot move what the walk stands on.
#pragma once

#include <memory>

#include "fmx/SpellForms.h"
#include "foundation/fmxRVTypes.h"
#include "spelling/fmxRVSpellChecker.h"

class TCustomRVData;
class TCustomRodoVudaEdit;
class TFontInfo;

// True when Ch ends a word of RVData: a delimiter of the document or "&" (without a document, a
// space or a tab). Apostrophes are judged by their neighbours (RVIsSpellDelimiterAt).
bool RVIsSpellDelimiter(TCustomRVData* RVData, Char Ch);

// True when the character at Index (1-based) of Text ends a word: a delimiter of the document or
// "&"; an apostrophe only at either end of the text or before a delimiter (otherwise the
// character before it decides).
bool RVIsSpellDelimiterAt(TCustomRVData* RVData, const TRVUnicodeString& Text, Integer Index);

class TRVWordEnumerator {
public:
    virtual ~TRVWordEnumerator() = default;
    // Walks the words of Edit from its caret (or selection start) or from the start.
    void Run(TCustomRodoVudaEdit* Edit, TRVEnumScope Scope);
    // Selects the current word in the editor and shows it.
    void SelectCurrentWord();
    bool Working() const { return FWorking; }
    bool DialogShown() const { return FDialogShown; }

    // The words between two event pumps.
    Integer FCounterMax = 500;

protected:
    // The current word; answers false to stop the walk. The base accepts every word.
    virtual bool ProcessWord() { return true; }
    // Whether the words of a text item are looked at: never in a symbol-charset style; hidden
    // text only when the document shows it.
    virtual bool CanCheckItem(TCustomRVData* RVData, Integer ItemNo);

    TCustomRodoVudaEdit* FEdit = nullptr;
    bool FWorking = false;
    Integer FCounter = 0;
    bool FDialogShown = false;
    TCustomRVData* FRVData = nullptr;
    Integer FItemNo = 0;
    Integer FStartOffs = 0, FEndOffs = 0;
    TRVUnicodeString FWord;
    TRVUnicodeString FText;
    TFontInfo* FFontStyle = nullptr;
    bool FWordChanged = false;
    // The editor was read-only before the walk: nothing is replaced in it.
    bool FEditorReadOnly = false;
    bool FWordStyleChanged = false;
    bool FTextChanged = false;

private:
    void GetStartPosition(TRVEnumScope Scope, TCustomRVData*& Data, Integer& ItemNo, Integer& Offs);
    bool WalkFrom(TCustomRVData* Data, Integer ItemNo, Integer Offs);
    bool CheckItems(TCustomRVData* Data, Integer ItemNo);
    bool CheckSubDocuments(TCustomRVData* Data, Integer ItemNo, TCustomRVData* After);
    bool CheckItemWords(TCustomRVData* Data, Integer& ItemNo, Integer Offs);
    bool ProcessOneWord(TCustomRVData* Data, Integer& ItemNo, Integer S, Integer E, TRVUnicodeString& T, Integer& P);
    bool IsEditorData(TCustomRVData* Data) const;
    // The editor in which the items of Data are replaced: the walk's editor for its own
    // document, the cell editor (opened for it) for a table cell; null when nothing may change.
    TCustomRodoVudaEdit* EditorFor(TCustomRVData* Data);
    bool Replace(TCustomRodoVudaEdit* Editor, Integer ItemNo, Integer From, Integer To, const TRVUnicodeString& Text);
    Integer MoveToWordStart(TCustomRVData* Data, Integer ItemNo, const TRVUnicodeString& Text, Integer Offs);
};

class TRVSpellWordEnumerator : public TRVWordEnumerator {
public:
    explicit TRVSpellWordEnumerator(TRVSpellChecker* ASpellChecker) : FSpellChecker(ASpellChecker) {}
    // The dialog, once one was needed.
    fmx::TfrmRVCustomSpell* Form() const { return frm.get(); }

protected:
    bool ProcessWord() override;

private:
    bool AskInDialog();
    TRVSpellChecker* FSpellChecker;
    std::unique_ptr<fmx::TfrmRVCustomSpell> frm;
};
