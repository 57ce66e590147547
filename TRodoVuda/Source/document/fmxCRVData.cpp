#include "document/fmxCRVData.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"
#include "os/Sound.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"
#include "document/fmxRVCustomRTFReadProps.h"

// ---------------------------------------------------------------- root properties

TRVGraphicCache* TRVDataRootProperties::GetGraphicCache() {
    if (!FGraphicCache) FGraphicCache = std::make_unique<TRVGraphicCache>();
    return FGraphicCache.get();
}

TRVThumbnailCache* TRVDataRootProperties::GetThumbnailCache() {
    if (!FThumbnailCache) FThumbnailCache = std::make_unique<TRVThumbnailCache>();
    return FThumbnailCache.get();
}

void TRVDataRootProperties::ClearThumbnailCache() {
    if (FThumbnailCache) FThumbnailCache->Clear();
}

TRVDataRootProperties::TRVDataRootProperties(rtl::TObject* AOwner) : FOwner(AOwner) {
    if (RVCreateHTMLLoader) {
        OwnHTMLLoader = RVCreateHTMLLoader(this);
        HTMLLoader = OwnHTMLLoader.get();
    }
}
TRVDataRootProperties::~TRVDataRootProperties() = default;

TRVStringList* TRVDataRootProperties::GetDocProperties() {
    if (!FDocProperties) FDocProperties = std::make_unique<TRVStringList>();
    return FDocProperties.get();
}

void TRVDataRootProperties::SetDocProperties(const rtl::TStringList* Value) {
    if (!Value) {
        FDocProperties.reset();
        return;
    }
    GetDocProperties()->Assign(Value);
}

TRVStringList* TRVDataRootProperties::ExtraDocumentsList() {
    if (!ExtraDocuments) {
        FExtraDocuments = std::make_unique<TRVStringList>();
        ExtraDocuments = FExtraDocuments.get();
    }
    return ExtraDocuments;
}

void TRVDataRootProperties::SetExtraDocumentsList(const rtl::TStringList* Value) {
    if (!Value) {
        ExtraDocuments = nullptr;
        FExtraDocuments.reset();
        return;
    }
    ExtraDocumentsList()->Assign(Value);
}

void RVSetNamedDocument(TRVStringList& List, const String& Name, rtl::TObject* Doc) {
    Integer i = List.IndexOf(Name);
    if (i >= 0) {
        if (Doc)
            List.PutObject(i, Doc);
        else
            List.Delete(i);
    } else if (Doc)
        List.AddObject(Name, Doc);
}

namespace {

// The stored kind and the extra-document name of each header and footer kind.
constexpr TRVFullHeaderFooterType HeaderKinds[3] = {rvfhftNormalHeader, rvfhftFirstPageHeader, rvfhftEvenPagesHeader};
constexpr TRVFullHeaderFooterType FooterKinds[3] = {rvfhftNormalFooter, rvfhftFirstPageFooter, rvfhftEvenPagesFooter};
const char16_t* const HeaderNames[3] = {u"header", u"headerf", u"headerr"};
const char16_t* const FooterNames[3] = {u"footer", u"footerf", u"footerr"};

}  // namespace

void TRVDataRootProperties::SetHeader(rtl::TPersistent* RVData, TRVHFType HeaderType) {
    if (HeaderType > rvhftEvenPages) return;
    FHeadersFooters[HeaderKinds[HeaderType]] = RVData;
    if (RVData || ExtraDocuments) RVSetNamedDocument(*ExtraDocumentsList(), HeaderNames[HeaderType], RVData);
}

void TRVDataRootProperties::SetFooter(rtl::TPersistent* RVData, TRVHFType FooterType) {
    if (FooterType > rvhftEvenPages) return;
    FHeadersFooters[FooterKinds[FooterType]] = RVData;
    if (RVData || ExtraDocuments) RVSetNamedDocument(*ExtraDocumentsList(), FooterNames[FooterType], RVData);
}

bool TRVDataRootProperties::HasHeaderOrFooter() const {
    for (rtl::TPersistent* p : FHeadersFooters)
        if (p) return true;
    return false;
}

fmx::TBrush* TRVDataRootProperties::SelectionFill() {
    if (!FSelectionFill) FSelectionFill = std::make_unique<fmx::TBrush>(fmx::bkSolid, 0xFF0078FFu);
    return FSelectionFill.get();
}

void TRVDataRootProperties::SetSelectionFill(const fmx::TBrush* Value) {
    if (!Value) {
        FSelectionFill.reset();
        return;
    }
    FSelectionFill = std::make_unique<fmx::TBrush>(fmx::bkSolid, 0xFF0078FFu);
    FSelectionFill->Assign(*Value);
}

void TRVDataRootProperties::StoreSearchResult(rtl::TObject* ARVData, Integer AStartItemNo, Integer AStartItemOffs,
    Integer AEndItemNo, Integer AEndItemOffs, bool AInverted) {
    FoundRVData = ARVData;
    if (AInverted) {
        std::swap(AStartItemNo, AEndItemNo);
        std::swap(AStartItemOffs, AEndItemOffs);
    }
    FoundStartItemNo = AStartItemNo;
    FoundStartItemOffs = AStartItemOffs;
    FoundEndItemNo = AEndItemNo;
    FoundEndItemOffs = AEndItemOffs;
}

void TRVDataRootProperties::GetNormalizedSearchResult(rtl::TObject*& ARVData, Integer& AStartItemNo,
    Integer& AStartItemOffs, Integer& AEndItemNo, Integer& AEndItemOffs) const {
    ARVData = FoundRVData;
    AStartItemNo = FoundStartItemNo;
    AStartItemOffs = FoundStartItemOffs;
    AEndItemNo = FoundEndItemNo;
    AEndItemOffs = FoundEndItemOffs;
    if (AStartItemNo > AEndItemNo || (AStartItemNo == AEndItemNo && AStartItemOffs > AEndItemOffs)) {
        std::swap(AStartItemNo, AEndItemNo);
        std::swap(AStartItemOffs, AEndItemOffs);
    }
}

// ---------------------------------------------------------------- root events

void TCustomRVDataEvents::RegisterEventHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event,
    std::unique_ptr<TRVEventHandlerList>& Handlers) {
    if (!Handlers) Handlers = std::make_unique<TRVEventHandlerList>();
    Handlers->RegisterHandler(Component, std::move(Event));
}

void TCustomRVDataEvents::UnregisterEventHandler(rtl::TComponent* Component,
    std::unique_ptr<TRVEventHandlerList>& Handlers) {
    if (!Handlers) return;
    Handlers->UnregisterHandler(Component);
    // A list that is running its handlers is freed when the run ends (ExecuteList).
    if (Handlers->Count() == 0 && !Handlers->Executing()) Handlers.reset();
}

TRVDataRootEvents::~TRVDataRootEvents() = default;

namespace {

void ExecuteList(std::unique_ptr<TRVEventHandlerList>& List, rtl::TObject* Sender) {
    RVExecuteHandlerList(List, Sender);
}

}  // namespace

void TRVDataRootEvents::ExecuteAfterHScroll() { ExecuteList(HScrollHandlers, FOwner); }
void TRVDataRootEvents::ExecuteAfterVScroll() { ExecuteList(VScrollHandlers, FOwner); }
void TRVDataRootEvents::ExecuteResize() { ExecuteList(ResizeHandlers, FOwner); }
void TRVDataRootEvents::ExecuteBeforeResize() { ExecuteList(BeforeResizeHandlers, FOwner); }
void TRVDataRootEvents::ExecuteSave() { ExecuteList(SaveHandlers, FOwner); }
void TRVDataRootEvents::ExecuteClear() { ExecuteList(ClearHandlers, FOwner); }

void TRVDataRootEvents::ExecuteStyleTemplatesChange() {
    if (OnStyleTemplatesChange) OnStyleTemplatesChange(FOwner);
    ExecuteList(StyleTemplatesChangeHandlers, FOwner);
}

TRVStyle* TRVDataRootEvents::GetHookStyle(TCustomRVData* RVData) { return RVData ? RVData->GetRVStyle() : nullptr; }

void TRVDataRootEvents::GetSpellingSuggestions(const TRVUnicodeString& AWord, Integer AStyleNo,
    std::vector<TRVUnicodeString>& ASuggestions) {
    ASuggestions.clear();
    if (OnGetSpellingSuggestions)
        OnGetSpellingSuggestions(AWord, AStyleNo, ASuggestions);
    else if (SpellService)
        ASuggestions = SpellService->CheckSpelling(AWord);
}

bool TRVDataRootEvents::IsWordMisspelled(TCustomRVData* ARVData, Integer AItemNo, Integer AOffs,
    const TRVUnicodeString& AWord) {
    (void)AOffs;
    if (OnSpellingCheck) {
        bool misspelled = false;
        Integer styleNo = ARVData && AItemNo >= 0 && AItemNo < ARVData->ItemCount() ? ARVData->GetItemStyle(AItemNo) : -1;
        OnSpellingCheck(AWord, styleNo, misspelled);
        return misspelled;
    }
    if (SpellService) return !SpellService->CheckSpelling(AWord).empty();
    return false;
}

void TRVDataRootEvents::ReadHyperlink(TCustomRVData* RVData, const TRVUnicodeString& Target,
    const TRVUnicodeString& Extras, TRVLoadFormat DocFormat, Integer& StyleNo, TRVTag& ItemTag,
    TRVUnicodeString& ItemName) {
    (void)RVData;
    // A link around a bullet or a picture makes the item itself the link.
    if (StyleNo == rvsBullet)
        StyleNo = rvsHotspot;
    else if (StyleNo == rvsPicture)
        StyleNo = rvsHotPicture;
    if (OnReadHyperlink)
        OnReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
    else
        ItemTag = Target;
}

void TRVDataRootEvents::WriteHyperlink(Integer id, TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat SaveFormat,
    TRVUnicodeString& Target, TRVUnicodeString& Extras) {
    Target.clear();
    Extras.clear();
    TCustomRVItemInfo* item = RVData && ItemNo >= 0 && ItemNo < RVData->ItemCount() ? RVData->GetItem(ItemNo) : nullptr;
    if (item && !item->GetBoolValue(rvbpSavesHintToHTML)) Extras = RVMakeHintAttribute(SaveFormat, item->Hint);
    if (OnWriteHyperlink)
        OnWriteHyperlink(id, RVData, ItemNo, SaveFormat, Target, Extras);
    else if (item)
        Target = RVLinkTargetURL(item->Tag);
}

namespace {

// Names the item in the style sheet for the duration of a handler, also when it raises.
class TStyleItemScope {
public:
    TStyleItemScope(TRVStyle* Style, rtl::TPersistent* RVData, Integer ItemNo) : FStyle(Style) {
        if (FStyle) {
            FStyle->RVData = RVData;
            FStyle->ItemNo = ItemNo;
        }
    }
    ~TStyleItemScope() {
        if (FStyle) {
            FStyle->RVData = nullptr;
            FStyle->ItemNo = -1;
        }
    }
    TStyleItemScope(const TStyleItemScope&) = delete;
    TStyleItemScope& operator=(const TStyleItemScope&) = delete;

private:
    TRVStyle* FStyle;
};

}  // namespace

void TRVDataRootEvents::SaveImage2(TCustomRVData* RVData, Integer ItemNo, TRVGraphicFM* Graphic,
    TRVSaveFormat SaveFormat, const String& Path, const String& ImagePrefix, Integer& ImageSaveNo, String& Location,
    bool& DoDefault) {
    if (!OnSaveImage2) return;
    TStyleItemScope scope(GetHookStyle(RVData), RVData, ItemNo);
    OnSaveImage2(RVData, ItemNo, Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo, Location, DoDefault);
}

TRVAnsiString TRVDataRootEvents::GetExtraRTFCode(TRVRTFSaveArea Area, rtl::TObject* Obj, Integer Index1,
    Integer Index2, bool InStyleSheet) {
    if (!OnSaveRTFExtra) return {};
    TRVUnicodeString text;
    OnSaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet, text);
    TRVStyle* style = GetHookStyle(nullptr);
    return RVUnicodeToAnsi(style ? style->DefCodePage() : 0, text);
}

TRVAnsiString TRVDataRootEvents::GetExtraDocXCode(TRVDocXSaveArea Area, rtl::TObject* Obj, Integer Index1,
    Integer Index2) {
    if (!OnSaveDocXExtra) return {};
    TRVUnicodeString text;
    OnSaveDocXExtra(Area, Obj, Index1, Index2, text);
    return rtl::UTF8Encode(text);
}

TRVGraphicFM* TRVDataRootEvents::ImportPicture(const TRVUnicodeString& Location, Integer Width, Integer Height,
    bool& Invalid) {
    Invalid = false;
    if (!OnImportPicture) return nullptr;
    bool* flag = CurPictureInvalidFlag();
    if (flag) *flag = false;
    TRVGraphicFM* graphic = nullptr;
    OnImportPicture(Location, Width, Height, graphic);
    if (flag) {
        Invalid = *flag;
        *flag = false;
    }
    return graphic;
}

// ---------------------------------------------------------------- construction

TCustomRVData::TCustomRVData() : FItems(new TRVItemList()) {}

TCustomRVData::~TCustomRVData() {
    // Descendants clear while they still exist; this frees what is left without asking the
    // (already destroyed) descendant anything.
    ClearItems();
    if (FOwnsItems) delete FItems;
}

// ---------------------------------------------------------------- questions asked of the root

TRVDataRootProperties* TCustomRVData::GetRootProperties() {
    TCustomRVData* root = GetAbsoluteRootData();
    return root && root != this ? root->GetRootProperties() : nullptr;
}

TRVDataRootEvents* TCustomRVData::GetRootEvents() {
    TCustomRVData* root = GetAbsoluteRootData();
    return root && root != this ? root->GetRootEvents() : nullptr;
}

TRVDataRootEvents* RVAbsoluteRootEvents(TCustomRVData* RVData) {
    TCustomRVData* root = RVData ? RVData->GetAbsoluteRootData() : nullptr;
    return root ? root->GetRootEvents() : nullptr;
}

TRVDataRootProperties* RVAbsoluteRootProperties(TCustomRVData* RVData) {
    TCustomRVData* root = RVData ? RVData->GetAbsoluteRootData() : nullptr;
    return root ? root->GetRootProperties() : nullptr;
}

bool TCustomRVData::GetStyleDocumentColors(bool& UseThemes, TRVColor& TextColor, bool& DarkMode) {
    TRVDataRootProperties* root = GetRootProperties();
    if (!root) return false;
    UseThemes = root->UseThemes;
    TextColor = root->TextColor;
    DarkMode = root->DarkMode;
    return true;
}

bool TCustomRVData::GetWordWrap() {
    TCustomRVData* root = GetAbsoluteRootData();
    return root && root != this ? root->GetWordWrap() : true;
}

TRVOptions TCustomRVData::GetOptions() {
    TCustomRVData* root = GetRootData();
    return root && root != this ? root->GetOptions() : TRVOptions();
}

void TCustomRVData::SetOptions(TRVOptions Value) {
    TCustomRVData* root = GetRootData();
    if (root && root != this) root->SetOptions(Value);
}

Integer TCustomRVData::GetMaxLength() {
    TCustomRVData* root = GetAbsoluteRootData();
    return root && root != this ? root->GetMaxLength() : 0;
}

TRVCustomRTFReaderProperties* TCustomRVData::GetRTFProperties() {
    TCustomRVData* root = GetRootData();
    return root && root != this ? root->GetRTFProperties() : nullptr;
}

TRVStyle* TCustomRVData::GetRVStyle() {
    TCustomRVData* parent = GetParentData();
    return parent && parent != this ? parent->GetRVStyle() : nullptr;
}

rtl::TObject* TCustomRVData::GetParentControl() {
    TCustomRVData* root = GetRootData();
    return root && root != this ? root->GetParentControl() : nullptr;
}

void TCustomRVData::GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) {
    ParentItemNo = -1;
    Location.reset();
}

TRVUnicodeString TCustomRVData::GetNoteText() {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent && parent != this ? parent->GetNoteText() : TRVUnicodeString();
}

TRVBiDiMode TCustomRVData::GetBiDiMode() {
    TCustomRVData* root = GetRootData();
    return root && root != this ? root->GetBiDiMode() : rvbdUnspecified;
}

void TCustomRVData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
    TCustomRVData* RVData) {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) root->ItemAction(Action, Item, Text, RVData);
}

void TCustomRVData::AfterAddStyle(TCustomRVInfo* StyleInfo) {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) root->AfterAddStyle(StyleInfo);
}

TRVUnicodeString TCustomRVData::GetItemHint(TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& UpperRVDataHint) {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent && parent != this ? parent->GetItemHint(RVData, ItemNo, UpperRVDataHint) : TRVUnicodeString();
}

// ControlAction: fmxCRVDataControls.cpp.

void TCustomRVData::DoStyleTemplatesChange() {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) root->DoStyleTemplatesChange();
}

void TCustomRVData::ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, Integer NewStyleNo) {
    if (IsTextItem(Item))
        Item->StyleNo = NewStyleNo;
    else
        Item->SetAssociatedTextStyleNo(NewStyleNo);
}

void TCustomRVData::ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
}

void TCustomRVData::ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
}

// ---------------------------------------------------------------- destroying and clearing

void TCustomRVData::DestroyItem(TCustomRVItemInfo* Item, bool Clearing) {
    DoOnDeleteSpecialItem(Item, Clearing);
    FreeCheckpoint(Item->Checkpoint, true, true);
    // A picture that keeps a thumbnail leaves the root's thumbnail cache, which would otherwise
    // ask a freed item to drop its thumbnail.
    if (!IsTextItem(Item))
        if (auto* owner = dynamic_cast<IRVThumbnailOwner*>(Item))
            if (TRVDataRootProperties* props = GetRootProperties())
                if (TRVThumbnailCache* cache = props->ExistingThumbnailCache()) cache->RemoveThumbnail(owner);
    delete Item;
}

void TCustomRVData::FreeItem(Integer ItemNo, bool Clearing) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!item) return;
    TRVUnicodeString text = item->ItemText;
    ItemAction(rviaDestroying, item, text, this);
    ControlAction(this, rvcaDestroy, ItemNo, item);
    DestroyItem(item, Clearing);
}

void TCustomRVData::Clear() {
    bool wasClearing = State.Contains(rvstClearing);
    State.Include(rvstClearing);
    ClearItems();
    if (GetFlags().Contains(rvflRoot))
        if (TRVDataRootProperties* props = GetRootProperties()) props->ClearDocProperties();
    if (rtl::TCollection* objects = GetDocObjects()) objects->Clear();
    if (!wasClearing) State.Exclude(rvstClearing);
}

void TCustomRVData::ClearItems() {
    State.Exclude(rvstFirstParaAborted);
    State.Exclude(rvstLastParaAborted);
    FFirstParaListNo = -1;
    FFirstParaLevel = -1;
    if (FOwnsItems && !SharesItems() && FItems) {
        // Every item is freed even when the notification or the destruction of one fails, so
        // that none is left behind in the special lists or in memory.
        std::exception_ptr ignored;
        for (Integer i = 0; i < FItems->Count(); ++i)
            if (TCustomRVItemInfo* item = GetItem(i)) FreeItemObjectThroughFailures(item, i, true, ignored);
        FItems->Clear();
    }
    FreeCheckpoint(NotAddedCP, false, true);
    FirstCP = nullptr;
    LastCP = nullptr;
}

namespace {

// A batch removal on the sequence and marker lists of a document tree, open for the lifetime of
// the object: the items released meanwhile (also those of their sub-documents that sit in the
// same lists) leave the lists in one pass each, which renumbers once, instead of shifting the
// list and renumbering for every item. Closing destroys a list that became empty, as a single
// removal does. The lists are closed (compact and consistent) also when the object goes out of
// scope through an exception.
class TSpecialListsRemoval {
public:
    explicit TSpecialListsRemoval(TCustomRVData* Doc)
        : FDoc(Doc), FSeq(Doc->GetSeqList(false)), FMarkers(Doc->GetMarkers(false)) {
        if (FSeq) FSeq->BeginRemoval();
        if (FMarkers) FMarkers->BeginRemoval();
    }
    TSpecialListsRemoval(const TSpecialListsRemoval&) = delete;
    TSpecialListsRemoval& operator=(const TSpecialListsRemoval&) = delete;
    ~TSpecialListsRemoval() {
        try {
            Close();
        } catch (...) {
            rtl::UnexpectedError();
        }
    }
    // Closes both batches; the first failure of a renumbering propagates after both are closed.
    void Close() {
        std::exception_ptr failure;
        if (TRVSeqList* seq = std::exchange(FSeq, nullptr)) {
            try {
                seq->EndRemoval(FDoc->GetRVStyle());
            } catch (...) {
                failure = std::current_exception();
            }
            if (!seq->Removing() && seq->Count() == 0 && FDoc->GetSeqList(false) == seq) FDoc->DestroySeqList();
        }
        if (TRVMarkerList* markers = std::exchange(FMarkers, nullptr)) {
            try {
                markers->EndRemoval(FDoc->GetRVStyle());
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
            if (!markers->Removing() && markers->Count() == 0 && FDoc->GetMarkers(false) == markers)
                FDoc->DestroyMarkers();
        }
        if (failure) std::rethrow_exception(failure);
    }

private:
    TCustomRVData* FDoc;
    TRVSeqList* FSeq;
    TRVMarkerList* FMarkers;
};

}  // namespace

void TCustomRVData::DeleteItems(Integer FirstItemNo, Integer Count) {
    if (SharesItems() || FirstItemNo < 0 || FirstItemNo >= ItemCount() || Count <= 0) return;
    Count = std::min(Count, ItemCount() - FirstItemNo);
    TSpecialListsRemoval batch(this);
    // Every item of the range is released and leaves the document even when the notification
    // or the release of one fails; the first failure propagates once the document and its lists
    // are consistent again.
    std::exception_ptr failure;
    for (Integer i = FirstItemNo; i < FirstItemNo + Count; ++i)
        if (TCustomRVItemInfo* item = GetItem(i)) FreeItemObjectThroughFailures(item, i, false, failure);
    void** p = FItems->List();
    std::move(p + FirstItemNo + Count, p + ItemCount(), p + FirstItemNo);
    FItems->SetCount(ItemCount() - Count);
    try {
        batch.Close();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
}

void TCustomRVData::DeleteSection(const TRVUnicodeString& CpName) {
    if (SharesItems()) return;
    TRVCPInfo* cp = FirstCP;
    while (cp && cp->Name != CpName) cp = cp->Next;
    if (!cp) return;
    Integer first = GetItemNo(cp->ItemInfo);
    if (first < 0) return;
    Integer last = ItemCount() - 1;
    for (TRVCPInfo* n = cp->Next; n; n = n->Next)
        if (!n->Name.empty()) {
            last = GetItemNo(n->ItemInfo) - 1;
            break;
        }
    DeleteItems(first, last - first + 1);
}

// ---------------------------------------------------------------- item store

TRVAnsiString TCustomRVData::GetItemTextA(Integer ItemNo) { return GetItemTextExA(ItemNo, GetItemCodePage(ItemNo)); }

TRVAnsiString TCustomRVData::GetItemTextExA(Integer ItemNo, TRVCodePage CodePage) {
    const TRVUnicodeString& text = GetItemTextW(ItemNo);
    if (IsTextItem(GetItem(ItemNo)) && IsSymbolCharset(ItemNo)) {
        TRVAnsiString bytes;
        for (Char c : text) {
            if (c >= 0xF000 && c <= 0xF0FF)
                bytes.push_back(static_cast<char>(c & 0xFF));
            else
                bytes += RVUnicodeToAnsi(0, TRVUnicodeString(1, c));
        }
        if (CodePage != 0) bytes = RVUnicodeToAnsi(CodePage, RVAnsiToUnicode(0, bytes));
        return bytes;
    }
    return RVUnicodeToAnsi(CodePage, text);
}

void TCustomRVData::SetItemTextA(Integer ItemNo, const TRVAnsiString& s) {
    SetItemTextW(ItemNo, RVAnsiToUnicode(GetItemCodePage(ItemNo), s));
}

Integer TCustomRVData::GetItemLength(Integer ItemNo) {
    if (!IsTextItem(GetItem(ItemNo)) || IsWideEmptyTextItem(ItemNo)) return 1;
    return static_cast<Integer>(GetItemTextW(ItemNo).size());
}

Integer TCustomRVData::GetItemTextLength(Integer ItemNo) const {
    if (!IsTextItem(GetItem(ItemNo))) return 1;
    return static_cast<Integer>(GetItemTextW(ItemNo).size());
}

Integer TCustomRVData::GetOffsBeforeItem(Integer ItemNo) { return GetItemStyle(ItemNo) >= 0 ? 1 : 0; }

Integer TCustomRVData::GetOffsAfterItem(Integer ItemNo) {
    if (GetItemStyle(ItemNo) < 0) return 1;
    if (IsWideEmptyTextItem(ItemNo)) return 2;
    return static_cast<Integer>(GetItemTextW(ItemNo).size()) + 1;
}

void TCustomRVData::AdjustInItemsRange(Integer& ItemNo) const {
    if (ItemNo >= ItemCount()) ItemNo = ItemCount() - 1;
    if (ItemNo < 0) ItemNo = 0;
}

bool TCustomRVData::IsEmpty() {
    return ItemCount() == 0 || (ItemCount() == 1 && GetItemStyle(0) >= 0 && GetItemTextW(0).empty());
}

TRVUnicodeString TCustomRVData::ReplaceTabs(const TRVUnicodeString& s) {
    TRVStyle* style = GetRVStyle();
    return RVReplaceTabsWithSpaces(s, style ? style->SpacesInTab() : 8);
}

void TCustomRVData::ReplaceZeroBytes(TRVAnsiString& s) { std::replace(s.begin(), s.end(), '\0', '?'); }

void TCustomRVData::SetParagraphStyleToAll(Integer ParaNo) {
    for (Integer i = 0; i < ItemCount(); ++i)
        if (GetItemStyle(i) != rvsBreak) GetItem(i)->ParaNo = ParaNo;
}

void TCustomRVData::Beep() {
    TRVStyle* style = GetRVStyle();
    if (style && style->UseSound()) os::MessageBeep();
}

// ---------------------------------------------------------------- adding items

void TCustomRVData::SetItemParaForAdding(TCustomRVItemInfo* Item) {
    Integer n = ItemCount();
    if (Item->ParaNo == -1 && n > 0 && !GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) {
        Item->SetSameAsPrev(true);
        Item->ParaNo = GetItem(n - 1)->ParaNo;
        return;
    }
    if (n > 0 && GetItem(n - 1)->StyleNo == rvsListMarker) AddNLW(TRVUnicodeString(), 0, -1, TRVTag(), true);
    Item->SetSameAsPrev(false);
    bool br = (Item->BR() || !FAllowNewPara) && !Item->GetBoolValue(rvbpFullWidth) && ItemCount() > 0;
    Item->SetBR(br);
    if (Item->ParaNo == -1) Item->ParaNo = 0;
}

void TCustomRVData::DoAddItem(const TRVUnicodeString& Text, TCustomRVItemInfo* Item) {
    SetItemParaForAdding(Item);
    AddItemAsIs(Text, Item);
}

void TCustomRVData::AddItemAsIs(const TRVUnicodeString& Text, TCustomRVItemInfo* Item) {
    if (Item->Checkpoint) {
        TRVCPInfo* own = Item->Checkpoint;
        Item->Checkpoint = nullptr;
        if (!NotAddedCP) {
            AddCheckpoint(own->Name, own->RaiseEvent, own->Tag);
            // A bookmark stays a bookmark: the persistent flag travels with the checkpoint.
            NotAddedCP->Persistent = own->Persistent;
        }
        delete own;
    }
    if (NotAddedCP) SetCP(Item, LastCP, NotAddedCP);
    TRVUnicodeString text = Text;
    Item->Inserting(this, text, !State.Contains(rvstClearing));
    FItems->AddObject(text, Item);
    Item->Inserted(this, ItemCount() - 1);
}

void TCustomRVData::AddItem(const TRVUnicodeString& Text, TCustomRVItemInfo* Item) {
    DoAddItem(Text, Item);
    AddSeqInList(ItemCount() - 1);
    AddPrintFieldInList(ItemCount() - 1);
}

void TCustomRVData::AddNLW(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag, bool ProcessTabs) {
    TCustomRVItemInfo* item = RVGetItemFactory()->TextItemClass->Create(this);
    item->StyleNo = StyleNo < 0 ? rvsDefStyle : StyleNo;
    item->ParaNo = ParaNo;
    item->Tag = Tag;
    AddItem(ProcessTabs && StyleNo >= 0 ? ReplaceTabs(s) : s, item);
}

void TCustomRVData::AddTab(Integer TextStyleNo, Integer ParaNo) {
    TRVItemClass cls = RVGetItemFactory()->TabItemClass;
    if (!cls) return;
    TCustomRVItemInfo* item = cls->Create(this);
    item->StyleNo = rvsTab;
    item->SetAssociatedTextStyleNo(TextStyleNo);
    item->ParaNo = ParaNo;
    item->SetSameAsPrev(ParaNo == -1);
    DoAddItem(TRVUnicodeString(), item);
}

void TCustomRVData::AddBreak(TRVStyleLength Width, TRVBreakStyle Style, TRVColor Color, const TRVTag& Tag) {
    TRVItemClass cls = RVGetItemFactory()->BreakItemClass;
    if (!cls) return;
    if (Width == 0) {
        TRVStyle* style = GetRVStyle();
        Width = style ? style->StandardPixelsToUnits(1) : 1;
    }
    TCustomRVItemInfo* item = cls->Create(this);
    item->StyleNo = rvsBreak;
    item->SetExtraIntPropertyEx(rvepBreakColor, static_cast<Integer>(Color));
    item->SetExtraIntPropertyEx(rvepBreakStyle, Style);
    item->SetExtraIntPropertyEx(rvepBreakLineWidth, Width);
    item->SetSameAsPrev(false);
    item->ParaNo = 0;
    item->Tag = Tag;
    DoAddItem(TRVUnicodeString(), item);
}

void TCustomRVData::AddNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag) {
    TRVCodePage cp = 0;
    if (GetRVStyle()) {
        if (StyleNo < 0) StyleNo = rvsDefStyle;
        cp = GetStyleCodePage(GetActualStyleEx(StyleNo, ParaNo));
    }
    AddNLW(RVAnsiToUnicode(cp, s), StyleNo, ParaNo, Tag, true);
}

void TCustomRVData::AddFmt(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args, Integer StyleNo,
    Integer ParaNo) {
    AddNL(rtl::Format(FormatStr, Args), StyleNo, ParaNo, TRVTag());
}

void TCustomRVData::Inserting(TCustomRVData* RVData, bool Safe) {
    for (Integer i = 0; i < ItemCount(); ++i) {
        TRVUnicodeString text = GetItemTextW(i);
        GetItem(i)->Inserting(RVData, text, Safe);
        SetItemTextW(i, text);
    }
}

void TCustomRVData::Inserted(TCustomRVData* RVData) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->Inserted(RVData, i);
}

// ---------------------------------------------------------------- item properties

void TCustomRVData::CheckItemClass(Integer ItemNo, TRVItemClass RequiredClass) const {
    if (GetItem(ItemNo)->ItemClass() != RequiredClass) throw ERodoVudaError(rvmsg::ItemClassError);
}

void TCustomRVData::CheckItemNo(Integer ItemNo) const {
    if (ItemNo < 0 || ItemNo >= ItemCount()) throw ERodoVudaError(rvmsg::ItemIndexError);
}

void TCustomRVData::SetItemTag(Integer ItemNo, const TRVTag& ATag) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->Tag != ATag) item->Tag = ATag;
}

void TCustomRVData::SetGrouped(Integer ItemNo, bool Grouped) {
    if (Grouped)
        GetItem(ItemNo)->ItemOptions.Include(rvioGroupWithNext);
    else
        GetItem(ItemNo)->ItemOptions.Exclude(rvioGroupWithNext);
}

void TCustomRVData::GetTextInfo(Integer ItemNo, TRVUnicodeString& AText, TRVTag& ATag) {
    if (GetItemStyle(ItemNo) < 0) throw ERodoVudaError(rvmsg::ItemClassError);
    AText = GetItemTextW(ItemNo);
    ATag = GetItem(ItemNo)->Tag;
}

bool TCustomRVData::GetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer& Value) {
    return GetItem(ItemNo)->GetExtraIntProperty(Prop, Value);
}

bool TCustomRVData::GetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer& Value) {
    return GetItem(ItemNo)->GetExtraIntPropertyEx(Prop, Value);
}

bool TCustomRVData::SetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value) {
    return SetItemExtraIntPropertyEx(ItemNo, static_cast<Integer>(Prop), Value);
}

bool TCustomRVData::SetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer Value) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    bool result = item->SetExtraIntPropertyEx(Prop, Value);
    if (Prop == rvepImageWidth || Prop == rvepImageHeight || (Prop == rvepAnimationInterval && result))
        item->UpdateAnimator(this);
    // Sequence fields renumber after a start or reset change and redraw their number after a
    // type change.
    if (result)
        if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item)) {
            if (Prop == rvepSeqStartFrom || Prop == rvepSeqReset)
                RecalcSeqItem(seq);
            else if (Prop == rvepSeqNumberType)
                seq->CalcDisplayString(GetSeqList(false));
        }
    return result;
}

bool TCustomRVData::GetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    Value.clear();
    return GetItem(ItemNo)->GetExtraStrProperty(Prop, Value);
}

bool TCustomRVData::GetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, TRVUnicodeString& Value) {
    Value.clear();
    return GetItem(ItemNo)->GetExtraStrPropertyEx(Prop, Value);
}

bool TCustomRVData::SetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    return SetItemExtraStrPropertyEx(ItemNo, static_cast<Integer>(Prop), Value);
}

bool TCustomRVData::SetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    const bool result = item->SetExtraStrPropertyEx(Prop, Value);
    // A renamed sequence field renumbers; a new format string redraws the number.
    if (result)
        if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item)) {
            if (Prop == rvespSeqName)
                RecalcSeqItem(seq);
            else if (Prop == rvespSeqFormatString)
                seq->CalcDisplayString(GetSeqList(false));
        }
    return result;
}

bool TCustomRVData::PageBreaksBeforeItems(Integer Index) {
    CheckItemNo(Index);
    return GetItem(Index)->PageBreakBefore();
}

void TCustomRVData::SetPageBreaksBeforeItems(Integer Index, bool Value) {
    CheckItemNo(Index);
    if (Index > 0 && GetItemStyle(Index - 1) == rvsListMarker)
        GetItem(Index - 1)->SetPageBreakBefore(Value);
    else
        GetItem(Index)->SetPageBreakBefore(Value);
}

bool TCustomRVData::ClearLeft(Integer Index) {
    CheckItemNo(Index);
    return GetItem(Index)->ClearLeft();
}

void TCustomRVData::SetClearLeft(Integer Index, bool Value) {
    CheckItemNo(Index);
    GetItem(Index)->SetClearLeft(Value);
}

bool TCustomRVData::ClearRight(Integer Index) {
    CheckItemNo(Index);
    return GetItem(Index)->ClearRight();
}

void TCustomRVData::SetClearRight(Integer Index, bool Value) {
    CheckItemNo(Index);
    GetItem(Index)->SetClearRight(Value);
}

TParaInfo* TCustomRVData::GetItemParaStyle(Integer ItemNo) {
    TRVStyle* style = GetRVStyle();
    Integer p = GetItem(ItemNo)->ParaNo;
    if (!style || p < 0 || p >= style->ParaStyles()->Count()) return nullptr;
    return style->ParaStyles()->GetItem(p);
}

TFontInfo* TCustomRVData::TextStyleOf(Integer StyleNo) {
    TRVStyle* style = GetRVStyle();
    if (!style || StyleNo < 0 || StyleNo >= style->TextStyles()->Count()) return nullptr;
    return style->TextStyles()->GetItem(StyleNo);
}

TFontInfo* TCustomRVData::GetItemTextStyle(Integer ItemNo) { return TextStyleOf(GetActualTextStyle(GetItem(ItemNo))); }

Integer TCustomRVData::FindControlItemNo(const rtl::TObject* actrl) const {
    for (Integer i = 0; i < ItemCount(); ++i)
        if (GetItem(i)->OwnsControl(actrl)) return i;
    return -1;
}

// ---------------------------------------------------------------- style resolution

namespace {
// GetActualStyleEx, inlined into the item style resolution that formatting asks for about once
// per item and line.
inline Integer CRVDataActualStyleEx(TCustomRVData& Data, Integer StyleNo, Integer ParaNo) {
    Integer n = StyleNo;
    if (n == rvsDefStyle) {
        n = 0;
        TRVStyle* style = Data.GetRVStyle();
        if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) {
            Integer d = style->ParaStyles()->GetItem(ParaNo)->DefStyleNo();
            if (d >= 0) n = d;
        }
    }
    if (n < 0) return n;
    return Data.GetStyleFromStyleTemplate(n, ParaNo);
}
}  // namespace

Integer TCustomRVData::GetActualStyleEx(Integer StyleNo, Integer ParaNo) {
    return CRVDataActualStyleEx(*this, StyleNo, ParaNo);
}

Integer TCustomRVData::ResolveItemStyle(TCustomRVItemInfo* Item, bool TextStyle) {
    bool text = IsTextItem(Item);
    if (!text && !TextStyle) return Item->StyleNo;
    Integer stored = text ? Item->StyleNo : Item->AssociatedTextStyleNo();
    Integer r = CRVDataActualStyleEx(*this, stored, Item->ParaNo);
    if (r >= 0 && r != stored && stored != rvsDefStyle) ModifyStyleNoByTemplate(Item, r);
    return r;
}

Integer TCustomRVData::GetActualStyle(TCustomRVItemInfo* Item) { return ResolveItemStyle(Item, false); }

Integer TCustomRVData::GetActualTextStyle(TCustomRVItemInfo* Item) { return ResolveItemStyle(Item, true); }

Integer TCustomRVData::GetStyleFromStyleTemplate(Integer StyleNo, Integer ParaNo) {
    TRVDataRootProperties* props = GetRootProperties();
    if (!props || !props->UseStyleTemplates) return StyleNo;
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root->State.Contains(rvstNoStyleTemplateAdjustment)) return StyleNo;
    TRVStyle* style = GetRVStyle();
    if (ParaNo < 0 || !style) return StyleNo;
    // A number outside the sheet (damaged input) is left as it is.
    if (StyleNo < 0 || StyleNo >= style->TextStyles()->Count() || ParaNo >= style->ParaStyles()->Count()) return StyleNo;
    TFontInfo* t = style->TextStyles()->GetItem(StyleNo);
    TParaInfo* p = style->ParaStyles()->GetItem(ParaNo);
    if (t->ParaStyleTemplateId() == p->StyleTemplateId() &&
        !(t->StyleTemplateId() >= 1 && t->StyleTemplateId() == t->ParaStyleTemplateId()))
        return StyleNo;
    // A copy of T learns which of its properties are its own (those that differ from what its
    // current templates give), is moved to the paragraph's template, and gets the templates'
    // properties again; its own properties survive the move.
    const TRVStyleTemplateCollection* templates = style->StyleTemplates();
    auto templateById = [templates](TRVStyleTemplateId Id) -> const TRVStyleTemplate* {
        return templates && Id >= 0 ? templates->FindItemById(Id) : nullptr;
    };
    TFontInfo tmp;
    tmp.Assign(t);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(templateById(tmp.StyleTemplateId()), &tmp,
        templateById(tmp.ParaStyleTemplateId()));
    tmp.SetParaStyleTemplateId(p->StyleTemplateId());
    if (tmp.ParaStyleTemplateId() == tmp.StyleTemplateId()) tmp.SetStyleTemplateId(-1);
    TRVStyleTemplate::ApplyToTextStyle(templateById(tmp.StyleTemplateId()), &tmp,
        templateById(tmp.ParaStyleTemplateId()));
    return GetOrAddTextStyle(&tmp);
}

Integer TCustomRVData::GetOrAddTextStyle(const TFontInfo* TextStyle) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    Integer before = style->TextStyles()->Count();
    Integer index = style->FindTextStyle(TextStyle);
    if (style->TextStyles()->Count() > before) AfterAddStyle(style->TextStyles()->GetItem(index));
    return index;
}

Integer TCustomRVData::GetOrAddParaStyle(const TParaInfo* ParaStyle) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    Integer before = style->ParaStyles()->Count();
    Integer index = style->FindParaStyle(ParaStyle);
    if (style->ParaStyles()->Count() > before) AfterAddStyle(style->ParaStyles()->GetItem(index));
    return index;
}

Integer TCustomRVData::GetFirstTextStyleNo(bool OnlyWithEmptyTags) {
    for (Integer i = 0; i < ItemCount(); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (IsTextItem(item) && (!OnlyWithEmptyTags || item->Tag.empty())) return GetActualStyle(item);
    }
    return 0;
}

// ---------------------------------------------------------------- code pages

TRVCodePage TCustomRVData::GetStyleCodePage(Integer StyleNo) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    TFontInfo* t = TextStyleOf(StyleNo);
    if (!t || t->Charset() == 1) return style->DefCodePage();
    return RVCharsetToCodePage(t->Charset());
}

TRVCodePage TCustomRVData::GetCodePageByCharset(TRVFontCharset Charset) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    return Charset == 1 ? style->DefCodePage() : RVCharsetToCodePage(Charset);
}

TRVCodePage TCustomRVData::GetItemCodePage2(TCustomRVItemInfo* Item) { return GetStyleCodePage(GetActualStyle(Item)); }

bool TCustomRVData::IsSymbolCharset(Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!IsTextItem(item)) return false;
    TFontInfo* t = TextStyleOf(GetActualStyle(item));
    return t && t->IsSymbolCharset();
}

TRVCodePage TCustomRVData::GetDefaultCodePage() {
    TRVStyle* style = GetRVStyle();
    return style ? style->DefCodePage() : 0;
}

// ---------------------------------------------------------------- other item queries

bool TCustomRVData::IsWideEmptyTextItem(Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!IsTextItem(item) || !item->ItemText.empty()) return false;
    TFontInfo* t = TextStyleOf(GetActualStyle(item));
    return t && t->EmptyWidth() > 0;
}

bool TCustomRVData::IsHiddenItem(Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (IsTextItem(item)) {
        TFontInfo* t = TextStyleOf(GetActualStyle(item));
        return t && t->Options().Contains(rvteoHidden);
    }
    Integer hidden = 0;
    if (item->GetExtraIntProperty(rvepHidden, hidden) && hidden != 0) return true;
    if (item->StyleNo != rvsListMarker) return false;
    for (Integer i = ItemNo + 1; i < ItemCount() && GetItem(i)->SameAsPrev(); ++i)
        if (!IsHiddenItem(i)) return false;
    return true;
}

bool TCustomRVData::IsDelimiterW(Char ch) {
    if (ch == u'\t') return true;
    TRVDataRootProperties* props = GetRootProperties();
    return props && props->Delimiters.find(ch) != TRVUnicodeString::npos;
}

bool TCustomRVData::IsDelimiterAt(const TRVUnicodeString& s, Integer Index) {
    if (Index < 1 || Index > static_cast<Integer>(s.size())) return false;
    return IsDelimiterW(s[Index - 1]);
}

Integer TCustomRVData::GetNextCharPos(const TRVUnicodeString& s, Integer Pos) {
    if (Pos < 1) return 1;
    if (Pos > static_cast<Integer>(s.size())) return Pos + 1;
    const Char* p = s.c_str() + Pos - 1;
    // The character scan stops at a zero unit, which may stand inside an item's text: a step
    // always moves on, so that callers walking the string end.
    return std::max(static_cast<Integer>(RVSkipToNextCharW(p) - s.c_str()) + 1, Pos + 1);
}

Integer TCustomRVData::GetPrevCharPos(const TRVUnicodeString& s, Integer Pos) {
    if (Pos <= 1) return Pos - 1;
    if (Pos > static_cast<Integer>(s.size()) + 1) return Pos - 1;
    const Char* p = s.c_str() + Pos - 1;
    return std::min(static_cast<Integer>(RVSkipToPrevCharW(s.c_str(), p) - s.c_str()) + 1, Pos - 1);
}

// ---------------------------------------------------------------- checkpoints

Integer TCustomRVData::AddCheckpoint(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& Tag) {
    if (NotAddedCP) return CPCount - 1;
    NotAddedCP = new TRVCPInfo();
    NotAddedCP->Name = CpName;
    NotAddedCP->RaiseEvent = RaiseEvent;
    NotAddedCP->Tag = Tag;
    return CPCount++;
}

void TCustomRVData::SetCheckpointInfo(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->Checkpoint) {
        item->Checkpoint->Tag = ATag;
        item->Checkpoint->Name = AName;
        item->Checkpoint->RaiseEvent = ARaiseEvent;
    } else {
        InsertCheckpoint(ItemNo, ATag, ARaiseEvent, AName);
    }
}

bool TCustomRVData::RemoveCheckpoint(Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!item->Checkpoint) return false;
    FreeCheckpoint(item->Checkpoint, true, true);
    return true;
}

TCheckpointData TCustomRVData::GetFirstCheckpoint() const { return FirstCP ? FirstCP : NotAddedCP; }

TCheckpointData TCustomRVData::GetLastCheckpoint() const { return NotAddedCP ? NotAddedCP : LastCP; }

TCheckpointData TCustomRVData::GetNextCheckpoint(TCheckpointData CheckpointData) const {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    if (CheckpointData == NotAddedCP) return nullptr;
    if (CheckpointData->Next) return CheckpointData->Next;
    return CheckpointData == LastCP ? NotAddedCP : nullptr;
}

TCheckpointData TCustomRVData::GetPrevCheckpoint(TCheckpointData CheckpointData) const {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    if (CheckpointData == NotAddedCP) return LastCP;
    return CheckpointData->Prev;
}

TCheckpointData TCustomRVData::GetCheckpointByNo(Integer No) const {
    if (No < 0 || No >= CPCount) throw ERodoVudaError(rtl::Format(rvmsg::CheckpointIndexError, {No}));
    if (NotAddedCP && No == CPCount - 1) return NotAddedCP;
    TRVCPInfo* cp = FirstCP;
    for (Integer i = 0; cp && i < No; ++i) cp = cp->Next;
    if (!cp) throw ERodoVudaError(rtl::Format(rvmsg::CheckpointIndexError, {No}));
    return cp;
}

Integer TCustomRVData::GetCheckpointNo(TCheckpointData CheckpointData) const {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    Integer n = 0;
    for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next, ++n)
        if (cp == CheckpointData) return n;
    if (CheckpointData == NotAddedCP) return n;
    throw ERodoVudaError(rvmsg::InvalidCheckpointData);
}

Integer TCustomRVData::GetCheckpointItemNo(TCheckpointData CheckpointData) const {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    if (CheckpointData == NotAddedCP) return -1;
    Integer n = CheckpointData->ItemInfo ? GetItemNo(CheckpointData->ItemInfo) : -1;
    if (n < 0) throw ERodoVudaError(rvmsg::InvalidCheckpointData);
    return n;
}

void TCustomRVData::GetCheckpointInfo(TCheckpointData CheckpointData, TRVTag& Tag, TRVUnicodeString& Name,
    bool& RaiseEvent) const {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    Tag = CheckpointData->Tag;
    Name = CheckpointData->Name;
    RaiseEvent = CheckpointData->RaiseEvent;
}

TCheckpointData TCustomRVData::FindCheckpointByName(const TRVUnicodeString& Name) const {
    for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next)
        if (cp->Name == Name) return cp;
    return NotAddedCP && NotAddedCP->Name == Name ? NotAddedCP : nullptr;
}

TCheckpointData TCustomRVData::FindCheckpointByTag(const TRVTag& Tag) const {
    for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next)
        if (cp->Tag == Tag) return cp;
    return NotAddedCP && NotAddedCP->Tag == Tag ? NotAddedCP : nullptr;
}

void TCustomRVData::SetCP(TCustomRVItemInfo* Item, TRVCPInfo*& PrevCP, TRVCPInfo*& cp) {
    if (!cp) return;
    TRVCPInfo* c = cp;
    TRVCPInfo* prev = PrevCP;
    bool wasLast = prev == LastCP;
    c->Prev = prev;
    if (prev) {
        c->Next = prev->Next;
        if (prev->Next) prev->Next->Prev = c;
        prev->Next = c;
    } else {
        c->Next = FirstCP;
        if (FirstCP) FirstCP->Prev = c;
        FirstCP = c;
    }
    if (wasLast) LastCP = c;
    c->ItemInfo = Item;
    Item->Checkpoint = c;
    cp = nullptr;
}

void TCustomRVData::UnlinkCheckpoint(TRVCPInfo* cp, bool DecCPCount) {
    if (!cp) return;
    cp->ItemInfo = nullptr;
    if (FirstCP == cp) FirstCP = cp->Next;
    if (LastCP == cp) LastCP = cp->Prev;
    if (cp->Prev) cp->Prev->Next = cp->Next;
    if (cp->Next) cp->Next->Prev = cp->Prev;
    if (DecCPCount) --CPCount;
}

void TCustomRVData::FreeCheckpoint(TRVCPInfo*& cp, bool AdjustLinks, bool DecCPCount) {
    if (!cp) return;
    TRVCPInfo* c = cp;
    if (AdjustLinks) UnlinkCheckpoint(c, false);
    cp = nullptr;
    delete c;
    if (DecCPCount) --CPCount;
}

void TCustomRVData::UpdateCheckpointItemNos() {
    if (CPCount == 0) return;
    Integer found = 0;
    for (Integer i = 0; i < ItemCount(); ++i)
        if (TRVCPInfo* cp = GetItem(i)->Checkpoint) {
            cp->ItemNo = i;
            if (++found >= CPCount) break;
        }
}

void TCustomRVData::UpdateCPPos(TRVCPInfo* cp, Integer ItemNo) {
    if (ItemNo == -1) return;
    UpdateCheckpointItemNos();
    cp->Next = nullptr;
    cp->Prev = nullptr;
    cp->ItemNo = ItemNo;
    if (!FirstCP) {
        FirstCP = LastCP = cp;
    } else if (cp->ItemNo < FirstCP->ItemNo) {
        cp->Next = FirstCP;
        FirstCP->Prev = cp;
        FirstCP = cp;
    } else if (cp->ItemNo < LastCP->ItemNo) {
        TRVCPInfo* after = FirstCP;
        while (after->Next && after->Next->ItemNo <= cp->ItemNo) after = after->Next;
        cp->Prev = after;
        cp->Next = after->Next;
        after->Next->Prev = cp;
        after->Next = cp;
    } else {
        cp->Prev = LastCP;
        LastCP->Next = cp;
        LastCP = cp;
    }
}

void TCustomRVData::InsertCheckpoint(Integer ItemNo, const TRVTag& ATag, bool ARaiseEvent, const TRVUnicodeString& AName) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (item->Checkpoint) throw ERodoVudaError(rvmsg::CheckpointExists);
    auto* cp = new TRVCPInfo();
    cp->Tag = ATag;
    cp->Name = AName;
    cp->RaiseEvent = ARaiseEvent;
    cp->ItemInfo = item;
    item->Checkpoint = cp;
    ++CPCount;
    UpdateCPPos(cp, ItemNo);
}

TRVCPInfo* TCustomRVData::FindCPBeforeItem(Integer ItemNo) {
    UpdateCheckpointItemNos();
    if (!FirstCP || FirstCP->ItemNo >= ItemNo) return nullptr;
    TRVCPInfo* cp = FirstCP;
    while (cp->Next && cp->Next->ItemNo < ItemNo) cp = cp->Next;
    return cp;
}

// ---------------------------------------------------------------- sub-documents

TRVSubData::TRVSubData(TCustomRVItemInfo* AOwner, TCustomRVData* AMainRVData) : MainRVData(AMainRVData), FOwner(AOwner) {}

void TRVSubData::MovingToUndoList(rtl::TObject* AContainerUndoItem) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, AContainerUndoItem);
}

void TRVSubData::MovingFromUndoList() {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

// ---------------------------------------------------------------- moving and sharing items

void TCustomRVData::DrainFrom(TCustomRVData* Victim) {
    if (!Victim || Victim == this) return;
    for (Integer i = 0; i < Victim->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Victim->GetItem(i);
        if (item->SameAsPrev()) item->ParaNo = -1;
        // The item's checkpoint object belongs to the victim's chain, which is dropped below.
        if (item->Checkpoint) {
            item->Checkpoint->Next = item->Checkpoint->Prev = nullptr;
        }
        AddItem(Victim->GetItemTextW(i), item);
    }
    if (!NotAddedCP) {
        NotAddedCP = Victim->NotAddedCP;
        if (NotAddedCP) ++CPCount;
    } else {
        delete Victim->NotAddedCP;
    }
    Victim->FItems->Clear();
    Victim->FirstCP = Victim->LastCP = Victim->NotAddedCP = nullptr;
    Victim->CPCount = 0;
    bool had = Victim->State.Contains(rvstPreserveSoftPageBreaks);
    Victim->State.Include(rvstPreserveSoftPageBreaks);
    Victim->Clear();
    if (!had) Victim->State.Exclude(rvstPreserveSoftPageBreaks);
}

void TCustomRVData::AppendFrom(TCustomRVData* Source) {
    if (!Source) return;
    for (Integer i = 0; i < Source->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Source->GetItem(i);
        TCustomRVItemInfo* copy = item->CreateCopy(this, true);
        if (copy->GetBoolValue(rvbpValid)) {
            if (item->SameAsPrev()) copy->ParaNo = -1;
            AddItem(Source->GetItemTextW(i), copy);
            DoOnAddSpecialItem(ItemCount() - 1);
        } else {
            // The copy's checkpoint was never counted in this document.
            delete copy->Checkpoint;
            copy->Checkpoint = nullptr;
            DestroyItem(copy, false);
        }
    }
}

void TCustomRVData::ShareItemsFrom(TCustomRVData* Source) {
    if (!SharesItems() || !Source) return;
    Clear();
    AssignItemsFrom(Source);
}

void TCustomRVData::AssignItemsFrom(TCustomRVData* Source) {
    if (!Source || Source->FItems == FItems) return;
    if (FOwnsItems) delete FItems;
    FItems = Source->FItems;
    FOwnsItems = false;
}

// ---------------------------------------------------------------- loading

bool TCustomRVData::IsXHTMLExtension(const String& FileName) {
    String ext = rtl::LowerCase(rtl::ExtractFileExt(FileName));
    return ext == u".xml" || ext == u".xhtml";
}

bool TCustomRVData::LoadRTFOrDocXFromFile(const String& FileName, TRVLoadFormat DocFormat) {
    TRVCustomRTFReaderProperties* props = GetRTFProperties();
    if (!props) return false;
    Integer n = ItemCount();
    props->BasePath = rtl::ExtractFilePath(FileName);
    bool result;
    try {
        result = props->ReadFromFile(FileName, this, false, DocFormat);
    } catch (...) {
        props->BasePath.clear();
        throw;
    }
    props->BasePath.clear();
    MassSimpleConcate(n - 1, ItemCount() - 1, true);
    return result;
}

bool TCustomRVData::LoadRTFOrDocXFromStream(rtl::TStream* Stream, TRVLoadFormat DocFormat) {
    TRVCustomRTFReaderProperties* props = GetRTFProperties();
    if (!props) return false;
    Integer n = ItemCount();
    bool result = props->ReadFromStream(Stream, this, false, DocFormat);
    MassSimpleConcate(n - 1, ItemCount() - 1, true);
    return result;
}

bool TCustomRVData::LoadHTML(const String& FileName, TRVCodePage CodePage) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadHTMLFromStream(&stream, rtl::ExtractFilePath(FileName), IsXHTMLExtension(FileName), CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::LoadHTMLFromStream(rtl::TStream* Stream, const String& Path, bool XHTMLExt, TRVCodePage CodePage) {
    try {
        TRVDataRootProperties* props = GetRootProperties();
        if (!props || !props->HTMLLoader) return false;
        Integer n = ItemCount();
        bool result = props->HTMLLoader->LoadFromStream(Stream, this, false, Path, XHTMLExt, CodePage);
        MassSimpleConcate(n - 1, ItemCount() - 1, true);
        return result;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::LoadMarkdown(const String& FileName) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadMarkdownFromStream(&stream, rtl::ExtractFilePath(FileName));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::LoadMarkdownFromStream(rtl::TStream* Stream, const String& Path) {
    try {
        Int64 start = Stream->Position();
        unsigned char bom[3] = {0, 0, 0};
        if (Stream->Read(bom, 3) != 3 || !(bom[0] == 0xEF && bom[1] == 0xBB && bom[2] == 0xBF)) Stream->SetPosition(start);
        if (!RVCreateMarkdownLoader) return false;
        std::unique_ptr<TRVMarkdownLoader> loader = RVCreateMarkdownLoader(GetRootProperties());
        if (!loader) return false;
        Integer n = ItemCount();
        bool result = loader->LoadFromStream(Stream, this, Path);
        loader.reset();
        MassSimpleConcate(n - 1, ItemCount() - 1, true);
        return result;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- merging

bool TCustomRVData::CanMergeItems(TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, const TRVUnicodeString& Text1,
    const TRVUnicodeString& Text2, bool IgnoreParaBreak, bool AcceptNonTextItems, bool IgnoreTags) {
    if (!Item1 || !Item2) return false;
    bool t1 = IsTextItem(Item1), t2 = IsTextItem(Item2);
    if (!AcceptNonTextItems && (!t1 || !t2)) return false;
    auto props = [this](TCustomRVItemInfo* item, bool& W, bool& P) {
        W = P = false;
        TFontInfo* f = TextStyleOf(GetActualStyle(item));
        if (!f) return;
        W = f->EmptyWidth() > 0;
        TRVProtectOptions prot = f->Protection();
        P = prot.Contains(rvprModifyProtect) || prot.Contains(rvprDeleteProtect) || prot.Contains(rvprConcateProtect);
    };
    bool W1 = false, P1 = false, W2 = false, P2 = false;
    if (t1) props(Item1, W1, P1);
    if (t2) props(Item2, W2, P2);
    bool E1 = t1 && Text1.empty(), E2 = t2 && Text2.empty();
    bool sameStyle = Item1->StyleNo == Item2->StyleNo;
    bool sameTags = Item1->Tag == Item2->Tag;
    if (!(sameStyle && (IgnoreTags || sameTags)) && (W1 || W2)) return false;
    if ((W1 && P1) || (W2 && P2)) return false;
    bool continues = IgnoreParaBreak || Item2->SameAsPrev();
    if ((E1 || (E2 && Item1->StyleNo != rvsListMarker)) && continues) {
        // The empty item goes away; its checkpoint (a bookmark) must survive on the other item.
        TCustomRVItemInfo* removed = E2 ? Item2 : Item1;
        TCustomRVItemInfo* kept = E2 ? Item1 : Item2;
        return !(removed->Checkpoint && kept->Checkpoint);
    }
    if (!t1 || !t2) return false;
    auto* ti1 = dynamic_cast<TRVTextItemInfo*>(Item1);
    bool additionalEqual = !ti1 || ti1->AreAllAdditionalPropertiesEqual(Item2);
    return sameStyle && continues && Item1->Hint == Item2->Hint && additionalEqual && (IgnoreTags || sameTags) &&
           !Item2->Checkpoint && (E1 || E2 || !P1);
}

bool TCustomRVData::CanMergeWithNextItem(Integer ItemNo, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2,
    bool IgnoreParaBreak, bool AcceptNonTextItems) {
    return CanMergeItems(Item1, Item2, GetItemTextW(ItemNo), GetItemTextW(ItemNo + 1), IgnoreParaBreak,
        AcceptNonTextItems, false);
}

void TCustomRVData::MoveCheckpoint(TCustomRVItemInfo* From, TCustomRVItemInfo* To) {
    To->Checkpoint = From->Checkpoint;
    From->Checkpoint = nullptr;
    if (To->Checkpoint) To->Checkpoint->ItemInfo = To;
}

void TCustomRVData::MergeItemWithNext(Integer Index, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2) {
    if (IsTextItem(Item2) && Item2->ItemText.empty()) {
        if (Item2->Checkpoint && !Item1->Checkpoint) MoveCheckpoint(Item2, Item1);
        DestroyItem(Item2, false);
        FItems->Delete(Index + 1);
    } else if (IsTextItem(Item1) && Item1->ItemText.empty()) {
        Item2->AssignParaProperties(Item1);
        if (!Item2->Checkpoint && Item1->Checkpoint) MoveCheckpoint(Item1, Item2);
        DestroyItem(Item1, false);
        FItems->Delete(Index);
    } else if (IsTextItem(Item1) && IsTextItem(Item2)) {
        Item1->ItemText += Item2->ItemText;
        DestroyItem(Item2, false);
        FItems->Delete(Index + 1);
    }
}

void TCustomRVData::MassSimpleConcateSubDocs(Integer ItemNo, bool CleanSingleSpaces) {
    (void)CleanSingleSpaces;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    Integer storeState = 0;
    TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr);
    while (sub) {
        TCustomRVData* d = sub->GetRVData();
        d->MassSimpleConcate(0, d->ItemCount() - 1, true);
        sub = item->GetSubRVData(storeState, rvdNext, sub);
    }
}

void TCustomRVData::MergeItemsBackward(Integer FirstItemNo, Integer LastItemNo, bool AcceptNonTextItems,
    const std::function<void(Integer Cur, Integer Left, Integer Next, bool Pending)>& BeforeTest) {
    // Items removed on the way leave an empty slot that is closed up once at the end, so the pass
    // stays linear however many items merge. cur is the item compared with its left neighbour
    // e-1; next is the item after cur (-1 when none).
    void** cells = FItems->List();
    auto at = [&](Integer i) { return static_cast<TCustomRVItemInfo*>(cells[i]); };
    Integer cur = LastItemNo;
    Integer next = LastItemNo + 1 < ItemCount() ? LastItemNo + 1 : -1;
    bool removedAny = false;
    // Texts joined onto the item at cur wait here (last piece first) and are written once when
    // the run ends, so a long run of merges does not copy the growing text again and again. The
    // text at cur is never empty while pieces wait (an empty left neighbour is removed, not
    // joined onto), so the emptiness tests below see the true state.
    std::vector<TRVUnicodeString> pieces;
    auto flush = [&] {
        if (pieces.empty()) return;
        TRVUnicodeString& t = at(cur)->ItemText;
        size_t len = t.size();
        for (const auto& p : pieces) len += p.size();
        t.reserve(len);
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) t += *it;
        pieces.clear();
    };
    for (Integer e = LastItemNo; e > FirstItemNo; --e) {
        if (BeforeTest) BeforeTest(cur, e - 1, next, !pieces.empty());
        TCustomRVItemInfo* item = at(cur);
        TCustomRVItemInfo* left = at(e - 1);
        bool merged = false;
        if (CanMergeItems(left, item, left->ItemText, item->ItemText, false, AcceptNonTextItems, false)) {
            if (IsTextItem(item) && item->ItemText.empty()) {
                if (item->Checkpoint && !left->Checkpoint) MoveCheckpoint(item, left);
                FreeItemObject(item, cur, false);
                cells[cur] = nullptr;
                cur = e - 1;
                merged = true;
            } else if (IsTextItem(left) && left->ItemText.empty()) {
                item->AssignParaProperties(left);
                if (!item->Checkpoint && left->Checkpoint) MoveCheckpoint(left, item);
                FreeItemObject(left, e - 1, false);
                cells[e - 1] = nullptr;
                merged = true;
            } else if (IsTextItem(left) && IsTextItem(item)) {
                pieces.push_back(std::move(item->ItemText));
                FreeItemObject(item, cur, false);
                cells[cur] = nullptr;
                cur = e - 1;
                merged = true;
            }
        }
        if (merged) {
            removedAny = true;
        } else {
            flush();
            next = cur;
            cur = e - 1;
        }
    }
    flush();
    if (removedAny) FItems->Pack(FirstItemNo);
}

void TCustomRVData::MassSimpleConcate(Integer FirstItemNo, Integer LastItemNo, bool CleanSingleSpaces) {
    if (FirstItemNo < 0) FirstItemNo = 0;
    if (LastItemNo >= ItemCount()) LastItemNo = ItemCount() - 1;
    if (FirstItemNo > LastItemNo) return;
    // Before each pair is tested: a lone no-break space that forms a paragraph of its own empties
    // (when asked), and the item's sub-documents are merged in turn.
    MergeItemsBackward(FirstItemNo, LastItemNo, true, [&](Integer Cur, Integer Left, Integer Next, bool Pending) {
        TCustomRVItemInfo* item = GetItem(Cur);
        if (CleanSingleSpaces && !Pending && (!item->SameAsPrev() || GetItem(Left)->StyleNo == rvsListMarker) &&
            (Next < 0 || !GetItem(Next)->SameAsPrev()) && IsTextItem(item) && item->ItemText == u"\u00A0")
            item->ItemText.clear();
        MassSimpleConcateSubDocs(Cur, true);
    });
    if (FirstItemNo < ItemCount()) MassSimpleConcateSubDocs(FirstItemNo, true);
}

void TCustomRVData::FreeItemObject(TCustomRVItemInfo* Item, Integer ItemNo, bool Clearing) {
    TRVUnicodeString text = Item->ItemText;
    ItemAction(rviaDestroying, Item, text, this);
    ControlAction(this, rvcaDestroy, ItemNo, Item);
    DestroyItem(Item, Clearing);
}

void TCustomRVData::FreeItemObjectThroughFailures(TCustomRVItemInfo* Item, Integer ItemNo, bool Clearing,
    std::exception_ptr& Failure) {
    try {
        TRVUnicodeString text = Item->ItemText;
        ItemAction(rviaDestroying, Item, text, this);
        ControlAction(this, rvcaDestroy, ItemNo, Item);
    } catch (...) {
        if (!Failure) Failure = std::current_exception();
    }
    try {
        DestroyItem(Item, Clearing);
    } catch (...) {
        if (!Failure) Failure = std::current_exception();
    }
}

TCustomRVItemInfo* TCustomRVData::NewEmptyContinuation(Integer ParaNo) {
    TCustomRVItemInfo* item = RVGetItemFactory()->TextItemClass->Create(this);
    item->StyleNo = 0;
    item->ParaNo = ParaNo;
    item->SetSameAsPrev(true);
    return item;
}

void TCustomRVData::NormalizeDocument(Integer FirstItemNo, bool Recursive) {
    if (FirstItemNo < 0) FirstItemNo = 0;
    Integer count = ItemCount();
    bool prevFull = true, prevMarker = false;
    Integer curPara = FirstItemNo < count ? GetItem(FirstItemNo)->ParaNo : 0;
    // The kept items are collected in a new sequence; removed ones are freed on the way (the pass
    // stays linear in the length of the document).
    std::vector<TCustomRVItemInfo*> in, out;
    for (Integer i = 0; i < count; ++i) (i < FirstItemNo ? out : in).push_back(GetItem(i));
    auto isMarker = [](TCustomRVItemInfo* it) { return it->StyleNo == rvsListMarker; };
    auto isFull = [](TCustomRVItemInfo* it) { return it->GetBoolValue(rvbpFullWidth); };
    size_t r = 0;
    while (r < in.size()) {
        TCustomRVItemInfo* item = in[r];
        bool inserted = false;
        if (prevFull || isFull(item) || isMarker(item)) {
            item->SetBR(false);
            item->SetSameAsPrev(false);
        }
        if (item->SameAsPrev() || item->BR())
            item->ParaNo = curPara;
        else
            curPara = item->ParaNo;
        if (Recursive) {
            Integer storeState = 0;
            for (TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
                 sub = item->GetSubRVData(storeState, rvdNext, sub))
                sub->GetRVData()->NormalizeDocument(0, true);
        }
        if (prevMarker) {
            if (isMarker(item)) {
                // An empty line of the previous marker's paragraph, in that paragraph's style.
                TCustomRVItemInfo* e = NewEmptyContinuation(out.back()->ParaNo);
                TRVUnicodeString text;
                e->Inserting(this, text, true);
                e->ItemText = text;
                out.push_back(e);
                e->Inserted(this, static_cast<Integer>(out.size()) - 1);
                item = e;
                inserted = true;
            } else {
                item->SetSameAsPrev(true);
                // The item now belongs to the marker's paragraph and takes its style.
                item->ParaNo = out.back()->ParaNo;
            }
        }
        prevFull = isFull(item);
        prevMarker = isMarker(item);
        if (inserted) continue;  // the marker at r is examined next
        if (!IsTextItem(item)) {
            out.push_back(item);
            ++r;
            continue;
        }
        TFontInfo* f = TextStyleOf(GetActualStyle(item));
        bool empty = item->ItemText.empty() && !(f && f->EmptyWidth() > 0);
        TCustomRVItemInfo* nextItem = r + 1 < in.size() ? in[r + 1] : nullptr;
        Integer itemNo = static_cast<Integer>(out.size());
        if (!item->SameAsPrev() && empty && nextItem && nextItem->SameAsPrev() &&
            !(item->Checkpoint && nextItem->Checkpoint)) {
            nextItem->SetPageBreakBefore(item->PageBreakBefore());
            nextItem->SetSameAsPrev(false);
            nextItem->SetBR(item->BR());
            if (!nextItem->Checkpoint && item->Checkpoint) MoveCheckpoint(item, nextItem);
            FreeItemObject(item, itemNo, false);
            ++r;
            continue;
        }
        if (item->SameAsPrev() && !out.empty() && empty && !isMarker(out.back())) {
            if (item->Checkpoint && nextItem && nextItem->SameAsPrev() && !nextItem->Checkpoint)
                MoveCheckpoint(item, nextItem);
            // A checkpoint that found no place on the next item stays on the previous one.
            if (item->Checkpoint && !out.back()->Checkpoint) MoveCheckpoint(item, out.back());
            if (!item->Checkpoint) {
                FreeItemObject(item, itemNo, false);
                ++r;
                continue;
            }
        }
        if (item->SameAsPrev() && !out.empty() && !item->Checkpoint) {
            TCustomRVItemInfo* prev = out.back();
            auto* ti = dynamic_cast<TRVTextItemInfo*>(item);
            if (item->StyleNo == GetActualStyle(prev) && item->Tag == prev->Tag && item->Hint == prev->Hint &&
                (!ti || ti->AreAllAdditionalPropertiesEqual(prev))) {
                TRVUnicodeString text = prev->ItemText + item->ItemText;
                ItemAction(rviaTextModifying, prev, text, this);
                prev->ItemText = text;
                FreeItemObject(item, itemNo, false);
                ++r;
                continue;
            }
        }
        out.push_back(item);
        ++r;
    }
    FItems->SetCount(static_cast<Integer>(out.size()));
    std::copy(out.begin(), out.end(), FItems->List());
    if (ItemCount() > 0 && isMarker(GetItem(ItemCount() - 1))) {
        TCustomRVItemInfo* e = NewEmptyContinuation(GetItem(ItemCount() - 1)->ParaNo);
        TRVUnicodeString text;
        e->Inserting(this, text, true);
        FItems->AddObject(text, e);
        e->Inserted(this, ItemCount() - 1);
    }
}

void TCustomRVData::UnifyParagraphParaNo(Integer ItemNo) {
    if (ItemCount() == 0) return;
    if (ItemNo >= ItemCount()) ItemNo = ItemCount() - 1;
    if (ItemNo < 0) ItemNo = 0;
    while (ItemNo > 0 && !GetItem(ItemNo)->CanBeBorderStart()) --ItemNo;
    Integer para = GetItem(ItemNo)->ParaNo;
    for (Integer i = ItemNo + 1; i < ItemCount() && !GetItem(i)->CanBeBorderStart(); ++i) GetItem(i)->ParaNo = para;
}

// ---------------------------------------------------------------- traversal

bool TCustomRVData::EnumItems(const TRVEnumItemsProc& Proc, Integer& UserData1, const String& UserData2) {
    bool cont = true;
    for (Integer i = 0; i < ItemCount(); ++i) {
        cont = true;
        Proc(this, i, UserData1, UserData2, cont);
        if (!cont) return false;
        TCustomRVItemInfo* item = GetItem(i);
        Integer storeState = 0;
        for (TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(storeState, rvdNext, sub)) {
            cont = sub->GetRVData()->EnumItems(Proc, UserData1, UserData2);
            if (!cont) return false;
        }
    }
    return cont;
}

bool TCustomRVData::EnumItemsEx(const TRVEnumItemsProcEx& Proc, void*& UserData, Integer FirstItemNo) {
    Integer i = FirstItemNo < 0 ? 0 : FirstItemNo;
    while (i < ItemCount()) {
        bool goInside = true, cont = true, deleted = false;
        Proc(this, i, UserData, goInside, cont, deleted);
        if (!cont) return false;
        if (deleted) continue;
        if (goInside && i >= 0 && i < ItemCount()) {
            TCustomRVItemInfo* item = GetItem(i);
            Integer storeState = 0;
            for (TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
                 sub = item->GetSubRVData(storeState, rvdNext, sub))
                if (!sub->GetRVData()->EnumItemsEx(Proc, UserData, 0)) return false;
        }
        ++i;
    }
    return true;
}

Integer TCustomRVData::FindItemContaining(Integer Index, const TCustomRVItemInfo* Item) {
    for (Integer i = Index < 0 ? 0 : Index; i < ItemCount(); ++i) {
        TCustomRVItemInfo* it = GetItem(i);
        if (it == Item) return i;
        Integer storeState = 0;
        for (TCustomRVData* sub = it->GetSubRVData(storeState, rvdFirst, nullptr); sub;
             sub = it->GetSubRVData(storeState, rvdNext, sub))
            if (sub->GetRVData()->FindItemContaining(0, Item) >= 0) return i;
    }
    return -1;
}

Integer TCustomRVData::GetAbsoluteRootItemNo(Integer ItemNo) {
    TCustomRVData* d = this;
    while (TCustomRVData* parent = d->GetAbsoluteParentData()) {
        Integer parentItemNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        d->GetParentInfo(parentItemNo, location);
        if (parentItemNo < 0) break;
        ItemNo = parentItemNo;
        d = parent;
    }
    return ItemNo;
}

TCustomRVData* TCustomRVData::GetTopLevelChosenRVData() {
    TCustomRVData* d = this;
    while (TCustomRVData* chosen = d->GetChosenRVData()) d = chosen;
    return d;
}

Integer TCustomRVData::ComparePositions(Integer ItemNo1, TCustomRVData* RVData2, Integer ItemNo2) {
    TCustomRVData* d1 = GetSourceRVData();
    TCustomRVData* start2 = RVData2->GetSourceRVData();
    TCustomRVData* d2 = start2;
    Integer item2 = ItemNo2;
    std::unique_ptr<TRVStoreSubRVData> l1, l2;
    while (d2 != d1) {
        Integer parentNo = -1;
        d2->GetParentInfo(parentNo, l2);
        if (parentNo >= 0 && d2->GetAbsoluteParentData()) {
            item2 = parentNo;
            d2 = d2->GetAbsoluteParentData()->GetSourceRVData();
            continue;
        }
        Integer parent1 = -1;
        d1->GetParentInfo(parent1, l1);
        if (parent1 < 0 || !d1->GetAbsoluteParentData()) throw ERodoVudaError(rvmsg::ComparePositionsError);
        ItemNo1 = parent1;
        d1 = d1->GetAbsoluteParentData()->GetSourceRVData();
        d2 = start2;
        item2 = ItemNo2;
        l2.reset();
    }
    if (ItemNo1 != item2) return ItemNo1 - item2;
    if (l1 && l2) return l1->Compare(l2.get());
    if (l1) return 1;
    if (l2) return -1;
    return 0;
}

// ---------------------------------------------------------------- paragraphs and lines

Integer TCustomRVData::GetFirstParaItem(Integer ItemNo) const {
    while (ItemNo > 0 && !GetItem(ItemNo)->CanBeBorderStart()) --ItemNo;
    return ItemNo;
}

Integer TCustomRVData::GetLastParaItem(Integer ItemNo) const {
    while (ItemNo + 1 < ItemCount() && !GetItem(ItemNo + 1)->CanBeBorderStart()) ++ItemNo;
    return ItemNo;
}

Integer TCustomRVData::GetFirstParaSectionItem(Integer ItemNo) const {
    while (ItemNo > 0 && GetItem(ItemNo)->SameAsPrev()) --ItemNo;
    return ItemNo;
}

void TCustomRVData::ExpandToPara(Integer ItemNo1, Integer ItemNo2, Integer& FirstItemNo, Integer& LastItemNo) const {
    FirstItemNo = GetFirstParaItem(ItemNo1);
    LastItemNo = GetLastParaItem(ItemNo2);
}

void TCustomRVData::ExpandToParaSection(Integer ItemNo1, Integer ItemNo2, Integer& FirstItemNo, Integer& LastItemNo) const {
    FirstItemNo = GetFirstParaSectionItem(ItemNo1);
    LastItemNo = ItemNo2;
    while (LastItemNo + 1 < ItemCount() && GetItem(LastItemNo + 1)->SameAsPrev()) ++LastItemNo;
}

// ---------------------------------------------------------------- direction, rotation, colours

TRVBiDiMode TCustomRVData::GetParaBiDiMode(Integer ParaNo) {
    TRVStyle* style = GetRVStyle();
    if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) {
        TRVBiDiMode m = style->ParaStyles()->GetItem(ParaNo)->BiDiMode();
        if (m != rvbdUnspecified) return m;
    }
    return GetBiDiMode();
}

TRVBiDiMode TCustomRVData::GetItemBiDiMode2(TCustomRVItemInfo* Item) {
    if (TFontInfo* f = TextStyleOf(GetActualTextStyle(Item)))
        if (f->BiDiMode() != rvbdUnspecified) return f->BiDiMode();
    return GetParaBiDiMode(Item->ParaNo);
}

void TCustomRVData::GetItemBiDiModeEx(Integer ItemNo, TRVBiDiMode& Start, TRVBiDiMode& Ending) {
    Start = Ending = GetItemBiDiMode(ItemNo);
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!IsTextItem(item) || item->ItemText.empty()) return;
    if (TFontInfo* f = TextStyleOf(GetActualTextStyle(item)))
        if (f->BiDiMode() != rvbdUnspecified) Start = Ending = f->BiDiMode();
    const TRVUnicodeString& s = item->ItemText;
    bool first = true;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (rtl::IsHighSurrogate(s[i]) && i + 1 < s.size() && rtl::IsLowSurrogate(s[i + 1])) {
            cp = rtl::SurrogatePairToCodePoint(s[i], s[i + 1]);
            ++i;
        }
        int cls = RVGetStrongBiDiClass(cp);
        if (cls == 0) continue;
        TRVBiDiMode m = cls == 1 ? rvbdLeftToRight : rvbdRightToLeft;
        if (first) Start = m;
        first = false;
        Ending = m;
    }
}

TRVDocRotation TCustomRVData::GetRealRotation(bool FromAbsRoot) {
    if (!FromAbsRoot && GetParentData()) return GetRotation();
    static const Integer kDegrees[] = {0, 90, 180, 270};
    Integer sum = 0;
    Integer depth = 0;
    for (TCustomRVData* d = this; d && depth < 10000; d = d->GetAbsoluteParentData(), ++depth) {
        sum += kDegrees[d->GetRotation()];
        if (sum > 360) sum -= 360;
    }
    switch (sum) {
    case 90: return rvrot90;
    case 180: return rvrot180;
    case 270: return rvrot270;
    default: return rvrotNone;
    }
}

bool TCustomRVData::IsRotationUsed() {
    Integer depth = 0;
    for (TCustomRVData* d = this; d && depth < 10000; d = d->GetAbsoluteParentData(), ++depth)
        if (d->GetRotation() != rvrotNone) return true;
    return false;
}

TRVColorMode TCustomRVData::GetScreenColorMode() {
    TRVDataRootProperties* props = GetRootProperties();
    return props && props->UseThemes ? rvcmFMXThemeColor : rvcmColor;
}

TRVColor TCustomRVData::GetActualColor(TRVColor Color) {
    TRVDataRootProperties* props = GetRootProperties();
    if (!props) return Color;
    if (props->DarkMode) return RVInvertColorLightness(Color);
    if (props->UseThemes && Color == rvclBlack) return props->TextColor;
    return Color;
}

float TCustomRVData::GetPixelsPerInch() {
    TRVDataRootProperties* props = GetRootProperties();
    return props ? props->GetRealDocumentPixelsPerInch() : 96.0f;
}

// ---------------------------------------------------------------- lists of special items
// The lists and the registration of sequences and print fields: fmxCRVDataLists.cpp; of list
// markers: fmxCRVDataMarkers.cpp.
