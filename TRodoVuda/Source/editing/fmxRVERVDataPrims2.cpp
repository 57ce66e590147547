// More primitive changes of an editor document: the size of an embedded control, published
// properties of an item (or of a part of it) written by name, the root control's background
// picture, the style sheet's templates and styles, and the content of a sub-document. As every
// primitive: the no-op test, then the reversing record appended to the list GetUndoList answers
// (AddInfo may raise: nothing is changed then), then the change.
#include <cmath>
#include <memory>
#include <vector>

#include "document/fmxRVItemControl.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRVUndoRecords.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGrHandler.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/TypInfo.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

[[noreturn]] void RaiseInvalidCast() { throw rtl::Exception(std::string_view("Invalid class typecast")); }

// A new record of UndoInfoClass, which must make a T (or a descendant of T).
template <class T>
std::unique_ptr<T> NewRecord(TRVUndoModifyItemPropsClass UndoInfoClass) {
    std::unique_ptr<TRVUndoModifyItemProps> r(UndoInfoClass ? UndoInfoClass() : new T());
    auto* t = dynamic_cast<T*>(r.get());
    if (!t) RaiseInvalidCast();
    r.release();
    return std::unique_ptr<T>(t);
}

// The control of control item ItemNo.
fmx::TControl* ItemControl(TCustomRVData* RVData, Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= RVData->ItemCount()) RaiseUndoError();
    auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(ItemNo));
    if (!item || !item->Control) RaiseInvalidCast();
    return item->Control;
}

bool SameSize(const fmx::TControl* Control, TRVCoord Width, TRVCoord Height) {
    return std::fabs(Control->Width() - Width) <= kCoordTolerance &&
           std::fabs(Control->Height() - Height) <= kCoordTolerance;
}

// Writes one property of Target between the item's Before/AfterUndoChangeProperty (the latter
// also when the write raises).
template <class F>
void WriteProperty(TCustomRVItemInfo* Item, F&& Write) {
    Item->BeforeUndoChangeProperty();
    try {
        Write();
    } catch (...) {
        Item->AfterUndoChangeProperty();
        throw;
    }
    Item->AfterUndoChangeProperty();
}

// The body of the modifications of one named property of item ItemNo (of its SubObject when
// given): Read gives the old value, and an equal one changes nothing; else a record of
// UndoInfoClass (a TRecord, which Fill completes with the old value) is appended when there is
// an undo list, then Write sets the new value.
template <class TRecord, class TValue, class FRead, class FWrite, class FFill>
TRVUndoModifyItemProps* ModifyNamedProperty(TRVEditRVData* Data, Integer ItemNo, rtl::TObject* SubObject,
    const String& PropertyName, const TValue& Value, TRVUndoModifyItemPropsClass UndoInfoClass, FRead&& Read,
    FWrite&& Write, FFill&& Fill) {
    if (ItemNo < 0 || ItemNo >= Data->ItemCount()) RaiseUndoError();
    TCustomRVItemInfo* item = Data->GetItem(ItemNo);
    rtl::TObject* target = SubObject ? SubObject : item;
    const auto old = Read(target, PropertyName);
    if (old == Value) return nullptr;
    TRecord* ui = nullptr;
    if (TRVUndoList* list = Data->GetUndoList()) {
        auto r = NewRecord<TRecord>(UndoInfoClass);
        r->Action = rvuModifyItem;
        r->ItemNo = ItemNo;
        r->PropertyName = PropertyName;
        r->SubObject = SubObject;
        Fill(*r, old);
        ui = Append(list, std::move(r), Data->GetUndoEditor());
    }
    WriteProperty(item, [&] { Write(target, PropertyName, Value); });
    return ui;
}

}  // namespace

// ---------------------------------------------------------------- the size of an embedded control

void TRVEditRVData::Do_Resize(Integer ItemNo, TRVCoord Width, TRVCoord Height, bool Reformat) {
    fmx::TControl* control = ItemControl(this, ItemNo);
    if (SameSize(control, Width, Height)) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoResizeInfo>();
        r->ItemNo = ItemNo;
        r->Width = control->Width();
        r->Height = control->Height();
        Append(list, std::move(r), GetUndoEditor());
    }
    ResizeControl(ItemNo, Width, Height, Reformat);
}

void TRVEditRVData::ResizeControl(Integer ItemNo, TRVCoord NewWidth, TRVCoord NewHeight, bool Reformat) {
    fmx::TControl* control = ItemControl(this, ItemNo);
    if (SameSize(control, NewWidth, NewHeight)) return;
    const TRVCoord oldWidth = control->Width(), oldHeight = control->Height();
    // Placement after layout leaves a control alone while it is being resized.
    ResizingControl = control;
    try {
        control->SetBounds(control->Left(), control->Top(), NewWidth, NewHeight);
    } catch (...) {
        ResizingControl = nullptr;
        throw;
    }
    ResizingControl = nullptr;
    if (Reformat) ReformatAfterControlResize(ItemNo, oldWidth, oldHeight, NewWidth, NewHeight);
}

void TRVEditRVData::ReformatAfterControlResize(Integer ItemNo, TRVCoord OldWidth, TRVCoord OldHeight,
    TRVCoord NewWidth, TRVCoord NewHeight) {
    (void)OldHeight, (void)NewHeight;
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    // The old minimum width estimated from the size change alone.
    const TRVCoord now = CalculateMinItemWidthPlusEx(ItemNo);
    const TRVCoord before = now - NewWidth + OldWidth;
    const bool full = WidthChangeNeedsFullFormat(before, now, DocumentWidth);
    const Integer drawItemNo = GetItem(ItemNo)->DrawItemNo;
    if (drawItemNo < 0 || drawItemNo >= DrawItems->Count()) {
        // Not laid out yet: the whole document.
        Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
    } else {
        // The item's paragraph (or everything), the caret kept at its item position.
        Reformat(full, false, false, ItemNo, true, true);
    }
    Invalidate();
}

// ---------------------------------------------------------------- named properties of items

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperty(Integer ItemNo, rtl::TObject* SubObject,
    const String& PropertyName, Integer Value, bool AffectSize, bool AffectWidth,
    TRVUndoModifyItemPropsClass UndoInfoClass) {
    return ModifyNamedProperty<TRVUndoModifyItemIntProperty>(this, ItemNo, SubObject, PropertyName, Value,
        UndoInfoClass, [](rtl::TObject* T, const String& Name) { return rtl::GetOrdProp(T, Name); },
        [](rtl::TObject* T, const String& Name, Integer V) { rtl::SetOrdProp(T, Name, V); },
        [&](TRVUndoModifyItemIntProperty& r, Int64 Old) {
            r.Value = static_cast<Integer>(Old);
            r.AffectSize = AffectSize;
            r.AffectWidth = AffectWidth;
        });
}

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemStrProperty(Integer ItemNo, rtl::TObject* SubObject,
    const String& PropertyName, const TRVUnicodeString& Value, TRVUndoModifyItemPropsClass UndoInfoClass) {
    return ModifyNamedProperty<TRVUndoModifyItemStrProperty>(this, ItemNo, SubObject, PropertyName, Value,
        UndoInfoClass, [](rtl::TObject* T, const String& Name) { return rtl::GetStrProp(T, Name); },
        [](rtl::TObject* T, const String& Name, const TRVUnicodeString& V) { rtl::SetStrProp(T, Name, V); },
        [](TRVUndoModifyItemStrProperty& r, const String& Old) { r.Value = Old; });
}

TRVUndoModifyItemProps* TRVEditRVData::Do_ModifyItemIntProperties(Integer ItemNo, rtl::TObject* SubObject,
    const rtl::TStringList* PropList, bool AffectSize, bool AffectWidth, TRVUndoModifyItemPropsClass UndoInfoClass) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) RaiseUndoError();
    if (!PropList) return nullptr;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    rtl::TObject* target = SubObject ? SubObject : item;
    // Every name and value is read before anything is written, so that a bad line or an unknown
    // property changes nothing.
    struct Change {
        String Name;
        Integer Old, New;
    };
    std::vector<Change> changes;
    for (Integer i = PropList->Count() - 1; i >= 0; --i) {
        const String name = PropList->Names(i);
        const Integer value = rtl::StrToInt(PropList->ValueFromIndex(i));
        const Int64 old = rtl::GetOrdProp(target, name);
        if (old != value) changes.push_back({name, static_cast<Integer>(old), value});
    }
    if (changes.empty()) return nullptr;
    TRVUndoModifyItemIntProperties* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = NewRecord<TRVUndoModifyItemIntProperties>(UndoInfoClass);
        r->Action = rvuModifyItem;
        r->ItemNo = ItemNo;
        r->AffectSize = AffectSize;
        r->AffectWidth = AffectWidth;
        r->SubObject = SubObject;
        for (const Change& c : changes) r->PropList.Add(c.Name + u"=" + rtl::IntToStr(c.Old));
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    for (const Change& c : changes) WriteProperty(item, [&] { rtl::SetOrdProp(target, c.Name, c.New); });
    return ui;
}

// ---------------------------------------------------------------- background picture

void TRVEditRVData::Do_SetBackgroundImage(TRVGraphicFM* Graphic) {
    TCustomRodoVuda* control = RVControlOfRootData(GetAbsoluteRootData());
    TRVBackgroundProperties* back = control ? control->BackgroundProperties() : nullptr;
    if (!back) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoBackgroundImage>();
        if (TRVGraphicFM* old = back->GetImage()) r->OldGraphic = RVGetGraphicHandler()->Clone(old);
        Append(list, std::move(r), GetUndoEditor());
    }
    back->AssignImage(Graphic, control->RVData.get(), true, control);
}

// ---------------------------------------------------------------- styles

bool TRVEditRVData::Do_ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates) {
    TRVStyle* style = GetRVStyle();
    if (!style || !NewStyleTemplates) return false;
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    if (!templates || templates == NewStyleTemplates) return false;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoStyleTemplate>();
        r->OldStyleTemplates = std::make_unique<TRVStyleTemplateCollection>(nullptr);
        r->OldStyleTemplates->AssignStyleTemplates(templates, true);
        Append(list, std::move(r), GetUndoEditor());
    }
    templates->AssignStyleTemplates(NewStyleTemplates, true);
    DoStyleTemplatesChange();
    return true;
}

void TRVEditRVData::Do_RememberStyles(TCustomRVData* SubDoc, TRVUndoList* List) {
    if (!List || !SubDoc) return;
    TRVStyle* style = SubDoc->GetRVStyle();
    if (!style) return;
    auto r = std::make_unique<TRVUndoTextParaStyles>();
    r->SubDoc = SubDoc;
    // Collections of the sheet's own style classes, so that every property is copied.
    r->OldTextStyles = std::make_unique<TFontInfos>(style->GetTextStyleClass(), nullptr);
    r->OldTextStyles->Assign(style->TextStyles());
    r->OldParaStyles = std::make_unique<TParaInfos>(style->GetParaStyleClass(), nullptr);
    r->OldParaStyles->Assign(style->ParaStyles());
    Append(List, std::move(r), GetUndoEditor());
}

// ---------------------------------------------------------------- sub-documents

void TRVEditRVData::Do_ChangeSubDoc(TRVMemoryStream* Stream, TCustomRVData* SubDoc) {
    if (!Stream || !SubDoc) return;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoChangeSubDoc>();
        r->SubDoc = SubDoc;
        r->Stream = std::make_unique<TRVMemoryStream>();
        SubDoc->SaveRVFToStream(r->Stream.get(), false, rvclNone, nullptr, nullptr, true);
        Append(list, std::move(r), GetUndoEditor());
    }
    SubDoc->Clear();
    Stream->SetPosition(0);
    TRVColor color = rvclNone;
    TRVStyle* style = SubDoc->GetRVStyle();
    if (!SubDoc->LoadRVFFromStream(Stream, color, nullptr, nullptr, style ? style->StyleTemplates() : nullptr) &&
        style) {
        // The reader refuses a stream with a templates record of its own when templates are
        // handed in (a document that uses style templates saves them): it is read again with its
        // own, rather than leaving the sub-document empty.
        Stream->SetPosition(0);
        color = rvclNone;
        SubDoc->LoadRVFFromStream(Stream, color, nullptr, nullptr, nullptr);
    }
    if (TCustomRodoVuda* control = RVControlOfRootData(SubDoc)) control->Format();
}

void TRVEditRVData::RememberSubDoc(std::unique_ptr<TRVMemoryStream> Stream, TCustomRVData* SubDoc) {
    BeginUndoSequence(rvutSubDoc, true);
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoChangeSubDoc>();
        r->SubDoc = SubDoc;
        r->Stream = std::move(Stream);
        Append(list, std::move(r), GetUndoEditor());
    }
    Change();
}
