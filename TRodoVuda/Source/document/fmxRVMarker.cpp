// List markers: the item's data, numbering, display strings, RVF fields and the marker list with
// its stored forms. Measuring and painting are in fmxRVMarkerDraw.cpp, the export formats in
// fmxRVMarkerOutput.cpp.
#include "document/fmxRVMarker.h"

#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

using rtl::Format;

// ---------------------------------------------------------------- routines

String RVGetMarkerNumberText(Integer Value, TRVListType ListType) {
    switch (ListType) {
    case rvlstDecimal:
    case rvlstImageListCounter: return rtl::IntToStr(Value);
    case rvlstDecimalLeadingZero: {
        // The absolute value in 64 bits: the most negative Integer has no 32-bit opposite.
        const Int64 a = Value < 0 ? -static_cast<Int64>(Value) : static_cast<Int64>(Value);
        String s = rtl::IntToStr(a);
        if (s.size() == 1) s.insert(s.begin(), u'0');
        if (Value < 0) s.insert(s.begin(), u'-');
        return s;
    }
    case rvlstUpperAlpha: return RVIntToAlpha(Value);
    case rvlstLowerAlpha: return rtl::LowerCase(RVIntToAlpha(Value));
    case rvlstUpperRoman: return RVIntToRoman(Value);
    case rvlstLowerRoman: return rtl::LowerCase(RVIntToRoman(Value));
    case rvlstLowerGreek: return RVIntToGreek(Value);
    default: return String();
    }
}

TRVListLevel* RVGetListLevelInfo(TRVStyle* ARVStyle, Integer ListNo, Integer Level) {
    if (!ARVStyle || ListNo < 0 || Level < 0) return nullptr;
    TRVListInfos* lists = ARVStyle->ListStyles();
    if (!lists || ListNo >= lists->Count()) return nullptr;
    TRVListLevelCollection* levels = lists->GetItem(ListNo)->Levels();
    if (!levels || levels->Count() == 0) return nullptr;
    return levels->GetItem(std::min(Level, levels->Count() - 1));
}

// ---------------------------------------------------------------- TRVMarkerItemInfo

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* ARVData) : TRVSimpleRectItemInfo(ARVData) {
    StyleNo = rvsListMarker;
    SetSameAsPrev(false);
}

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* ARVData, Integer AListNo, Integer ALevel, Integer AStartFrom,
    bool AReset)
    : TRVMarkerItemInfo(ARVData) {
    ListNo = AListNo;
    Level = ALevel;
    StartFrom = AStartFrom;
    Reset = AReset;
}

TRVMarkerItemInfo* RVCreateMarkerItem(TCustomRVData* ARVData, Integer ListNo, Integer Level, Integer StartFrom,
    bool Reset) {
    TRVItemClass cls = RVGetItemFactory()->MarkerItemClass;
    if (!cls) cls = RVItemClassOf<TRVMarkerItemInfo>();
    TCustomRVItemInfo* item = cls->Create(ARVData);
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item);
    if (!marker) {
        // A replacement class that is not a marker cannot carry the list fields.
        delete item;
        marker = new TRVMarkerItemInfo(ARVData);
    }
    marker->StyleNo = rvsListMarker;
    marker->ListNo = ListNo;
    marker->Level = Level;
    marker->StartFrom = StartFrom;
    marker->Reset = Reset;
    marker->Counter = 1;
    marker->FCachedIndexInList = -1;
    marker->SetSameAsPrev(false);
    return marker;
}

TRVListLevel* TRVMarkerItemInfo::GetLevelInfo(TRVStyle* ARVStyle) const {
    return RVGetListLevelInfo(ARVStyle, ListNo, Level);
}

TRVMarkerItemInfo* RVParaMarkerWithLevel(TCustomRVData* D, Integer ItemNo, TRVStyle* Style, TRVListLevel*& Level) {
    Level = nullptr;
    if (ItemNo < 0 || ItemNo >= D->ItemCount()) return nullptr;
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    if (item->StyleNo != rvsListMarker) return nullptr;
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item);
    if (!marker) return nullptr;
    Level = marker->GetLevelInfo(Style);
    return Level ? marker : nullptr;
}

TRVListLevel* TRVMarkerItemInfo::GetListLevel(TRVStyle* ARVStyle, Integer LevelNo) const {
    return RVGetListLevelInfo(ARVStyle, ListNo, LevelNo);
}

Integer TRVMarkerItemInfo::GetIndexInList(TRVMarkerList* List) {
    if (!List) return -1;
    if (FCachedIndexInList >= 0 && FCachedIndexInList < List->Count() && List->Get(FCachedIndexInList) == this)
        return FCachedIndexInList;
    FCachedIndexInList = List->IndexOf(this);
    return FCachedIndexInList;
}

namespace {

bool IsAlphaOrRoman(TRVListType t) {
    return t == rvlstLowerAlpha || t == rvlstUpperAlpha || t == rvlstLowerRoman || t == rvlstUpperRoman ||
           t == rvlstLowerGreek;
}

// The bullet pattern takes twenty empty arguments; a pattern that asks for more, or for a
// number, fails and is shown as it is.
const std::vector<rtl::TVarRec>& BulletArguments() {
    static const std::vector<rtl::TVarRec> args(20, rtl::TVarRec(String()));
    return args;
}

// The pattern with its argument references replaced as Format replaces them, for patterns whose
// references are all plain strings ("%s", "%1:s", "%%"): argument k is Texts[k], or empty when
// k >= Texts.size() and k < Count. False for any other pattern (widths, other types, an
// argument past Count), which Format then reads, so that it gives its own answer or error.
bool FormatPlainStrings(const String& Pattern, const std::vector<String>& Texts, size_t Count, String& Out) {
    Out.clear();
    const size_t n = Pattern.size();
    size_t arg = 0;
    for (size_t i = 0; i < n;) {
        const Char c = Pattern[i++];
        if (c != u'%') {
            Out.push_back(c);
            continue;
        }
        if (i >= n) return false;
        if (Pattern[i] == u'%') {
            Out.push_back(u'%');
            ++i;
            continue;
        }
        if (Pattern[i] >= u'0' && Pattern[i] <= u'9') {
            size_t index = 0;
            for (; i < n && Pattern[i] >= u'0' && Pattern[i] <= u'9'; ++i) {
                index = index * 10 + static_cast<size_t>(Pattern[i] - u'0');
                if (index >= Count) return false;
            }
            if (i >= n || Pattern[i] != u':') return false;
            ++i;
            arg = index;
        }
        if (i >= n || (Pattern[i] != u's' && Pattern[i] != u'S') || arg >= Count) return false;
        ++i;
        if (arg < Texts.size()) Out += Texts[arg];
        ++arg;
    }
    return true;
}

}  // namespace

void TRVMarkerItemInfo::CalcDisplayString(TRVStyle* ARVStyle, TRVMarkerList* List, Integer Index) {
    TRVListLevel* V = GetLevelInfo(ARVStyle);
    if (!V) {
        DisplayString.clear();
        return;
    }
    switch (V->ListType()) {
    case rvlstBullet:
        if (FormatPlainStrings(V->FormatString(), {}, BulletArguments().size(), DisplayString)) return;
        try {
            DisplayString = Format(V->FormatString(), BulletArguments());
        } catch (const rtl::EConvertError&) {
            DisplayString = V->FormatString();
        }
        return;
    case rvlstPicture:
    case rvlstImageList:
    case rvlstImageListCounter:
    case rvlstUnicodeBullet: DisplayString.clear(); return;
    default: break;
    }
    // One number text per level, indexed by the level number in the pattern ("%1:s" is level 1).
    // Only the levels up to this marker's can be filled; the others stay empty.
    const std::vector<TLevelNumber> numbers = LevelNumbers(ARVStyle, List, Index);
    std::vector<String> A(numbers.size());
    const Integer myLevel = Integer(numbers.size()) - 1;
    const bool legal = V->Options().Contains(rvloLegalStyleNumbering);
    for (Integer n = 0; n <= myLevel; ++n) {
        const TLevelNumber& v = numbers[static_cast<size_t>(n)];
        if (!v.Ancestor) {
            A[static_cast<size_t>(n)] = v.Level ? RVGetMarkerNumberText(v.Number, v.Level->ListType()) : String();
            continue;
        }
        TRVListType t = v.Level ? v.Level->ListType() : rvlstDecimal;
        if (n < myLevel && legal && IsAlphaOrRoman(t)) t = rvlstDecimal;
        A[static_cast<size_t>(n)] = RVGetMarkerNumberText(v.Number, t);
    }
    // Most patterns only place the level texts: they are filled in directly.
    if (FormatPlainStrings(V->FormatString(), A, RVMaxMarkerLevel + 1, DisplayString)) return;
    // The pattern always gets all 256 arguments (the empty ones are kept from call to call).
    static thread_local std::vector<rtl::TVarRec> args(RVMaxMarkerLevel + 1, rtl::TVarRec(String()));
    struct TClear {
        size_t N;
        ~TClear() {
            for (size_t k = 0; k < N; ++k) args[k] = rtl::TVarRec(String());
        }
    } clear{A.size()};
    for (size_t k = 0; k < A.size(); ++k) args[k] = rtl::TVarRec(A[k]);
    try {
        DisplayString = Format(V->FormatString(), args);
    } catch (const rtl::EConvertError&) {
        DisplayString = u"?";
    }
}

std::vector<TRVMarkerItemInfo::TLevelNumber> TRVMarkerItemInfo::LevelNumbers(TRVStyle* ARVStyle, TRVMarkerList* List,
    Integer Index) {
    // Levels outside 0..255 have no slot: the marker's own level is taken at most as the last.
    const Integer myLevel = std::clamp(Level, 0, RVMaxMarkerLevel);
    std::vector<TLevelNumber> r(static_cast<size_t>(myLevel) + 1);
    TRVMarkerItemInfo* current = this;
    TRVMarkerList* curList = List;
    Integer curIndex = Index;
    // Each parent has a smaller level than its child, so the walk ends after at most 256 steps.
    for (Integer guard = 0; guard <= RVMaxMarkerLevel + 1; ++guard) {
        const Integer n = std::clamp(current->Level, 0, myLevel);
        r[static_cast<size_t>(n)] = {current->Counter, current->GetLevelInfo(ARVStyle), true};
        if (n == 0) break;
        TRVMarkerList* parentList = nullptr;
        Integer parentIndex = -1;
        bool found = curList && curIndex >= 0 && curList->FindParentMarker(curIndex, current, parentList, parentIndex);
        TRVMarkerItemInfo* parent = found ? parentList->GetItem(parentIndex) : nullptr;
        // A parent without a level (negative) ends the chain like no parent.
        if (parent && parent->Level < 0) parent = nullptr;
        const Integer p = parent ? std::min(parent->Level, n - 1) : -1;
        for (Integer k = n - 1; k >= p + 1; --k) {
            TRVListLevel* lk = GetListLevel(ARVStyle, k);
            r[static_cast<size_t>(k)] = {lk ? lk->StartFrom() : 0, lk, false};
        }
        if (!parent) break;
        current = parent;
        curList = parentList;
        curIndex = parentIndex;
    }
    return r;
}

void TRVMarkerItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVMarkerItemInfo*>(Source)) {
        ListNo = src->ListNo;
        Level = src->Level;
        StartFrom = src->StartFrom;
        Reset = src->Reset;
        NoHTMLImageSize = src->NoHTMLImageSize;
    }
    TRVSimpleRectItemInfo::Assign(Source);
}

bool TRVMarkerItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpDrawingChangesFont:
    case rvbpAlwaysInText:
    case rvbpDocXOnlyBeforeAfter: return true;
    // A picture marker is drawn at whole pixels; a text marker sits in the line as text does.
    case rvbpIntegerCoords: return !FShowsText;
    default: return TRVSimpleRectItemInfo::GetBoolValue(Prop);
    }
}

bool TRVMarkerItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpPrintToBMP: return false;
    case rvbpActualPrintSize: {
        TRVListLevel* l = GetLevelInfo(RVStyle);
        return !l || (l->ListType() != rvlstImageList && l->ListType() != rvlstImageListCounter);
    }
    case rvbpImageSizeInDocDPI: {
        TRVListLevel* l = GetLevelInfo(RVStyle);
        return l && (l->ListType() == rvlstImageList || l->ListType() == rvlstImageListCounter);
    }
    default: return TRVSimpleRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

bool TRVMarkerItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    if (Prop == rvepNoHTMLImageSize) {
        Value = NoHTMLImageSize ? 1 : 0;
        return true;
    }
    return TRVSimpleRectItemInfo::GetExtraIntProperty(Prop, Value);
}

bool TRVMarkerItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    if (Prop == rvepNoHTMLImageSize) {
        NoHTMLImageSize = Value != 0;
        return true;
    }
    return TRVSimpleRectItemInfo::SetExtraIntProperty(Prop, Value);
}

void TRVMarkerItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    TRVSimpleRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    if (ARVData) ARVData->DeleteMarkerFromList(this, false);
}

void TRVMarkerItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TRVSimpleRectItemInfo::MovingFromUndoList(ItemNo, ARVData);
    if (ARVData) ARVData->AddMarkerInList(ItemNo);
}

void TRVMarkerItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    TRVSimpleRectItemInfo::MarkStylesInUse(Data);
    if (ListNo >= 0 && ListNo < Data->UsedListStyles().Count())
        TRVDeleteUnusedStylesData::MarkUsed(Data->UsedListStyles(), ListNo);
}

void TRVMarkerItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
    TRVSimpleRectItemInfo::UpdateStyles(Data);
    const TRVIntegerList& lists = Data->UsedListStyles();
    if (ListNo >= 0 && ListNo < lists.Count())
        ListNo = std::max(0, TRVDeleteUnusedStylesData::Renumbered(lists, ListNo));
}

// ---------------------------------------------------------------- RVF

TRVRawByteString TRVMarkerItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVDataRootProperties* props = ARVData ? ARVData->GetRootProperties() : nullptr;
    TRVRawByteString list;
    if (props && props->RVFOptions.Contains(rvfoUseStyleNames) && style && ListNo >= 0 &&
        ListNo < style->ListStyles()->Count()) {
        // The name as a string field: quoted, inner quotes doubled, line breaks escaped.
        list = RVEscapeLineBreaks(RVUnicodeToUTF8(RVQuotedStrW(style->ListStyles()->GetItem(ListNo)->StyleName(), u'"')));
    } else {
        list = RVIntToStrA(ListNo);
    }
    return list + " " + RVIntToStrA(Level) + " " + RVIntToStrA(StartFrom) + " " + (Reset ? "1" : "0");
}

bool TRVMarkerItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (*P == '"') {
        TRVRawByteString raw;
        RVParseQuotedField(P, raw);
        const TRVUnicodeString name = RVDecodeStringField(raw, UTF8Strings, style ? style->DefCodePage() : 0);
        // A name no list style has selects list style 0.
        ListNo = 0;
        if (style)
            for (Integer i = 0; i < style->ListStyles()->Count(); ++i)
                if (style->ListStyles()->GetItem(i)->StyleName() == name) {
                    ListNo = i;
                    break;
                }
        AssStyleNameUsed = true;
    } else if (!RVParseInteger(P, ListNo)) {
        return false;
    }
    Integer lvl = 0, start = 0, reset = 0;
    if (!RVParseInteger(P, lvl) || !RVParseInteger(P, start) || !RVParseInteger(P, reset)) return false;
    // A level from a file never goes beyond the deepest level a list style can have.
    Level = std::min(lvl, RVMaxMarkerLevel);
    StartFrom = start;
    Reset = reset != 0;
    return true;
}

Integer TRVMarkerItemInfo::GetRVFExtraPropertyCount() const {
    return TRVSimpleRectItemInfo::GetRVFExtraPropertyCount() + (NoHTMLImageSize ? 1 : 0);
}

void TRVMarkerItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVSimpleRectItemInfo::SaveRVFExtraProperties(Stream);
    if (NoHTMLImageSize) RVWriteExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
}

void TRVMarkerItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name; (void)ForceSameAsPrev;
    // A marker always starts its paragraph: its own paragraph style stands even where the range
    // being saved asks the first item to continue; the continuation is never forced on it.
    const Integer para = AParaNo < 0 ? ParaNo : AParaNo;
    SaveRVFHeaderLine(Stream, ARVData, GetRVFExtraPropertyCount(), para, false, 0);
    SaveRVFExtraProperties(Stream);
}

// ---------------------------------------------------------------- TRVMarkerList

TRVMarkerList::~TRVMarkerList() { Clear(); }

void TRVMarkerList::Clear() {
    rtl::TList::Clear();
    FOwned.clear();
    InvalidateFrom(0);
}

void TRVMarkerList::InvalidateFrom(Integer Index) {
    if (Index < 0) Index = 0;
    if (Index >= FKnown) return;
    FKnown = Index;
    if (Index == 0) {
        FLastOfList.clear();
        FLastStale = false;
    } else {
        FLastStale = true;
    }
}

Integer TRVMarkerList::Add(TRVMarkerItemInfo* Item) {
    // Appending leaves the entries before it as they were.
    return rtl::TList::Add(Item);
}

void TRVMarkerList::Insert(Integer Index, TRVMarkerItemInfo* Item) {
    rtl::TList::Insert(Index, Item);
    InvalidateFrom(Index);
}

void TRVMarkerList::Delete(Integer Index) {
    rtl::TList::Delete(Index);
    InvalidateFrom(Index);
}

void TRVMarkerList::Put(Integer Index, TRVMarkerItemInfo* Item) {
    rtl::TList::Put(Index, Item);
    InvalidateFrom(Index);
}

Integer TRVMarkerList::Remove(TRVMarkerItemInfo* Item) {
    const Integer i = rtl::TList::Remove(Item);
    if (i >= 0) InvalidateFrom(i);
    return i;
}

void TRVMarkerList::Exchange(Integer Index1, Integer Index2) {
    rtl::TList::Exchange(Index1, Index2);
    InvalidateFrom(std::min(Index1, Index2));
}

void TRVMarkerList::Move(Integer CurIndex, Integer NewIndex) {
    rtl::TList::Move(CurIndex, NewIndex);
    InvalidateFrom(std::min(CurIndex, NewIndex));
}

void TRVMarkerList::Pack(Integer From) {
    rtl::TList::Pack(From);
    InvalidateFrom(From);
}

Integer TRVMarkerList::InsertAfter(TRVMarkerItemInfo* InsertMe, TRVMarkerItemInfo* AfterMe) {
    Integer index = 0;
    if (AfterMe) {
        const Integer a = AfterMe->GetIndexInList(this);
        index = a + 1;  // an AfterMe outside the list inserts at 0
    }
    Insert(index, InsertMe);
    InsertMe->FCachedIndexInList = index;
    return index;
}

bool TRVMarkerList::InsertManyAfter(const std::vector<std::pair<Integer, TRVMarkerItemInfo*>>& Entries,
    Integer& LowIndex) {
    LowIndex = -1;
    if (Entries.empty()) return true;
    const Integer n = Count();
    Integer last = -1;
    for (const auto& [after, marker] : Entries) {
        if (after < last || after >= n || !marker) return false;
        last = after;
    }
    const Integer k = static_cast<Integer>(Entries.size());
    // Filled from the end: every old entry moves up by the number of new ones before it.
    items_.resize(static_cast<size_t>(n + k), nullptr);
    Integer src = n - 1, dst = n + k - 1;
    for (Integer j = k - 1; j >= 0; --j) {
        const Integer after = Entries[static_cast<size_t>(j)].first;
        while (src > after) items_[static_cast<size_t>(dst--)] = items_[static_cast<size_t>(src--)];
        items_[static_cast<size_t>(dst--)] = Entries[static_cast<size_t>(j)].second;
    }
    LowIndex = Entries.front().first + 1;
    for (Integer i = LowIndex; i < n + k; ++i)
        if (auto* m = static_cast<TRVMarkerItemInfo*>(items_[static_cast<size_t>(i)])) m->FCachedIndexInList = i;
    InvalidateFrom(LowIndex);
    if (Removing()) FLowIndex = std::min(FLowIndex, LowIndex);
    return true;
}

void TRVMarkerList::Extend(Integer Upto) {
    Upto = std::min(Upto, Count());
    if (Upto <= FKnown) return;
    if (FLastStale) {
        // The run was cut back: the last marker of each list in what is left of it.
        FLastOfList.clear();
        for (Integer j = 0; j < FKnown; ++j) FLastOfList[GetItem(j)->ListNo] = j;
        FLastStale = false;
    }
    if (FPrevSame.size() < static_cast<size_t>(Upto)) {
        const size_t cap = std::max(static_cast<size_t>(Upto), static_cast<size_t>(Count()));
        FPrevSame.resize(cap);
        FParent.resize(cap);
    }
    for (Integer j = FKnown; j < Upto; ++j) {
        const TRVMarkerItemInfo* m = GetItem(j);
        auto [it, added] = FLastOfList.try_emplace(m->ListNo, j);
        const Integer prev = added ? -1 : it->second;
        it->second = j;
        FPrevSame[static_cast<size_t>(j)] = prev;
        // The parent is the previous marker of the list when that one is shallower; otherwise
        // every marker of the list between that one's parent and that one is at its level or
        // deeper, so the search goes on from its parent.
        Integer p = prev;
        while (p >= 0 && GetItem(p)->Level >= m->Level) p = FParent[static_cast<size_t>(p)];
        FParent[static_cast<size_t>(j)] = p;
    }
    FKnown = Upto;
}

Integer TRVMarkerList::FindParentInList(Integer Index, const TRVMarkerItemInfo* Marker) {
    Index = std::clamp(Index, 0, Count());
    if (Removing()) {
        // Blank entries: the plain walk, over what is there.
        for (Integer i = Index - 1; i >= 0; --i) {
            const TRVMarkerItemInfo* m = GetItem(i);
            if (m && m->ListNo == Marker->ListNo && m->Level < Marker->Level) return i;
        }
        return -1;
    }
    if (Index < Count() && GetItem(Index) == Marker) {
        Extend(Index + 1);
        return FParent[static_cast<size_t>(Index)];
    }
    Extend(Index);
    // The nearest earlier marker of Marker's list: from the run's table at its end, else by a
    // step back over the other lists' markers.
    Integer p = -1;
    if (Index == FKnown && !FLastStale) {
        auto it = FLastOfList.find(Marker->ListNo);
        p = it == FLastOfList.end() ? -1 : it->second;
    } else {
        p = Index - 1;
        while (p >= 0 && GetItem(p)->ListNo != Marker->ListNo) --p;
    }
    while (p >= 0 && GetItem(p)->Level >= Marker->Level) p = FParent[static_cast<size_t>(p)];
    return p;
}

bool TRVMarkerList::FindParentMarker(Integer Index, TRVMarkerItemInfo* Marker, TRVMarkerList*& ParentList,
    Integer& ParentIndex) {
    ParentList = nullptr;
    ParentIndex = -1;
    if (!Marker) {
        if (Index < 0 || Index >= Count()) return false;
        Marker = GetItem(Index);
    }
    TRVMarkerList* list = this;
    Integer from = Index;
    // Each list is searched once: a chain of preceding lists that leads back is not followed.
    std::vector<const TRVMarkerList*> seen;
    while (list) {
        const Integer i = list->FindParentInList(from, Marker);
        if (i >= 0) {
            ParentList = list;
            ParentIndex = i;
            return true;
        }
        seen.push_back(list);
        list = list->PrevMarkerList;
        if (list && std::find(seen.begin(), seen.end(), list) != seen.end()) break;
        if (list) from = list->Count();
    }
    return false;
}

void TRVMarkerList::RecalcCounters(Integer StartFrom, TRVStyle* ARVStyle, bool ForAllLists) {
    if (StartFrom < 0) StartFrom = 0;
    // Whatever changed at StartFrom (a list or level) holds from there on.
    InvalidateFrom(StartFrom);
    if (StartFrom >= Count()) return;
    if (Removing()) {
        // The list holds blanks: every list is renumbered from here when the batch closes.
        FLowIndex = std::min(FLowIndex, StartFrom);
        FRecalcAll = true;
        return;
    }
    if (FLockCount >= 1) {
        FNeedRecalc = true;
        return;
    }
    const Integer L = GetItem(StartFrom)->ListNo;
    if (L < 0) return;
    RecalcPass(StartFrom, ARVStyle, L, ForAllLists, nullptr);
}

void TRVMarkerList::RecalcPass(Integer StartFrom, TRVStyle* ARVStyle, Integer L, bool ForAllLists,
    const std::vector<Integer>* Lists) {
    InvalidateFrom(StartFrom);
    for (Integer i = StartFrom; i < Count(); ++i) {
        // The previous marker of each list and the parents, up to this marker.
        Extend(i + 1);
        TRVMarkerItemInfo* M = GetItem(i);
        if (Lists) {
            if (!std::binary_search(Lists->begin(), Lists->end(), M->ListNo)) continue;
            L = M->ListNo;
        } else if (ForAllLists)
            L = M->ListNo;
        else if (M->ListNo != L)
            continue;
        M->FCachedIndexInList = i;
        if (M->Reset) {
            M->Counter = M->StartFrom;
        } else if (TRVListLevel* V = M->GetLevelInfo(ARVStyle)) {
            // Back over the earlier markers of the list: the nearest one at this level continues
            // the count; with a level reset a shallower one (also one of a negative level)
            // restarts it; a deeper one alone counts as one item before this one.
            const bool levelReset = V->Options().Contains(rvloLevelReset);
            Integer counter = V->StartFrom();
            for (Integer j = FPrevSame[static_cast<size_t>(i)]; j >= 0;) {
                TRVMarkerItemInfo* P = GetItem(j);
                if (P->Level == M->Level) {
                    counter = P->Counter + 1;
                    break;
                }
                if (P->Level < M->Level) {
                    if (levelReset) {
                        counter = V->StartFrom();
                        break;
                    }
                    j = FPrevSame[static_cast<size_t>(j)];
                    continue;
                }
                counter = V->StartFrom() + 1;
                // Between a deeper marker and its parent the list holds only deeper markers.
                j = FParent[static_cast<size_t>(j)];
            }
            M->Counter = counter;
        } else {
            M->Counter = 0;
        }
        M->CalcDisplayString(ARVStyle, this, i);
    }
}

void TRVMarkerList::RecalcDisplayStrings(TRVStyle* ARVStyle) {
    if (Removing()) {
        FRedisplay = true;
        return;
    }
    InvalidateFrom(0);
    for (Integer i = 0; i < Count(); ++i) GetItem(i)->CalcDisplayString(ARVStyle, this, i);
}

void TRVMarkerList::LockRecalc() {
    if (FLockCount == 0) FNeedRecalc = false;
    ++FLockCount;
}

void TRVMarkerList::UnlockRecalc(TRVStyle* ARVStyle) {
    if (FLockCount <= 0) return;
    --FLockCount;
    if (FLockCount == 0 && FNeedRecalc) {
        FNeedRecalc = false;
        RecalcCounters(0, ARVStyle, true);
    }
}

bool TRVMarkerList::RemoveInBatch(TRVMarkerItemInfo* Marker) {
    if (!Marker || Marker->FCachedIndexInList < 0) return false;
    const Integer index = Marker->GetIndexInList(this);
    if (index < 0) return false;
    List()[index] = nullptr;
    InvalidateFrom(index);
    Marker->FCachedIndexInList = -1;
    FLowIndex = std::min(FLowIndex, index);
    // Markers of no list are never renumbered (as a removal outside a batch leaves them).
    if (Marker->ListNo >= 0) {
        auto it = std::lower_bound(FRemovedLists.begin(), FRemovedLists.end(), Marker->ListNo);
        if (it == FRemovedLists.end() || *it != Marker->ListNo) FRemovedLists.insert(it, Marker->ListNo);
    }
    return true;
}

void TRVMarkerList::Compact() {
    if (FLowIndex >= Count()) return;
    Pack(FLowIndex);
    for (Integer i = FLowIndex; i < Count(); ++i) static_cast<TRVMarkerItemInfo*>(Get(i))->FCachedIndexInList = i;
}

void TRVMarkerList::EndRemoval(TRVStyle* ARVStyle) {
    if (FRemovalLevel <= 0) return;
    if (--FRemovalLevel > 0) return;
    const Integer low = FLowIndex;
    const bool all = FRecalcAll;
    const bool redisplay = FRedisplay;
    std::vector<Integer> lists;
    lists.swap(FRemovedLists);
    Compact();
    FLowIndex = std::numeric_limits<Integer>::max();
    FRecalcAll = false;
    FRedisplay = false;
    if (all)
        RecalcCounters(low, ARVStyle, true);
    else if (!lists.empty() && low < Count()) {
        if (FLockCount >= 1)
            FNeedRecalc = true;
        else
            RecalcPass(low, ARVStyle, lists.front(), false, &lists);
    }
    if (redisplay) RecalcDisplayStrings(ARVStyle);
}

namespace {
constexpr Integer kMarkerRecordSize = 17;  // ListNo, Level, Reset byte, StartFrom, Counter
}

void TRVMarkerList::SaveToStream(rtl::TStream* Stream, Integer ACount, bool IncludeSize) {
    ACount = std::clamp(ACount, 0, Count());
    if (IncludeSize) Stream->WriteValue<int32_t>(ACount * kMarkerRecordSize + 8);
    Stream->WriteValue<int32_t>(0);
    Stream->WriteValue<int32_t>(ACount);
    for (Integer i = 0; i < ACount; ++i) {
        TRVMarkerItemInfo* m = GetItem(i);
        Stream->WriteValue<int32_t>(m->ListNo);
        Stream->WriteValue<int32_t>(m->Level);
        Stream->WriteValue<uint8_t>(m->Reset ? 1 : 0);
        Stream->WriteValue<int32_t>(m->StartFrom);
        Stream->WriteValue<int32_t>(m->Counter);
    }
}

bool TRVMarkerList::LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool IncludeSize) {
    Clear();
    const Int64 head = IncludeSize ? 12 : 8;
    if (Stream->Remaining() < head) return false;
    Int64 size = -1;
    if (IncludeSize) size = Stream->ReadValue<int32_t>();
    (void)Stream->ReadValue<int32_t>();  // reserved
    const Int64 count = Stream->ReadValue<int32_t>();
    // The count is checked against the bytes that remain (and the stored size) before anything
    // is made.
    if (count < 0 || count * kMarkerRecordSize > Stream->Remaining()) return false;
    if (IncludeSize && size != count * kMarkerRecordSize + 8) return false;
    FOwned.reserve(static_cast<size_t>(count));
    for (Int64 i = 0; i < count; ++i) {
        const Integer listNo = Stream->ReadValue<int32_t>();
        const Integer level = Stream->ReadValue<int32_t>();
        const bool reset = Stream->ReadValue<uint8_t>() != 0;
        const Integer startFrom = Stream->ReadValue<int32_t>();
        const Integer counter = Stream->ReadValue<int32_t>();
        auto m = std::make_unique<TRVMarkerItemInfo>(ARVData, listNo, std::min(level, RVMaxMarkerLevel), startFrom, reset);
        m->Counter = counter;
        m->FCachedIndexInList = static_cast<Integer>(i);
        Add(m.get());
        FOwned.push_back(std::move(m));
    }
    return true;
}

void TRVMarkerList::SaveTextToStream(rtl::TStream* Stream, Integer ACount) {
    rtl::TMemoryStream tmp;
    SaveToStream(&tmp, ACount, false);
    RVWriteLine(Stream, RVEncodeStreamToHex(&tmp));
}

bool TRVMarkerList::LoadText(const TRVRawByteString& s, TCustomRVData* ARVData) {
    Clear();
    rtl::TMemoryStream tmp;
    if (!RVDecodeHexToStream(s, &tmp)) return false;
    tmp.SetPosition(0);
    return LoadFromStream(&tmp, ARVData, false);
}

bool TRVMarkerList::LoadBinary(const TRVRawByteString& s, TCustomRVData* ARVData) {
    Clear();
    rtl::TMemoryStream tmp;
    tmp.WriteBytes(s);
    tmp.SetPosition(0);
    return LoadFromStream(&tmp, ARVData, false);
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVMarkerInitialization() {
    TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
    b.Marker = RVItemClassOf<TRVMarkerItemInfo>();
    if (TRVItemFactory* f = RVGetExistingItemFactory())
        if (!f->MarkerItemClass) f->MarkerItemClass = b.Marker;
}
