// The editor control's editing operations: insertions, deletion, styles, style templates, lists,
// undo and redo, page breaks, caret movement, search.
//
// Each operation is a thin policy layer over the editing core (TRVEditRVData): it hands itself
// down to the innermost active editor (OpsEditor), asks the change gate (BeforeChange), opens an
// undo group, calls one core operation and announces the change. The style applications store
// the conversion the core runs for every style in FCurStyleConversion just before they call the
// core.
#include "editing/fmxRodoVudaEdit.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVMessages.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "document/fmxRVCustomRTFReadProps.h"

namespace {

// Posted to the control while a cell editor is open: leave the cell editor, then Undo (Redo).
constexpr Cardinal kMsgUndoFromInplace = 1037;
constexpr Cardinal kMsgRedoFromInplace = 1038;
// The name of the template that applied to text clears the text's template.
constexpr char16_t kNormalTemplateName[] = u"Normal";

}  // namespace

// ---------------------------------------------------------------- shared steps

TCustomRodoVudaEdit* TCustomRodoVudaEdit::OpsEditor() {
    TCustomRodoVudaEdit* top = TopLevelEditor();
    return top ? top : this;
}

TRVStyleTemplate* TCustomRodoVudaEdit::StyleTemplateAt(Integer TemplateNo) const {
    TRVStyle* style = Style();
    TRVStyleTemplateCollection* templates = style ? style->StyleTemplates() : nullptr;
    if (!templates || TemplateNo < 0 || TemplateNo >= templates->Count()) return nullptr;
    return templates->Items(TemplateNo);
}

bool TCustomRodoVudaEdit::BeforeInserting() {
    TRVEditRVData* data = EditRVData();
    if (data->PartialSelectedItem() || !data->CanDelete(false)) {
        data->State.Exclude(rvstDoNotClearCurTag);
        data->Beep();
        return false;
    }
    if (!BeforeChange(false)) {
        data->State.Exclude(rvstDoNotClearCurTag);
        return false;
    }
    data->BeginUndoSequence(rvutInsert, true);
    // The deletion of the selection and the insertion form one undo step.
    SetUndoGroupMode(true);
    try {
        // The text style in force before the deletion stays in force for what is inserted.
        const Integer styleNo = ActualCurTextStyleNo();
        data->AssignCurTag();
        data->DeleteSelection_(false);
        data->Deselect(nullptr, true);
        SetCurTextStyleNo(styleNo);
    } catch (...) {
        SetUndoGroupMode(false);
        throw;
    }
    return true;
}

void TCustomRodoVudaEdit::AfterInserting() {
    SetUndoGroupMode(false);
    Change();
    EditRVData()->Refresh();
}

bool TCustomRodoVudaEdit::InsertItemAfterGate(const TRVUnicodeString& AName, TCustomRVItemInfo* Item) {
    TRVUnicodeString name = AName, splitText;
    bool result = false;
    try {
        result = EditRVData()->InsertSomething(Item, name, splitText, false, false, true);
    } catch (...) {
        AfterInserting();
        throw;
    }
    AfterInserting();
    return result;
}

// ---------------------------------------------------------------- inserting items

bool TCustomRodoVudaEdit::InsertBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertBreak(AWidth, AStyle, AColor);
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        return InsertItemAfterGate({}, new TRVBreakItemInfo(EditRVData(), AWidth, AStyle, AColor));
    });
}

bool TCustomRodoVudaEdit::InsertBullet(Integer ImageIndex, fmx::TCustomImageList* ImageList,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this)
        return top->InsertBullet(ImageIndex, ImageList, ImageWidth, ImageHeight);
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        return InsertItemAfterGate(
            {}, new TRVBulletItemInfo(EditRVData(), ImageIndex, ImageList, rvvaBaseline, ImageWidth, ImageHeight));
    });
}

bool TCustomRodoVudaEdit::InsertHotspot(Integer ImageIndex, Integer HotImageIndex, fmx::TCustomImageList* ImageList,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this)
        return top->InsertHotspot(ImageIndex, HotImageIndex, ImageList, ImageWidth, ImageHeight);
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        return InsertItemAfterGate({}, new TRVHotspotItemInfo(EditRVData(), ImageIndex, HotImageIndex, ImageList,
                                           rvvaBaseline, ImageWidth, ImageHeight));
    });
}

bool TCustomRodoVudaEdit::InsertPictureOfClass(bool Hot, const TRVUnicodeString& AName, TRVGraphicFM* gr,
    TRVVAlign AVAlign, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    // The picture belongs to the item; until there is one, to this call (freed when refused).
    std::unique_ptr<TRVGraphicFM> owned(gr);
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) {
        return Hot ? top->InsertHotPicture(AName, owned.release(), AVAlign, ImageWidth, ImageHeight)
                   : top->InsertPicture(AName, owned.release(), AVAlign, ImageWidth, ImageHeight);
    }
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        TRVEditRVData* data = EditRVData();
        TRVItemFactory* factory = RVGetItemFactory();
        TRVItemClass cls = Hot ? factory->HotGraphicItemClass : factory->GraphicItemClass;
        std::unique_ptr<TCustomRVItemInfo> item(cls ? cls->Create(data) : nullptr);
        auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get());
        if (!pic) {
            // A replacement class that is no picture cannot take the picture: nothing is inserted.
            AfterInserting();
            return false;
        }
        pic->GraphicHolder->SetGraphic(owned.release());
        pic->VAlign = AVAlign;
        // A new item's sizes are pixels; the document measures in the style sheet's units.
        if (TRVStyle* style = Style()) pic->ConvertToDifferentUnits(style, rvstuPixels, style->Units(), false);
        pic->ImageWidth = ImageWidth;
        pic->ImageHeight = ImageHeight;
        return InsertItemAfterGate(AName, item.release());
    });
}

bool TCustomRodoVudaEdit::InsertPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    return InsertPictureOfClass(false, AName, gr, AVAlign, ImageWidth, ImageHeight);
}

bool TCustomRodoVudaEdit::InsertHotPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    return InsertPictureOfClass(true, AName, gr, AVAlign, ImageWidth, ImageHeight);
}

bool TCustomRodoVudaEdit::InsertControl(const TRVUnicodeString& AName, fmx::TControl* Ctrl, TRVVAlign AVAlign) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertControl(AName, Ctrl, AVAlign);
    // Refused: Ctrl stays the caller's.
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        TRVEditRVData* data = EditRVData();
        TRVItemClass cls = RVGetItemFactory()->ControlItemClass;
        std::unique_ptr<TCustomRVItemInfo> item(cls ? cls->Create(data) : nullptr);
        auto* ctrlItem = dynamic_cast<TRVControlItemInfo*>(item.get());
        if (!ctrlItem || !Ctrl) {
            AfterInserting();
            return false;
        }
        ctrlItem->Control = Ctrl;
        ctrlItem->VAlign = AVAlign;
        // Hidden until the layout places it; hosted where this editor keeps the controls of items.
        Ctrl->SetVisible(false);
        Ctrl->SetParent(GetParentForChildControls());
        return InsertItemAfterGate(AName, item.release());
    });
}

bool TCustomRodoVudaEdit::InsertTab() {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertTab();
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        TRVItemClass cls = RVGetItemFactory()->TabItemClass;
        if (!cls) {
            AfterInserting();
            return false;
        }
        TCustomRVItemInfo* item = cls->Create(EditRVData());
        item->StyleNo = rvsTab;
        item->SetAssociatedTextStyleNo(ActualCurTextStyleNo());
        return InsertItemAfterGate({}, item);
    });
}

bool TCustomRodoVudaEdit::InsertNewTextItem(const TRVTag& ATag,
    const std::function<TRVUnicodeString(TRVEditRVData* Data, TCustomRVItemInfo* Item)>& Text) {
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        TRVEditRVData* data = EditRVData();
        TCustomRVItemInfo* item = RVGetItemFactory()->TextItemClass->Create(data);
        item->StyleNo = ActualCurTextStyleNo();
        item->ParaNo = CurParaStyleNo();
        item->Tag = ATag;
        return InsertItemAfterGate(data->ReplaceTabs(Text(data, item)), item);
    });
}

bool TCustomRodoVudaEdit::InsertStringWTag(const TRVUnicodeString& s, const TRVTag& ATag) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertStringWTag(s, ATag);
    return InsertNewTextItem(ATag, [&](TRVEditRVData*, TCustomRVItemInfo*) { return s; });
}

bool TCustomRodoVudaEdit::InsertStringATag(const TRVAnsiString& s, const TRVTag& ATag) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertStringATag(s, ATag);
    // The bytes are in the code page of the text style the new item resolves to.
    return InsertNewTextItem(ATag, [&](TRVEditRVData* data, TCustomRVItemInfo* item) {
        return RVAnsiToUnicode(data->GetStyleCodePage(data->GetActualStyle(item)), s);
    });
}

bool TCustomRodoVudaEdit::InsertItem(const TRVUnicodeString& AName, TCustomRVItemInfo* Item) {
    std::unique_ptr<TCustomRVItemInfo> owned(Item);
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertItem(AName, owned.release());
    return GuardedEdit(false, [&] {
        if (!BeforeInserting()) return false;
        return InsertItemAfterGate(AName, owned.release());
    });
}

// ---------------------------------------------------------------- inserting text

void TCustomRodoVudaEdit::EndTextInsertion(bool KeepTag) {
    SetUndoGroupMode(false);
    if (KeepTag) EditRVData()->State.Exclude(rvstDoNotClearCurTag);
    Change();
}

void TCustomRodoVudaEdit::InsertTextW(const TRVUnicodeString& AText, bool CaretBefore) {
    RunGuardedEdit([&] {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) {
            top->InsertTextW(AText, CaretBefore);
            return;
        }
        TRVEditRVData* data = EditRVData();
        data->State.Include(rvstDoNotClearCurTag);
        if (!BeforeInserting()) return;
        try {
            data->InsertTextW(AText, true, CaretBefore);
        } catch (...) {
            EndTextInsertion(true);
            throw;
        }
        EndTextInsertion(true);
    });
}

void TCustomRodoVudaEdit::InsertTextA(const TRVAnsiString& AText, bool CaretBefore) {
    RunGuardedEdit([&] {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) {
            top->InsertTextA(AText, CaretBefore);
            return;
        }
        TRVEditRVData* data = EditRVData();
        data->State.Include(rvstDoNotClearCurTag);
        if (!BeforeInserting()) return;
        try {
            data->InsertTextA(AText, true, CaretBefore, 0);
        } catch (...) {
            EndTextInsertion(true);
            throw;
        }
        EndTextInsertion(true);
    });
}

bool TCustomRodoVudaEdit::InsertTextFromSource(bool KeepTag, const std::function<bool(TRVEditRVData*)>& CoreCall) {
    // A refused insertion answers false like a failed one: nothing was inserted.
    return GuardedEdit(false, [&] {
        TRVEditRVData* data = EditRVData();
        if (KeepTag) data->State.Include(rvstDoNotClearCurTag);
        if (!BeforeInserting()) return false;
        bool result = false;
        try {
            result = CoreCall(data);
        } catch (...) {
            EndTextInsertion(KeepTag);
            throw;
        }
        EndTextInsertion(KeepTag);
        return result;
    });
}

bool TCustomRodoVudaEdit::InsertTextFromFile(const String& FileName, TRVCodePage CodePage) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertTextFromFile(FileName, CodePage);
    return InsertTextFromSource(
        true, [&](TRVEditRVData* d) { return d->InsertTextFromFile(FileName, false, true, CodePage); });
}

bool TCustomRodoVudaEdit::InsertOEMTextFromFile(const String& FileName) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertOEMTextFromFile(FileName);
    return InsertTextFromSource(
        false, [&](TRVEditRVData* d) { return d->InsertTextFromFile(FileName, true, true, 0); });
}

bool TCustomRodoVudaEdit::InsertTextFromStream(rtl::TStream* Stream, TRVCodePage CodePage) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertTextFromStream(Stream, CodePage);
    return InsertTextFromSource(
        true, [&](TRVEditRVData* d) { return d->InsertTextFromStream(Stream, false, true, CodePage); });
}

bool TCustomRodoVudaEdit::InsertTextFromFileW(const String& FileName) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertTextFromFileW(FileName);
    return InsertTextFromSource(true, [&](TRVEditRVData* d) { return d->InsertTextFromFileW(FileName, true); });
}

bool TCustomRodoVudaEdit::InsertTextFromStreamW(rtl::TStream* Stream) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertTextFromStreamW(Stream);
    return InsertTextFromSource(true, [&](TRVEditRVData* d) { return d->InsertTextFromStreamW(Stream, true); });
}

bool TCustomRodoVudaEdit::InsertTextFromFileUTF8(const String& FileName) {
    TRVRawByteString bytes;
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        bytes = stream.ReadRemainingBytes();
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
    const TRVUnicodeString text = RVUTF8ToUnicode(bytes);
    return OpsEditor()->InsertTextFromSource(true, [&](TRVEditRVData* d) {
        d->InsertTextW(text, true, false);
        return true;
    });
}

// ---------------------------------------------------------------- inserting documents

bool TCustomRodoVudaEdit::ReadFileWith(const String& FileName, const std::function<bool(rtl::TStream*)>& Reader) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return Reader(&stream);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVudaEdit::InsertDocumentFromStream(const std::function<bool(TRVEditRVData*)>& CoreCall) {
    // A refused insertion answers false like a failed one: nothing was inserted. A reader that
    // fails part way is refused as a whole: what it had inserted, and the selection it replaced,
    // are given back by the edit guard.
    return GuardedEdit(false, [&] {
        if (!BeforeChange(false)) return false;
        TRVEditRVData* data = EditRVData();
        if (data->PartialSelectedItem() || !data->CanDelete(false)) {
            data->Beep();
            return false;
        }
        data->BeginUndoSequence(rvutInsert, true);
        SetUndoGroupMode(true);
        bool result = false;
        try {
            data->DeleteSelection_(false);
            result = CoreCall(data);
        } catch (...) {
            SetUndoGroupMode(false);
            Change();
            throw;
        }
        SetUndoGroupMode(false);
        Change();
        return result;
    });
}

bool TCustomRodoVudaEdit::InsertRVFFromStreamEd(rtl::TStream* Stream) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertRVFFromStreamEd(Stream);
    return InsertDocumentFromStream([&](TRVEditRVData* d) { return d->InsertRVFFromStreamEd_(Stream); });
}

bool TCustomRodoVudaEdit::InsertRTFFromStreamEd(rtl::TStream* Stream) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertRTFFromStreamEd(Stream);
    return InsertDocumentFromStream(
        [&](TRVEditRVData* d) {
            RTFReadProperties();
            return d->InsertRTFOrDocXFromStreamEd(Stream, rvlfRTF);
        });
}

bool TCustomRodoVudaEdit::InsertDocXFromStreamEd(rtl::TStream* Stream) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertDocXFromStreamEd(Stream);
    return InsertDocumentFromStream(
        [&](TRVEditRVData* d) {
            RTFReadProperties();
            return d->InsertRTFOrDocXFromStreamEd(Stream, rvlfDocX);
        });
}

bool TCustomRodoVudaEdit::InsertMarkdownFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this)
        return top->InsertMarkdownFromStreamEd(Stream, Path, CodePage);
    return InsertDocumentFromStream(
        [&](TRVEditRVData* d) {
            RTFReadProperties();
            if (CodePage == 65001) return d->InsertMarkdownFromStreamEd(Stream, Path);
            // The Markdown reader reads UTF-8: the rest of the stream is converted first.
            std::unique_ptr<TRVMemoryStream> utf8 = RVConvertAnsiStreamToUTF8(Stream, CodePage);
            if (!utf8) return false;
            utf8->SetPosition(0);
            return d->InsertMarkdownFromStreamEd(utf8.get(), Path);
        });
}

bool TCustomRodoVudaEdit::InsertHTMLFromStreamEdEx(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage,
    bool XHTMLExt) {
    return InsertDocumentFromStream(
        [&](TRVEditRVData* d) { return d->InsertHTMLFromStreamEd(Stream, Path, XHTMLExt, CodePage); });
}

bool TCustomRodoVudaEdit::InsertHTMLFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->InsertHTMLFromStreamEd(Stream, Path, CodePage);
    return InsertHTMLFromStreamEdEx(Stream, Path, CodePage, false);
}

bool TCustomRodoVudaEdit::InsertRVFFromFileEd(const String& FileName) {
    return ReadFileWith(FileName, [&](rtl::TStream* s) { return InsertRVFFromStreamEd(s); });
}

bool TCustomRodoVudaEdit::InsertRTFOrDocXFromFileEd(const String& FileName, bool DocX) {
    TRVCustomRTFReaderProperties* props = OpsEditor()->RTFReadProperties();
    // Relative picture locations in the file are resolved from the file's folder.
    if (props) props->BasePath = rtl::IncludeTrailingPathDelimiter(RVExtractFilePath(FileName));
    const bool result = ReadFileWith(FileName, [&](rtl::TStream* s) {
        return DocX ? InsertDocXFromStreamEd(s) : InsertRTFFromStreamEd(s);
    });
    if (props) props->BasePath.clear();
    return result;
}

bool TCustomRodoVudaEdit::InsertRTFFromFileEd(const String& FileName) {
    return InsertRTFOrDocXFromFileEd(FileName, false);
}

bool TCustomRodoVudaEdit::InsertDocXFromFileEd(const String& FileName) {
    return InsertRTFOrDocXFromFileEd(FileName, true);
}

bool TCustomRodoVudaEdit::InsertMarkdownFromFileEd(const String& FileName, TRVCodePage CodePage) {
    const String path = RVExtractFilePath(FileName);
    return ReadFileWith(FileName, [&](rtl::TStream* s) { return InsertMarkdownFromStreamEd(s, path, CodePage); });
}

bool TCustomRodoVudaEdit::InsertHTMLFromFileEd(const String& FileName, TRVCodePage CodePage) {
    const String path = RVExtractFilePath(FileName);
    const bool xhtml = TCustomRVData::IsXHTMLExtension(FileName);
    return ReadFileWith(FileName, [&](rtl::TStream* s) {
        TCustomRodoVudaEdit* top = OpsEditor();
        return top->InsertHTMLFromStreamEdEx(s, path, CodePage, xhtml);
    });
}

// ---------------------------------------------------------------- deleting

bool TCustomRodoVudaEdit::CanDelete() { return OpsEditor()->EditRVData()->CanDelete(false); }

void TCustomRodoVudaEdit::DeleteSelection() {
    RunGuardedEdit([&] {
        if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
            inplace->DeleteSelection();
            return;
        }
        TRVEditRVData* data = EditRVData();
        if (!data->SelectionExists(false, true) || !BeforeChange(false)) return;
        data->DeleteSelection_(false);
        RepaintControl(true);
    });
}

// ---------------------------------------------------------------- style conversions

void TCustomRodoVudaEdit::ConvertToTextStyle(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
    Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)Sender, (void)ParaStyleNo;
    // Document text of a style-protected text style keeps its style.
    if (AppliedToText) {
        TRVStyle* style = Style();
        if (style && StyleNo >= 0 && StyleNo < style->TextStyles()->Count() &&
            style->TextStyles()->GetItem(StyleNo)->Protection().Contains(rvprStyleProtect))
            return;
    }
    NewStyleNo = UserData;
}

void TCustomRodoVudaEdit::DoStyleConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
    Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)ParaStyleNo;
    if (OnStyleConversion) OnStyleConversion(Sender, StyleNo, UserData, AppliedToText, NewStyleNo);
}

void TCustomRodoVudaEdit::DoParaStyleConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
    Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)ParaStyleNo;
    if (OnParaStyleConversion) OnParaStyleConversion(Sender, StyleNo, UserData, AppliedToText, NewStyleNo);
}

Integer TCustomRodoVudaEdit::ParaTemplateConversion(Integer StyleNo, Integer TemplateNo, bool Reset) {
    TRVStyle* style = Style();
    if (!style || StyleNo < 0 || StyleNo >= style->ParaStyles()->Count()) return StyleNo;
    TParaInfo* para = style->ParaStyles()->GetItem(StyleNo);
    if (para->Options().Contains(rvpaoStyleProtect)) return StyleNo;
    if (TemplateNo < 0 && !UseStyleTemplates()) return 0;
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    TParaInfo copy;
    copy.Assign(para);
    if (TemplateNo < 0) {
        if (templates) templates->ClearParaFormat(&copy);
    } else {
        if (Reset)
            copy.SetModifiedProperties({});
        else if (templates)
            TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates->FindItemById(copy.StyleTemplateId()), &copy);
        TRVStyleTemplate::ApplyToParaStyle(StyleTemplateAt(TemplateNo), &copy);
    }
    return EditRVData()->GetOrAddParaStyle(&copy);
}

Integer TCustomRodoVudaEdit::TextTemplateConversion(Integer StyleNo, Integer ParaStyleNo, Integer TemplateNo,
    bool Reset) {
    TRVStyle* style = Style();
    if (!style || StyleNo < 0 || StyleNo >= style->TextStyles()->Count()) return StyleNo;
    TFontInfo* font = style->TextStyles()->GetItem(StyleNo);
    if (font->Protection().Contains(rvprStyleProtect)) return StyleNo;
    if (TemplateNo < 0 && !UseStyleTemplates()) return 0;
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    TFontInfo copy;
    copy.Assign(font);
    if (TemplateNo < 0) {
        if (templates) templates->ClearTextFormat(&copy);
    } else {
        const TRVStyleTemplate* own = templates ? templates->FindItemById(copy.StyleTemplateId()) : nullptr;
        const TRVStyleTemplate* paraTemplate = nullptr;
        if (templates && ParaStyleNo >= 0 && ParaStyleNo < style->ParaStyles()->Count())
            paraTemplate = templates->FindItemById(style->ParaStyles()->GetItem(ParaStyleNo)->StyleTemplateId());
        if (Reset)
            copy.SetModifiedProperties({});
        else
            TRVStyleTemplate::UpdateModifiedTextStyleProperties(own, &copy, paraTemplate);
        // The paragraph's own template and the Normal template add nothing to text on top of
        // the paragraph's formatting.
        const TRVStyleTemplate* t = StyleTemplateAt(TemplateNo);
        if ((paraTemplate && t == paraTemplate) || (templates && t == templates->NormalStyleTemplate())) t = nullptr;
        TRVStyleTemplate::ApplyToTextStyle(t, &copy, paraTemplate);
    }
    return EditRVData()->GetOrAddTextStyle(&copy);
}

void TCustomRodoVudaEdit::ParaTemplateResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo,
    Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)Sender, (void)ParaStyleNo, (void)AppliedToText;
    NewStyleNo = ParaTemplateConversion(StyleNo, UserData, true);
}

void TCustomRodoVudaEdit::ParaTemplateNoResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo,
    Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)Sender, (void)ParaStyleNo, (void)AppliedToText;
    NewStyleNo = ParaTemplateConversion(StyleNo, UserData, false);
}

void TCustomRodoVudaEdit::TextTemplateResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo,
    Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)Sender, (void)AppliedToText;
    NewStyleNo = TextTemplateConversion(StyleNo, ParaStyleNo, UserData, true);
}

void TCustomRodoVudaEdit::TextTemplateNoResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo,
    Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
    (void)Sender, (void)AppliedToText;
    NewStyleNo = TextTemplateConversion(StyleNo, ParaStyleNo, UserData, false);
}

// ---------------------------------------------------------------- applying styles

bool TCustomRodoVudaEdit::ApplyParaStyle(Integer ParaStyleNo) {
    return GuardedEdit(false, [&]() -> bool {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->ApplyParaStyle(ParaStyleNo);
        if (!BeforeChange(false)) return false;
        TRVEditRVData* data = EditRVData();
        data->BeginUndoSequence(rvutPara, true);
        const bool result = data->ApplyParaStyle(ParaStyleNo, rvscParaStyle, true, true);
        if (!result) data->DropUnchangedStep();  // no empty step for Undo
        return result;
    });
}

void TCustomRodoVudaEdit::UseStyleConversion(TStyleConversionMethod Conversion) {
    FCurStyleConversion = [this, Conversion](TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
                              Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
        (this->*Conversion)(Sender, StyleNo, ParaStyleNo, UserData, AppliedToText, NewStyleNo);
    };
}

bool TCustomRodoVudaEdit::ApplyTextStyle(Integer TextStyleNo) {
    return GuardedEdit(false, [&]() -> bool {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->ApplyTextStyle(TextStyleNo);
        if (!BeforeChange(false)) return false;
        UseStyleConversion(&TCustomRodoVudaEdit::ConvertToTextStyle);
        return EditRVData()->ApplyStyleConversion_(TextStyleNo, rvscTextStyle, true);
    });
}

bool TCustomRodoVudaEdit::ApplyStyleConversion(Integer UserData, bool Recursive) {
    return GuardedEdit(false, [&]() -> bool {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->ApplyStyleConversion(UserData, Recursive);
        TRVEditRVData* data = EditRVData();
        // Without a selection only the current text style changes: the gate is not asked.
        if (data->SelectionExists(false, true) && !BeforeChange(false)) return false;
        if (!OnStyleConversion) return false;
        UseStyleConversion(&TCustomRodoVudaEdit::DoStyleConversion);
        return data->ApplyStyleConversion_(UserData, rvscTextStyleConversion, Recursive);
    });
}

bool TCustomRodoVudaEdit::ApplyParaStyleConversion(Integer UserData, bool Recursive) {
    return GuardedEdit(false, [&]() -> bool {
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->ApplyParaStyleConversion(UserData, Recursive);
        if (!OnParaStyleConversion) return false;
        if (!BeforeChange(false)) return false;
        TRVEditRVData* data = EditRVData();
        data->BeginUndoSequence(rvutPara, true);
        UseStyleConversion(&TCustomRodoVudaEdit::DoParaStyleConversion);
        const bool result = data->ApplyParaStyle(UserData, rvscParaStyleConversion, Recursive, true);
        if (!result) data->DropUnchangedStep();  // no empty step for Undo
        return result;
    });
}

bool TCustomRodoVudaEdit::ApplyParaStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive) {
    return ApplyTemplateOfKind(true, TemplateNo, ResetAdditionalFormatting, Recursive);
}

bool TCustomRodoVudaEdit::ApplyTextStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive) {
    return ApplyTemplateOfKind(false, TemplateNo, ResetAdditionalFormatting, Recursive);
}

bool TCustomRodoVudaEdit::ApplyTemplateOfKind(bool Para, Integer TemplateNo, bool ResetAdditionalFormatting,
    bool Recursive) {
    return GuardedEdit(false, [&]() -> bool {
        if (!UseStyleTemplates() && TemplateNo >= 0) {
            EditRVData()->Beep();
            return false;
        }
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this)
            return Para ? top->ApplyParaStyleTemplate(TemplateNo, ResetAdditionalFormatting, Recursive)
                        : top->ApplyTextStyleTemplate(TemplateNo, ResetAdditionalFormatting, Recursive);
        TRVEditRVData* data = EditRVData();
        if (TemplateNo >= 0) {
            // An unknown number is refused like a template of the wrong kind; the Normal template
            // serves text too.
            const TRVStyleTemplate* t = StyleTemplateAt(TemplateNo);
            const bool fits =
                t && (Para ? t->Kind() != rvstkText
                           : t->Kind() != rvstkPara || t == Style()->StyleTemplates()->NormalStyleTemplate());
            if (!fits) {
                data->Beep();
                return false;
            }
        }
        if (!BeforeChange(false)) return false;
        data->BeginUndoSequence(rvutStyleTemplate, true);
        bool result;
        if (Para) {
            UseStyleConversion(ResetAdditionalFormatting ? &TCustomRodoVudaEdit::ParaTemplateResetConversion
                                                         : &TCustomRodoVudaEdit::ParaTemplateNoResetConversion);
            result = data->ApplyParaStyle(TemplateNo,
                ResetAdditionalFormatting ? rvscParaStyleTemplateReset : rvscParaStyleTemplateNoReset, Recursive, true);
        } else {
            UseStyleConversion(ResetAdditionalFormatting ? &TCustomRodoVudaEdit::TextTemplateResetConversion
                                                         : &TCustomRodoVudaEdit::TextTemplateNoResetConversion);
            result = data->ApplyStyleConversion_(TemplateNo,
                ResetAdditionalFormatting ? rvscTextStyleTemplateReset : rvscTextStyleTemplateNoReset, Recursive);
        }
        if (!result) data->DropUnchangedStep();  // no empty step for Undo
        return result;
    });
}

bool TCustomRodoVudaEdit::ApplyStyleTemplate(Integer TemplateNo, bool Recursive) {
    return GuardedEdit(false, [&]() -> bool {
        if (!UseStyleTemplates() && TemplateNo >= 0) {
            EditRVData()->Beep();
            return false;
        }
        if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->ApplyStyleTemplate(TemplateNo, Recursive);
        TRVEditRVData* data = EditRVData();
        const TRVStyleTemplate* t = StyleTemplateAt(TemplateNo);
        if (TemplateNo >= 0 && !t) {
            // An unknown number names no template to apply.
            data->Beep();
            return false;
        }
        const bool isNormal = t && t->Name() == kNormalTemplateName;
        // Paragraphs are restyled by a paragraph template, and by any other template (or none) when
        // there is no text selection to restyle: nothing selected, several paragraphs, or whole ones.
        bool asPara = t && t->Kind() == rvstkPara && !isNormal;
        if (!t || t->Kind() != rvstkText)
            asPara = asPara || !data->SelectionExists(true, false) || data->IsMultiParagraphSelection() ||
                     data->IsWholeParagraphSelection();
        if (!BeforeChange(false)) return false;
        data->BeginUndoSequence(rvutStyleTemplate, true);
        bool result = false;
        {  // group mode for the paragraph and the text step
            TRVUndoGroupModeScope groupMode(*data);
            if (asPara) {
                UseStyleConversion(&TCustomRodoVudaEdit::ParaTemplateResetConversion);
                result = data->ApplyParaStyle(TemplateNo, rvscParaStyleTemplateReset, Recursive, true);
            }
            if (!asPara || (TemplateNo < 0 && data->SelectionExists(true, true))) {
                // "Normal" applied to text clears the text's own template.
                if (isNormal) TemplateNo = -1;
                UseStyleConversion(&TCustomRodoVudaEdit::TextTemplateResetConversion);
                result = data->ApplyStyleConversion_(TemplateNo, rvscTextStyleTemplateReset, Recursive);
            }
        }
        if (!result) data->DropUnchangedStep();  // no empty step for Undo
        return result;
    });
}

void TCustomRodoVudaEdit::ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates) {
    // The root editor is the one that owns the shared templates.
    TCustomRodoVudaEdit* editor = RootEditor();
    if (!editor) editor = this;
    if (editor != this) {
        if (editor->Style() == Style())
            EditRVData()->Beep();
        else
            editor->ChangeStyleTemplates(NewStyleTemplates);
        return;
    }
    TRVEditRVData* data = EditRVData();
    // Refused with a beep before anything is announced: no change notification for no change.
    if (!UseStyleTemplates()) {
        data->Beep();
        return;
    }
    if (!BeforeChange(false)) return;
    data->BeginUndoSequence(rvutStyleTemplate, true);
    data->ChangeStyleTemplates(NewStyleTemplates);
    data->EndUndoSequence();
    Change();
    ReformatAll();
}

// ---------------------------------------------------------------- lists

void TCustomRodoVudaEdit::ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
    bool ARecursive) {
    if (!BeforeChange(false)) return;
    OpsEditor()->EditRVData()->ApplyListStyle(AListNo, AListLevel, AStartFrom, AUseStartFrom, ARecursive,
        rvplopChange);
}

void TCustomRodoVudaEdit::RemoveLists(bool ARecursive) {
    if (!BeforeChange(false)) return;
    OpsEditor()->EditRVData()->ApplyListStyle(-1, -1, -1, false, ARecursive, rvplopRemove);
}

void TCustomRodoVudaEdit::ChangeListLevels(Integer LevelDelta) {
    if (!BeforeChange(false)) return;
    OpsEditor()->EditRVData()->ApplyListStyle(-1, LevelDelta, -1, false, false, rvplopLevel);
}

// ---------------------------------------------------------------- undo and redo

void TCustomRodoVudaEdit::Undo() { DoUndo(true); }

void TCustomRodoVudaEdit::Redo() { DoRedo(true); }

void TCustomRodoVudaEdit::DoUndo(bool AllowMessages) { RunUndoOrRedo(false, AllowMessages); }

void TCustomRodoVudaEdit::DoRedo(bool AllowMessages) { RunUndoOrRedo(true, AllowMessages); }

void TCustomRodoVudaEdit::RunUndoOrRedo(bool IsRedo, bool AllowMessages) {
    TRVEditRVData* data = EditRVData();
    if (ReadOnly()) {
        data->Beep();
        return;
    }
    auto action = [IsRedo](TCustomRodoVudaEdit* Ed) { return IsRedo ? Ed->RedoAction() : Ed->UndoAction(); };
    if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
        if (action(inplace) != rvutNone) {
            if (IsRedo)
                inplace->Redo();
            else
                inplace->Undo();
            return;
        }
        if (action(this) == rvutNone) return;
        if (AllowMessages) {
            // The cell editor cannot be destroyed from inside its own call: the message handler
            // closes it and undoes (redoes) here.
            RVPostMessage(this, IsRedo ? kMsgRedoFromInplace : kMsgUndoFromInplace, 0, 0, false);
            return;
        }
        DestroyInplace();
        // Redo goes on without asking again; undo only when there is still something to undo.
        if (IsRedo || action(this) != rvutNone) RunUndoOrRedo(IsRedo, false);
        return;
    }
    if (action(this) == rvutNone) {
        data->Beep();
        return;
    }
    if (!DoChanging()) return;
    try {
        if (IsRedo) {
            data->RedoList->Redo(data);
        } else {
            // Undo (not redo) forgets the soft page breaks first.
            if (TCustomRodoVudaEdit* root = RootEditor()) root->ClearSoftPageBreaks();
            data->UndoList->Undo(data);
        }
        // What is typed after an Undo or Redo is a step of its own, even where it continues
        // the typed text of a step now on top of the list.
        data->UndoList->CloseTyping();
    } catch (...) {
        // Nothing leaves Undo or Redo: the caller (a key, a menu command) cannot mend the
        // document, and the editor must go on working. The records are the engine's own, so a
        // failure other than memory is a programming error: it goes to the failure hook first
        // (which aborts test programs).
        rtl::InputFailureOnly();
        RecoverFromFailedUndo();
        return;
    }
    DoChange(false);
}

// A step that failed part way may have undone some of its records: neither list describes the
// document any more, so both are emptied (an undo that cannot be trusted is not offered), the
// layout is built again from the items so that every later call finds draw items that match
// them, and the refusal is announced by a beep. The change is announced too, since the
// records that ran did change the document.
void TCustomRodoVudaEdit::RecoverFromFailedUndo() {
    TRVEditRVData* data = EditRVData();
    data->UndoList->Clear();
    data->RedoList->Clear();
    try {
        data->Deselect(nullptr, true);
        data->Format_(false, true, false, 0, data->GetFormatCanvas(), nullptr, false, false, false, false, false);
        if (data->ItemCount() > 0)
            data->SetSelectionBounds(0, data->GetOffsBeforeItem(0), 0, data->GetOffsBeforeItem(0));
        data->Invalidate();
    } catch (...) {
        // The layout stays as the failed step left it; the lists are empty all the same.
        rtl::InputFailureOnly();
    }
    data->Beep();
    DoChange(false);
}

// ---------------------------------------------------------------- the guard of editing calls

// The undo list as a guarded call found it: its newest group, how many records that group held
// and, for a group of typed characters, how many characters its newest record held (a typed
// character joins it instead of making a group).
struct TCustomRodoVudaEdit::TEditMark {
    TRVUndoInfos* LastGroup = nullptr;
    Integer LastGroupRecords = 0;
    Integer TypedLength = -1;
};

namespace {

TRVUndoTypingInfo* TypingRecordOf(TRVUndoInfos* Group) {
    if (!Group || Group->Count() == 0) return nullptr;
    return dynamic_cast<TRVUndoTypingInfo*>(Group->Get(Group->Count() - 1));
}

}  // namespace

bool TCustomRodoVudaEdit::RunGuardedEdit(const std::function<void()>& Edit) {
    TRVEditRVData* data = EditRVData();
    if (FEditGuardDepth > 0 || !data) {
        Edit();
        return true;
    }
    TEditMark mark;
    mark.LastGroup = data->UndoList->LastGroup();
    mark.LastGroupRecords = mark.LastGroup ? mark.LastGroup->Count() : 0;
    if (TRVUndoTypingInfo* typing = TypingRecordOf(mark.LastGroup)) mark.TypedLength = typing->Length;
    FGuardStartRedo.clear();
    FGuardClearedRedo.clear();
    for (Integer i = 0; i < data->RedoList->Count(); ++i) FGuardStartRedo.push_back(data->RedoList->Get(i));
    ++FEditGuardDepth;
    try {
        Edit();
    } catch (...) {
        --FEditGuardDepth;
        // Input (a clipboard format that does not read, memory) may fail an edit; anything else
        // is a programming error, which fails test programs here.
        rtl::InputFailureOnly();
        RollBackFailedEdit(mark);
        return false;
    }
    --FEditGuardDepth;
    for (rtl::TObject* g : FGuardClearedRedo) delete g;
    FGuardClearedRedo.clear();
    FGuardStartRedo.clear();
    return true;
}

// The failed call's own steps are the groups after the marked one, and the characters typed
// into the marked group: undoing them, newest first, gives back the document. Their mirror in
// the redo list is dropped and the redo list the call found is put back. Where that cannot be
// done (the call added records to the marked group in group mode, or an undo fails too), the
// editor recovers as from a failed undo: both lists emptied, the layout made again.
void TCustomRodoVudaEdit::RollBackFailedEdit(const TEditMark& Mark) {
    TRVEditRVData* data = EditRVData();
    TRVUndoList* undo = data->UndoList.get();
    TRVUndoList* redo = data->RedoList.get();
    // The marked group may be gone only when the list dropped it at its limit.
    bool markFound = Mark.LastGroup == nullptr;
    for (Integer i = undo->Count() - 1; i >= 0 && !markFound; --i) markFound = undo->Groups(i) == Mark.LastGroup;
    const bool markGrew = markFound && Mark.LastGroup && Mark.LastGroup->Count() != Mark.LastGroupRecords;
    // The redo groups the call found, still in the list or taken out by ClearRedo, leave the
    // list for the time of the rollback; every other redo group is the call's own.
    std::vector<rtl::TObject*> kept = std::move(FGuardClearedRedo);
    FGuardClearedRedo.clear();
    for (Integer i = 0; i < redo->Count(); ++i) {
        rtl::TObject* g = redo->Get(i);
        if (std::find(FGuardStartRedo.begin(), FGuardStartRedo.end(), g) != FGuardStartRedo.end()) {
            kept.push_back(g);
            redo->Put(i, nullptr);
        }
    }
    redo->Clear();
    std::vector<rtl::TObject*> savedRedo;  // in the order the call found them
    for (rtl::TObject* g : FGuardStartRedo)
        if (std::find(kept.begin(), kept.end(), g) != kept.end()) savedRedo.push_back(g);
    FGuardStartRedo.clear();
    bool restored = markFound && !markGrew;
    if (restored) {
        try {
            auto pending = [&] {
                if (undo->LastGroup() != Mark.LastGroup) return true;
                TRVUndoTypingInfo* typing = TypingRecordOf(Mark.LastGroup);
                return typing && Mark.TypedLength >= 0 && typing->Length > Mark.TypedLength;
            };
            // Every step undoes at least one character or one group; in the marked group only the
            // characters the call typed go.
            for (Integer guard = 0; pending(); ++guard) {
                if (guard > 1000000 || undo->Count() == 0) throw ERodoVudaError(u"Undo error");
                if (undo->LastGroup() == Mark.LastGroup)
                    if (TRVUndoTypingInfo* typing = TypingRecordOf(Mark.LastGroup))
                        typing->KeepLength = Mark.TypedLength;
                undo->Undo(data);
            }
        } catch (...) {
            rtl::InputFailureOnly();
            restored = false;
        }
    }
    redo->Clear();
    for (rtl::TObject* g : savedRedo) redo->Add(g);
    if (!restored) {
        RecoverFromFailedUndo();
        return;
    }
    data->Invalidate();
    data->Beep();
}

TRVUndoType TCustomRodoVudaEdit::UndoAction() {
    if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
        const TRVUndoType t = inplace->UndoAction();
        if (t != rvutNone) return t;
    }
    return EditRVData()->UndoList->CurrentUndoType();
}

TRVUndoType TCustomRodoVudaEdit::RedoAction() {
    if (TCustomRodoVudaEdit* inplace = InplaceEdit()) {
        const TRVUndoType t = inplace->RedoAction();
        if (t != rvutNone) return t;
    }
    return EditRVData()->RedoList->CurrentUndoType();
}

String TCustomRodoVudaEdit::UndoName() {
    if (TCustomRodoVudaEdit* inplace = InplaceEdit(); inplace && inplace->UndoAction() != rvutNone)
        return inplace->UndoName();
    return EditRVData()->UndoList->CurrentUndoCaption();
}

String TCustomRodoVudaEdit::RedoName() {
    if (TCustomRodoVudaEdit* inplace = InplaceEdit(); inplace && inplace->RedoAction() != rvutNone)
        return inplace->RedoName();
    return EditRVData()->RedoList->CurrentUndoCaption();
}

void TCustomRodoVudaEdit::ClearUndo() {
    if (TCustomRodoVudaEdit* inplace = InplaceEdit()) inplace->ClearUndo();
    EditRVData()->UndoList->Clear();
    EditRVData()->RedoList->Clear();
}

void TCustomRodoVudaEdit::ClearRedo() {
    TRVUndoList* redo = EditRVData()->RedoList.get();
    if (FEditGuardDepth > 0) {
        // Inside a guarded call the groups it found are kept until it ends (a failed call puts
        // them back); the others go.
        for (Integer i = 0; i < redo->Count(); ++i) {
            rtl::TObject* g = redo->Get(i);
            if (std::find(FGuardStartRedo.begin(), FGuardStartRedo.end(), g) != FGuardStartRedo.end()) {
                FGuardClearedRedo.push_back(g);
                redo->Put(i, nullptr);
            }
        }
    }
    redo->Clear();
}

void TCustomRodoVudaEdit::SetUndoGroupMode(bool GroupUndo) { EditRVData()->SetUndoGroupMode(GroupUndo); }

void TCustomRodoVudaEdit::BeginUndoGroup(TRVUndoType UndoType) { EditRVData()->BeginUndoSequence(UndoType, true); }

void TCustomRodoVudaEdit::BeginUndoCustomGroup(const TRVUnicodeString& AName) {
    EditRVData()->BeginNamedUndoSequence(rvutCustom, AName, true);
}

void TCustomRodoVudaEdit::BeginUndoGroup2(TRVUndoType UndoType) { EditRVData()->BeginUndoGroup2(UndoType, {}); }

void TCustomRodoVudaEdit::EndUndoGroup2(TRVUndoType UndoType) { EditRVData()->EndUndoGroup2(UndoType, {}); }

void TCustomRodoVudaEdit::BeginUndoCustomGroup2(const TRVUnicodeString& AName) {
    EditRVData()->BeginUndoGroup2(rvutCustom, AName);
}

void TCustomRodoVudaEdit::EndUndoCustomGroup2(const TRVUnicodeString& AName) {
    EditRVData()->EndUndoGroup2(rvutCustom, AName);
}

// ---------------------------------------------------------------- page breaks and text flow

void TCustomRodoVudaEdit::InsertPageBreak() {
    // Page breaks exist only in the root document.
    if (InplaceEditor()) {
        EditRVData()->Beep();
        return;
    }
    RunGuardedEdit([&] {
        if (BeforeChange(false)) EditRVData()->InsertPageBreak();
    });
}

void TCustomRodoVudaEdit::RemoveCurrentPageBreak() {
    TRVEditRVData* data = EditRVData();
    if (InplaceEditor()) {
        data->Beep();
        return;
    }
    const Integer cur = data->GetCurItemNo();
    if (cur < 0 || cur >= data->ItemCount()) return;
    if (!BeforeChange(false)) return;
    data->BeginUndoSequence(rvutRemovePageBreak, true);
    data->Do_PageBreak(data->GetFirstParaItem(cur), false);
    Reformat();
    Change();
    RepaintControl(true);
}

void TCustomRodoVudaEdit::ClearTextFlow(bool ALeft, bool ARight) {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) {
        top->ClearTextFlow(ALeft, ARight);
        return;
    }
    if (!BeforeChange(false)) return;
    TRVEditRVData* data = EditRVData();
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    data->GetSelectionBoundsEx(startNo, startOffs, endNo, endOffs, true);
    if (startNo < 0 || endNo < 0 || startNo >= data->ItemCount() || endNo >= data->ItemCount()) return;
    data->BeginUndoSequence(rvutTextFlow, true);
    Integer firstNo = startNo, lastNo = endNo;
    data->ExpandToParaSection(startNo, endNo, firstNo, lastNo);
    // The clearing is a property of the first item of the paragraph section.
    data->Do_ClearTextFlow(firstNo, ALeft, ARight);
    // A line below a floating box must be laid out again; otherwise a repaint shows the change.
    bool floatingAbove = false;
    Integer dNo = -1;
    data->Item2FirstDrawItem(firstNo, dNo);
    if (data->DrawItems && dNo >= 0 && dNo < data->DrawItems->Count()) {
        while (dNo > 0 && !data->DrawItems->Get(dNo)->FromNewLine) --dNo;
        floatingAbove = data->DrawItems->Get(dNo)->FloatingAboveUsed;
    }
    if (floatingAbove)
        Reformat();
    else
        RepaintControl(true);
    Change();
    RepaintControl(true);
}

// ---------------------------------------------------------------- other operations

bool TCustomRodoVudaEdit::SplitAtCaret() {
    if (TCustomRodoVudaEdit* top = OpsEditor(); top != this) return top->SplitAtCaret();
    if (!BeforeChange(false)) return false;
    const bool result = EditRVData()->SplitAtCaret();
    Change();
    RepaintControl(true);
    return result;
}

TRVUnicodeString TCustomRodoVudaEdit::GetCurrentWord() { return OpsEditor()->EditRVData()->GetCurrentWord(); }

void TCustomRodoVudaEdit::SelectCurrentWord() { OpsEditor()->EditRVData()->SelectCurrentWord(); }

void TCustomRodoVudaEdit::SelectCurrentLine() {
    TCustomRodoVudaEdit* top = OpsEditor();
    TRVEditRVData* data = top->EditRVData();
    data->SelectLine(data->GetCurItemNo(), data->GetOffsetInCurItem());
    top->RepaintControl(true);
}

void TCustomRodoVudaEdit::GetCurrentLineCol(Integer& Line, Integer& Column) {
    TRVEditRVData* data = OpsEditor()->EditRVData();
    Line = data->GetLineNo(data->GetCurItemNo(), data->GetOffsetInCurItem());
    Column = data->CaretOffs + 1;
}

bool TCustomRodoVudaEdit::IsCaretAtTheBeginningOfLine() { return EditRVData()->CaretOffs == 0; }

void TCustomRodoVudaEdit::MoveCaret(TRVCaretMovement Direction, bool MakeSelection) {
    TRVEditRVData* data = EditRVData();
    if (!MakeSelection) Deselect();
    const bool shift = MakeSelection;
    switch (Direction) {
    case rvcmUp: data->OnUpPress(shift, false); break;
    case rvcmDown: data->OnDownPress(shift, false); break;
    case rvcmLeft: data->OnLeftPress(shift, false); break;
    case rvcmRight: data->OnRightPress(shift, false); break;
    case rvcmTop: data->OnHomePress(shift, true); break;
    case rvcmBottom: data->OnEndPress(shift, true); break;
    case rvcmHome: data->OnHomePress(shift, false); break;
    case rvcmEnd: data->OnEndPress(shift, false); break;
    case rvcmParaBeginning: data->OnUpPress(shift, true); break;
    case rvcmNextParaBeginning: data->OnDownPress(shift, true); break;
    }
    if (MakeSelection) data->EndShiftMoving();
}

void TCustomRodoVudaEdit::MoveCaretTo(float X, float Y) {
    const fmx::TPointF p = ClientToDocument(fmx::TPointF{X, Y});
    TCustomRVFormattedData* rvData = nullptr;
    Integer itemNo = -1, offs = 0;
    GetItemAt(p.X, p.Y, rvData, itemNo, offs, false);
    if (!rvData || itemNo < 0) return;
    auto* edited = dynamic_cast<TCustomRVFormattedData*>(rvData->Edit());
    if (!edited) return;
    edited->SetSelectionBounds(itemNo, offs, itemNo, offs);
    SetFocus();
}

void TCustomRodoVudaEdit::ScrollToShowCaret() { EditRVData()->ScrollToShowCaret(); }

bool TCustomRodoVudaEdit::SearchTextW(const TRVUnicodeString& s, TRVESearchOptions SrchOptions) {
    return EditRVData()->SearchText(SrchOptions.Contains(rvseoDown), SrchOptions.Contains(rvseoMatchCase),
        SrchOptions.Contains(rvseoWholeWord), SrchOptions.Contains(rvseoFromStart),
        SrchOptions.Contains(rvseoMultiItem), SrchOptions.Contains(rvseoSmartStart),
        SrchOptions.Contains(rvseoFromStored), s, -1);
}

bool TCustomRodoVudaEdit::SearchTextA(const TRVAnsiString& s, TRVESearchOptions SrchOptions) {
    TRVStyle* style = Style();
    return SearchTextW(RVAnsiToUnicode(style ? style->DefCodePage() : 0, s), SrchOptions);
}

bool TCustomRodoVudaEdit::SaveDocXToStream(rtl::TStream* Stream, bool SelectionOnly) {
    // The writer reads the hyperlink list; the editor keeps none outside saving.
    TRVEditRVData* data = EditRVData();
    data->BuildJumpsInfo(false);
    bool result = false;
    try {
        result = TCustomRodoVuda::SaveDocXToStream(Stream, SelectionOnly);
    } catch (...) {
        data->ClearJumpsInfo();
        throw;
    }
    data->ClearJumpsInfo();
    return result;
}

void TCustomRodoVudaEdit::RefreshAll() { RepaintControl(true); }
