// The editor control's editing operations: insertions, deletion, styles, style templates, lists, undo and redo, page breaks, caret movement, search.
#include "editing/fmxRodoVudaEdit.h"

// ---- placeholder bodies: replaced by the real ones

bool TCustomRodoVudaEdit::InsertBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor) { (void)AWidth; (void)AStyle; (void)AColor; return false; }
bool TCustomRodoVudaEdit::InsertBullet(Integer ImageIndex, fmx::TCustomImageList* ImageList, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)ImageIndex; (void)ImageList; (void)ImageWidth; (void)ImageHeight; return false; }
bool TCustomRodoVudaEdit::InsertHotspot(Integer ImageIndex, Integer HotImageIndex, fmx::TCustomImageList* ImageList, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)ImageIndex; (void)HotImageIndex; (void)ImageList; (void)ImageWidth; (void)ImageHeight; return false; }
bool TCustomRodoVudaEdit::InsertPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)AName; (void)gr; (void)AVAlign; (void)ImageWidth; (void)ImageHeight; return false; }
bool TCustomRodoVudaEdit::InsertHotPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) { (void)AName; (void)gr; (void)AVAlign; (void)ImageWidth; (void)ImageHeight; return false; }
bool TCustomRodoVudaEdit::InsertControl(const TRVUnicodeString& AName, fmx::TControl* Ctrl, TRVVAlign AVAlign) { (void)AName; (void)Ctrl; (void)AVAlign; return false; }
bool TCustomRodoVudaEdit::InsertTab() { return false; }
bool TCustomRodoVudaEdit::InsertStringWTag(const TRVUnicodeString& s, const TRVTag& ATag) { (void)s; (void)ATag; return false; }
bool TCustomRodoVudaEdit::InsertStringATag(const TRVAnsiString& s, const TRVTag& ATag) { (void)s; (void)ATag; return false; }
bool TCustomRodoVudaEdit::InsertItem(const TRVUnicodeString& AName, TCustomRVItemInfo* Item) { (void)AName; (void)Item; return false; }
void TCustomRodoVudaEdit::InsertTextW(const TRVUnicodeString& AText, bool CaretBefore) { (void)AText; (void)CaretBefore; }
void TCustomRodoVudaEdit::InsertTextA(const TRVAnsiString& AText, bool CaretBefore) { (void)AText; (void)CaretBefore; }
bool TCustomRodoVudaEdit::InsertTextFromFile(const String& FileName, TRVCodePage CodePage) { (void)FileName; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::InsertOEMTextFromFile(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertTextFromStream(rtl::TStream* Stream, TRVCodePage CodePage) { (void)Stream; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::InsertTextFromFileW(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertTextFromStreamW(rtl::TStream* Stream) { (void)Stream; return false; }
bool TCustomRodoVudaEdit::InsertTextFromFileUTF8(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertRVFFromStreamEd(rtl::TStream* Stream) { (void)Stream; return false; }
bool TCustomRodoVudaEdit::InsertRTFFromStreamEd(rtl::TStream* Stream) { (void)Stream; return false; }
bool TCustomRodoVudaEdit::InsertDocXFromStreamEd(rtl::TStream* Stream) { (void)Stream; return false; }
bool TCustomRodoVudaEdit::InsertMarkdownFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) { (void)Stream; (void)Path; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::InsertHTMLFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) { (void)Stream; (void)Path; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::InsertRVFFromFileEd(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertRTFFromFileEd(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertDocXFromFileEd(const String& FileName) { (void)FileName; return false; }
bool TCustomRodoVudaEdit::InsertMarkdownFromFileEd(const String& FileName, TRVCodePage CodePage) { (void)FileName; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::InsertHTMLFromFileEd(const String& FileName, TRVCodePage CodePage) { (void)FileName; (void)CodePage; return false; }
bool TCustomRodoVudaEdit::CanDelete() { return false; }
void TCustomRodoVudaEdit::DeleteSelection() { }
bool TCustomRodoVudaEdit::ApplyParaStyle(Integer ParaStyleNo) { (void)ParaStyleNo; return false; }
bool TCustomRodoVudaEdit::ApplyTextStyle(Integer TextStyleNo) { (void)TextStyleNo; return false; }
bool TCustomRodoVudaEdit::ApplyStyleConversion(Integer UserData, bool Recursive) { (void)UserData; (void)Recursive; return false; }
bool TCustomRodoVudaEdit::ApplyParaStyleConversion(Integer UserData, bool Recursive) { (void)UserData; (void)Recursive; return false; }
bool TCustomRodoVudaEdit::ApplyParaStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive) { (void)TemplateNo; (void)ResetAdditionalFormatting; (void)Recursive; return false; }
bool TCustomRodoVudaEdit::ApplyTextStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive) { (void)TemplateNo; (void)ResetAdditionalFormatting; (void)Recursive; return false; }
bool TCustomRodoVudaEdit::ApplyStyleTemplate(Integer TemplateNo, bool Recursive) { (void)TemplateNo; (void)Recursive; return false; }
void TCustomRodoVudaEdit::ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates) { (void)NewStyleTemplates; }
void TCustomRodoVudaEdit::ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom, bool ARecursive) { (void)AListNo; (void)AListLevel; (void)AStartFrom; (void)AUseStartFrom; (void)ARecursive; }
void TCustomRodoVudaEdit::RemoveLists(bool ARecursive) { (void)ARecursive; }
void TCustomRodoVudaEdit::ChangeListLevels(Integer LevelDelta) { (void)LevelDelta; }
void TCustomRodoVudaEdit::Undo() { }
void TCustomRodoVudaEdit::Redo() { }
void TCustomRodoVudaEdit::DoUndo(bool AllowMessages) { (void)AllowMessages; }
void TCustomRodoVudaEdit::DoRedo(bool AllowMessages) { (void)AllowMessages; }
TRVUndoType TCustomRodoVudaEdit::UndoAction() { return rvutNone; }
TRVUndoType TCustomRodoVudaEdit::RedoAction() { return rvutNone; }
String TCustomRodoVudaEdit::UndoName() { return {}; }
String TCustomRodoVudaEdit::RedoName() { return {}; }
void TCustomRodoVudaEdit::ClearUndo() { }
void TCustomRodoVudaEdit::ClearRedo() { }
void TCustomRodoVudaEdit::SetUndoGroupMode(bool GroupUndo) { (void)GroupUndo; }
void TCustomRodoVudaEdit::BeginUndoGroup(TRVUndoType UndoType) { (void)UndoType; }
void TCustomRodoVudaEdit::BeginUndoCustomGroup(const TRVUnicodeString& AName) { (void)AName; }
void TCustomRodoVudaEdit::BeginUndoGroup2(TRVUndoType UndoType) { (void)UndoType; }
void TCustomRodoVudaEdit::EndUndoGroup2(TRVUndoType UndoType) { (void)UndoType; }
void TCustomRodoVudaEdit::BeginUndoCustomGroup2(const TRVUnicodeString& AName) { (void)AName; }
void TCustomRodoVudaEdit::EndUndoCustomGroup2(const TRVUnicodeString& AName) { (void)AName; }
void TCustomRodoVudaEdit::InsertPageBreak() { }
void TCustomRodoVudaEdit::RemoveCurrentPageBreak() { }
void TCustomRodoVudaEdit::ClearTextFlow(bool ALeft, bool ARight) { (void)ALeft; (void)ARight; }
bool TCustomRodoVudaEdit::SplitAtCaret() { return false; }
TRVUnicodeString TCustomRodoVudaEdit::GetCurrentWord() { return {}; }
void TCustomRodoVudaEdit::SelectCurrentWord() { }
void TCustomRodoVudaEdit::SelectCurrentLine() { }
void TCustomRodoVudaEdit::GetCurrentLineCol(Integer& Line, Integer& Column) { (void)Line; (void)Column; }
bool TCustomRodoVudaEdit::IsCaretAtTheBeginningOfLine() { return false; }
void TCustomRodoVudaEdit::MoveCaret(TRVCaretMovement Direction, bool MakeSelection) { (void)Direction; (void)MakeSelection; }
void TCustomRodoVudaEdit::MoveCaretTo(float X, float Y) { (void)X; (void)Y; }
void TCustomRodoVudaEdit::ScrollToShowCaret() { }
bool TCustomRodoVudaEdit::SearchTextW(const TRVUnicodeString& s, TRVESearchOptions SrchOptions) { (void)s; (void)SrchOptions; return false; }
bool TCustomRodoVudaEdit::SearchTextA(const TRVAnsiString& s, TRVESearchOptions SrchOptions) { (void)s; (void)SrchOptions; return false; }
bool TCustomRodoVudaEdit::SaveDocXToStream(rtl::TStream* Stream, bool SelectionOnly) { (void)Stream; (void)SelectionOnly; return false; }
void TCustomRodoVudaEdit::RefreshAll() { }
bool TCustomRodoVudaEdit::BeforeInserting() { return false; }
void TCustomRodoVudaEdit::AfterInserting() { }
bool TCustomRodoVudaEdit::InsertItemAfterGate(const TRVUnicodeString& AName, TCustomRVItemInfo* Item) { (void)AName; (void)Item; return false; }
void TCustomRodoVudaEdit::ConvertToTextStyle(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) { (void)Sender; (void)StyleNo; (void)ParaStyleNo; (void)UserData; (void)AppliedToText; (void)NewStyleNo; }
Integer TCustomRodoVudaEdit::ParaTemplateConversion(Integer StyleNo, Integer TemplateNo, bool Reset) { (void)StyleNo; (void)TemplateNo; (void)Reset; return 0; }
Integer TCustomRodoVudaEdit::TextTemplateConversion(Integer StyleNo, Integer ParaStyleNo, Integer TemplateNo, bool Reset) { (void)StyleNo; (void)ParaStyleNo; (void)TemplateNo; (void)Reset; return 0; }
