// Paragraph styles and tab stops: defaults, copying, comparison, similarity, modified-property
// bookkeeping, unit conversion, INI keys, stream properties and the collection's searches.
#include <algorithm>
#include <cstring>

#include "style/fmxRVStyle.h"
#include "style/fmxRVStylePropNames.h"
#include "foundation/fmxRVInputError.h"
#include "style/fmxRVStyleSearch.h"

using namespace rtl;

// Holds paragraph formatting as styles in an indexed list, each style with its own tab stops
// ordered by position. Sets of property numbers steer the work: they say what to compare, copy,
// report as changed or write to INI. A tab that moves either sorts its list at once or marks it
// for sorting when the open update ends, because lookup by position is a binary search. A search
// for an equal style tries the suggested index first, then a hashed index or a plain scan, and a
// full comparison decides. An index out of range yields one shared placeholder style instead of a
// failure.
const std::vector<String>& RVParaInfoPropertyNames() {
    // The place of a name in this list is the number of its TRVParaInfoProperty:
    // TParaInfo::DefineProperties casts the list index straight to the enum when reading and hands
    // the set's bit mask over with this list when writing. A new name must therefore go in at the
    // same place as its enum value, or streams will be read as other properties.
    static const std::vector<String> names{
        u"rvpiFirstIndent", u"rvpiLeftIndent", u"rvpiRightIndent", u"rvpiSpaceBefore", u"rvpiSpaceAfter",
        u"rvpiAlignment", u"rvpiLastLineAlignment", u"rvpiNextParaNo", u"rvpiDefStyleNo", u"rvpiLineSpacing",
        u"rvpiLineSpacingType", u"rvpiBackground_Color", u"rvpiBackground_Opacity", u"rvpiBackground_BO_Left",
        u"rvpiBackground_BO_Top", u"rvpiBackground_BO_Right", u"rvpiBackground_BO_Bottom", u"rvpiBorder_Color",
        u"rvpiBorder_Style", u"rvpiBorder_Width", u"rvpiBorder_InternalWidth", u"rvpiBorder_BO_Left",
        u"rvpiBorder_BO_Top", u"rvpiBorder_BO_Right", u"rvpiBorder_BO_Bottom", u"rvpiBorder_Vis_Left",
        u"rvpiBorder_Vis_Top", u"rvpiBorder_Vis_Right", u"rvpiBorder_Vis_Bottom", u"rvpiNoWrap", u"rvpiReadOnly",
        u"rvpiStyleProtect", u"rvpiDoNotWantReturns", u"rvpiKeepLinesTogether", u"rvpiKeepWithNext",
        u"rvpiWidowOrphanControl", u"rvpiTabs", u"rvpiBiDiMode", u"rvpiOutlineLevel", u"rvpiCustom", u"rvpiCustom2",
        u"rvpiCustom3", u"rvpiCustom4", u"rvpiCustom5", u"rvpiContextualSpacing", u"rvpiCollapseSpacing"};
    return names;
}

namespace {

// Indexed by the number of the TRVParaOption, so the order must follow that enum. SaveToINI and
// LoadFromINI share this table; changing a word here means that values stored under the old key
// are no longer found and the option loads as off.
const char16_t* const kOptionKeys[RVParaOptionCount] = {
    u"NoWrap", u"ReadOnly", u"StyleProtect", u"DoNotWantReturns", u"KeepLinesTogether", u"KeepWithNext",
    u"WidowOrphanControl", u"ContextualSpacing", u"CollapseSpacing"};

// The property of option i: the first seven options have theirs in a row; the spacing options
// came later and have theirs at the end of the property list.
TRVParaInfoProperty OptionProp(int i) {
    // Option 2 (StyleProtect) gives rvpiNoWrap + 2, which is rvpiStyleProtect. Option 8
    // (CollapseSpacing) is past the first run and gives rvpiContextualSpacing + 1, which is
    // rvpiCollapseSpacing. Both runs must keep the same order in the two enums.
    return static_cast<TRVParaInfoProperty>(i <= rvpaoWidowOrphanControl ? rvpiNoWrap + i
                                                                          : rvpiContextualSpacing + (i - rvpaoContextualSpacing));
}

// The key of the search index: plain properties that every full comparison looks at.
uint64_t ParaSearchKey(const TParaInfo* p) {
    // Two styles that are equal in a full comparison must get the same key, so only values that
    // TParaInfo::IsEqual compares may be folded in. Border, background, tabs and the style
    // template are left out, which means that different styles can share a key and a hit still has
    // to be confirmed by a real comparison.
    uint64_t h = 0xCBF29CE484222325ull;
    // Values are narrowed to uint32_t before they are widened. A negative indent such as -1 then
    // stays 0xFFFFFFFF in its own half; widened directly, its sign bits would fill the other half
    // and wipe out the second value.
    h = RVFoldSearchKey(h, uint32_t(p->FirstIndent()) | (uint64_t(uint32_t(p->LeftIndent())) << 32));
    h = RVFoldSearchKey(h, uint32_t(p->RightIndent()) | (uint64_t(uint32_t(p->SpaceBefore())) << 32));
    h = RVFoldSearchKey(h, uint32_t(p->SpaceAfter()) | (uint64_t(uint32_t(p->LineSpacing())) << 32));
    h = RVFoldSearchKey(h, p->Alignment() | (p->LastLineAlignment() << 4) | (p->LineSpacingType() << 8) |
                        (uint64_t(p->Options().ToMask()) << 12) | (uint64_t(p->BiDiMode()) << 20));
    h = RVFoldSearchKey(h, uint32_t(p->OutlineLevel()) | (uint64_t(uint32_t(p->NextParaNo())) << 32));
    h = RVFoldSearchKey(h, uint32_t(p->DefStyleNo()));
    return h;
}

}  // namespace

TRVParaInfoProperties RVAllParaInfoProperties() {
    // Sets one bit for each property: a count of 3 would give (1 << 3) - 1 = 7, bits 0 to 2. This
    // works only while the count stays below 64, since a shift by the full width of the type is
    // undefined.
    return TRVParaInfoProperties::FromMask((uint64_t(1) << RVParaInfoPropertyCount) - 1);
}

// ---------------------------------------------------------------- TRVTabInfo

const TPropList& TRVTabInfo::PublishedProperties() const {
    using C = TRVTabInfo;
    // Built on the first call and shared by all tabs afterwards, so the list must not depend on
    // the state of one object.
    static const TPropList props = InheritProperties(
        TCollectionItem::PublishedProperties(),
        {IntegerProperty<C>(u"Position", &C::Position, &C::SetPosition),
         StringProperty<C>(u"Leader", &C::Leader, &C::SetLeader),
         EnumProperty<C, TRVTabAlign>(u"Align", &C::Align, &C::SetAlign,
                                      {u"rvtaLeft", u"rvtaRight", u"rvtaCenter", u"rvtaDecimal"}, rvtaLeft)});
    return props;
}

// Setting the position can move the tab to another index in its list, because the list is kept in
// order for Find. Code that walks a list by index while changing positions should open an update
// first, as ConvertToDifferentUnits does. An unchanged value returns early and causes no sort.
void TRVTabInfo::SetPosition(TRVStyleLength Value) {
    if (Value == FPosition) return;
    FPosition = Value;
    // A tab that belongs to no collection, or to one of another type, fails the cast and just
    // keeps its new position.
    if (auto* tabs = dynamic_cast<TRVTabInfos*>(Collection())) {
        // Inside an update (reading a stream, converting units) the sort waits for its end.
        if (tabs->UpdateCount() > 0)
            tabs->FNeedsSort = true;
        else
            tabs->SortTabs();
    }
}

void TRVTabInfo::Assign(const TPersistent* Source) {
    if (auto* t = dynamic_cast<const TRVTabInfo*>(Source)) {
        // The position goes through its setter so that the owning list is put back in order; the
        // other two fields have no influence on the order and are copied directly. The sort moves
        // the item within the list but not the object, so the lines after it still write to the
        // right tab.
        SetPosition(t->FPosition);
        FAlign = t->FAlign;
        FLeader = t->FLeader;
        return;
    }
    TCollectionItem::Assign(Source);
}

String TRVTabInfo::GetDisplayName() const {
    static const char16_t* const words[4] = {u"left", u"right", u"center", u""};
    // A left tab at 48 with the leader "." reads "left at 48 (......)": the leader is repeated six
    // times to show what the filled gap looks like. An alignment outside the enum falls back to
    // the first word, which keeps the array access in range.
    String r = String(words[FAlign <= rvtaDecimal ? FAlign : 0]) + u" at " + IntToStr(FPosition);
    if (!FLeader.empty()) {
        r += u" (";
        for (int i = 0; i < 6; ++i) r += FLeader;
        r += u")";
    }
    return r;
}

bool TRVTabInfo::IsEqual(const TRVTabInfo& Value) const {
    return FPosition == Value.FPosition && FAlign == Value.FAlign && FLeader == Value.FLeader;
}

Integer TRVTabInfo::SimilarityValue(const TRVTabInfo& Value, Integer Wht) const {
    // Wht is the number of units in a pixel, as passed down by the paragraph style, so the weight
    // of a distance shrinks as units get finer: 200 for 1 unit, 13 for 15 units. The zero test
    // prevents a division by zero and then gives distance no weight. Equal alignment and leader
    // add at most 150.
    Integer r = RVIntSimilarityValue(FPosition, Value.FPosition, Wht != 0 ? 200 / Wht : 0);
    if (FAlign == Value.FAlign) r += 100;
    if (FLeader == Value.FLeader) r += 50;
    return r;
}

void TRVTabInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Pos"), FPosition, 0);
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Align"), FAlign, 0);
    RVWriteUnicodeStringToINI(ini, Section, RVFormatKey(fs, u"Leader"), FLeader, String());
}

void TRVTabInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    // The setter is used although the whole list is being loaded. TRVTabInfos::LoadFromINI holds
    // an update open, so this only marks the list for sorting.
    SetPosition(RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Pos"), 0));
    Integer a = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Align"), 0);
    // The stored number is checked before the cast, so a value such as 7 or -1 becomes a left tab
    // and not an enum value that no other code expects.
    FAlign = (a >= 0 && a <= rvtaDecimal) ? static_cast<TRVTabAlign>(a) : rvtaLeft;
    FLeader = RVReadUnicodeStringFromINI(ini, Section, RVFormatKey(fs, u"Leader"), String());
}

// ---------------------------------------------------------------- TRVTabInfos

TRVTabInfos::TRVTabInfos(TPersistent* AOwner) : TCollection(ClassOf<TRVTabInfo>()), FOwner(AOwner) {}

void TRVTabInfos::SortTabs() {
    // Cleared before the early return too, so that the mark is gone whichever way the method ends.
    FNeedsSort = false;
    bool sorted = true;
    // One pass finds out whether there is anything to do. Equal neighbours count as sorted: 10,
    // 20, 20 returns without a sort, while 10, 30, 20 stops at the last pair and goes on to
    // SortItems. The comparison given to the sort is strict, as sorting functions require.
    for (Integer i = 1; i < Count() && sorted; ++i) sorted = GetItem(i - 1)->Position() <= GetItem(i)->Position();
    if (sorted) return;
    SortItems([](const TCollectionItem* a, const TCollectionItem* b) {
        return static_cast<const TRVTabInfo*>(a)->Position() < static_cast<const TRVTabInfo*>(b)->Position();
    });
}

void TRVTabInfos::Update(TCollectionItem* Item) {
    (void)Item;
    // Carries out the sort that was put off while an update was open. With the mark not set, a
    // change notification costs only this test.
    if (FNeedsSort) SortTabs();
}

// Tabs are compared pair by pair at the same index, which relies on both lists being in order of
// position. Two tabs at one position but in a different order make the lists unequal.
bool TRVTabInfos::IsEqual(const TRVTabInfos& Value) const {
    if (Count() != Value.Count()) return false;
    for (Integer i = 0; i < Count(); ++i)
        if (!GetItem(i)->IsEqual(*Value.GetItem(i))) return false;
    return true;
}

// Returns the index of the tab at exactly this position, or -1. It halves the range, so the list
// must be sorted: in 10, 20, 30, 40 a search for 30 looks at index 1 (20), moves lo to 2 and finds
// it there. While a sort is still pending inside an update, a tab can be missed. If several tabs
// share the position, it may return whichever it hits first. An empty list starts with hi at -1
// and skips the loop.
Integer TRVTabInfos::Find(TRVStyleLength Position) const {
    Integer lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        Integer mid = lo + (hi - lo) / 2;
        TRVStyleLength p = GetItem(mid)->Position();
        if (p == Position) return mid;
        if (p < Position) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

// Keeps a tab only if Value has one that is equal in position, alignment and leader. With 10 left
// and 20 left here, and 10 left and 20 right in Value, only the tab at 10 remains.
void TRVTabInfos::Intersect(const TRVTabInfos& Value) {
    // Runs from the end because Delete shifts the later items down; going forward would skip the
    // tab after each deleted one.
    for (Integer i = Count() - 1; i >= 0; --i) {
        Integer j = Value.Find(GetItem(i)->Position());
        if (j < 0 || !GetItem(i)->IsEqual(*Value.GetItem(j))) Delete(i);
    }
}

// Merges by position, and the source wins where both have a tab: 10 left here, with 10 right and
// 30 left in Source, becomes 10 right and 30 left. Tabs at positions that Source does not mention
// stay as they are.
void TRVTabInfos::AddFrom(const TRVTabInfos& Source) {
    for (Integer i = 0; i < Source.Count(); ++i) {
        const TRVTabInfo* s = Source.GetItem(i);
        Integer j = Find(s->Position());
        if (j >= 0) GetItem(j)->Assign(s);
        else Add()->Assign(s);
    }
}

// The list holds positions, not indexes, so earlier deletions do not upset later ones. A position
// without a tab is passed over: from 10 and 20, the list 20, 99 leaves just 10.
void TRVTabInfos::DeleteList(const TRVIntegerList& Positions) {
    for (Integer i = 0; i < Positions.Count(); ++i) {
        Integer j = Find(Positions.Get(i));
        if (j >= 0) Delete(j);
    }
}

// Scores the tabs that can be paired by index and then takes off 400 for each tab left without a
// partner. For 3 and 5 tabs the second step gives 800 * 3 - 400 * 3 - 400 * 5 = -800, which is two
// unpaired tabs. Two empty lists score 0. The sum is built in 64 bits and limited only at the end.
Integer TRVTabInfos::SimilarityValue(const TRVTabInfos& Value, Integer Wht) const {
    Integer m = std::min(Count(), Value.Count());
    Int64 r = 0;
    for (Integer i = 0; i < m; ++i) r += GetItem(i)->SimilarityValue(*Value.GetItem(i), Wht);
    r += Int64(800) * m - Int64(400) * Count() - Int64(400) * Value.Count();
    // Held within the bound of a single similarity term, so that a style's sum cannot overflow.
    return static_cast<Integer>(std::clamp<Int64>(r, -10000000, 10000000));
}

void TRVTabInfos::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    BeginUpdate();
    // Positions change without re-sorting one by one; the list is sorted once at the end.
    for (Integer i = 0; i < Count(); ++i) {
        TRVTabInfo* t = GetItem(i);
        t->SetPosition(ARVStyle->GetAsDifferentUnitsEx(t->Position(), OldUnits, NewUnits));
    }
    // Set even if no position changed, which is cheap: SortTabs first checks the order and returns
    // if it still holds. It has to come before EndUpdate, whose notification is what triggers the
    // sort.
    FNeedsSort = true;
    EndUpdate();
}

void TRVTabInfos::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"TabCount"), Count(), 0);
    // The prefix keeps its own %s open for the names that TRVTabInfo adds (Pos, Align, Leader),
    // and the tab's index is appended after it. The loader builds the same prefix, so the two must
    // be changed together.
    String prefix = RVFormatKey(fs, String()) + u"Tab%s";
    for (Integer i = 0; i < Count(); ++i) GetItem(i)->SaveToINI(ini, Section, prefix + IntToStr(i));
}

void TRVTabInfos::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    BeginUpdate();
    Clear();
    // The count comes from the file and is limited before it controls the loop: a negative number
    // gives no tabs, and a huge one stops at RVINIMaxTabCount.
    Integer n = std::clamp(RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"TabCount"), 0), 0, RVINIMaxTabCount);
    String prefix = RVFormatKey(fs, String()) + u"Tab%s";
    for (Integer i = 0; i < n; ++i) Add()->LoadFromINI(ini, Section, prefix + IntToStr(i));
    FNeedsSort = true;
    EndUpdate();
}

// ---------------------------------------------------------------- TCustomRVParaInfo

TCustomRVParaInfo::TCustomRVParaInfo()
    : FBorder(std::make_unique<TRVBorder>(this)),
      FBackground(std::make_unique<TRVBackgroundRect>(this)),
      FTabs(std::make_unique<TRVTabInfos>(this)) {
    FStyleName = GetDefaultStyleName();
}

TCustomRVParaInfo::~TCustomRVParaInfo() = default;

const TPropList& TCustomRVParaInfo::PublishedProperties() const {
    using C = TCustomRVParaInfo;
    // The defaults listed here agree with the values set by ResetMainProperties, for example 100
    // for LineSpacing and 0 for the indents. A default changed in one place has to be changed in
    // the other, and in CalculateModifiedProperties2 and the INI methods as well.
    static const TPropList props = InheritProperties(
        TCustomFontOrParaRVInfo::PublishedProperties(),
        {IntegerProperty<C>(u"FirstIndent", &C::FirstIndent, &C::SetFirstIndent, 0),
         IntegerProperty<C>(u"LeftIndent", &C::LeftIndent, &C::SetLeftIndent, 0),
         IntegerProperty<C>(u"RightIndent", &C::RightIndent, &C::SetRightIndent, 0),
         IntegerProperty<C>(u"SpaceBefore", &C::SpaceBefore, &C::SetSpaceBefore, 0),
         IntegerProperty<C>(u"SpaceAfter", &C::SpaceAfter, &C::SetSpaceAfter, 0),
         IntegerProperty<C>(u"LineSpacing", &C::LineSpacing, &C::SetLineSpacing, 100),
         EnumProperty<C, TRVLineSpacingType>(
             u"LineSpacingType", &C::LineSpacingType, &C::SetLineSpacingType,
             {u"rvlsPercent", u"rvlsSpaceBetween", u"rvlsLineHeightAtLeast", u"rvlsLineHeightExact"}, rvlsPercent),
         EnumProperty<C, TRVAlignment>(u"Alignment", &C::Alignment, &C::SetAlignment,
                                       {u"rvaLeft", u"rvaRight", u"rvaCenter", u"rvaJustify", u"rvaDistribute"},
                                       rvaLeft),
         EnumProperty<C, TRVLastLineAlignment>(
             u"LastLineAlignment", &C::LastLineAlignment, &C::SetLastLineAlignment,
             {u"rvllaDefault", u"rvllaLeft", u"rvllaRight", u"rvllaCenter", u"rvllaJustify"}, rvllaDefault),
         ObjectProperty<C>(u"Border", [](const C* p) -> TPersistent* { return p->Border(); }, nullptr),
         ObjectProperty<C>(u"Background", [](const C* p) -> TPersistent* { return p->Background(); }, nullptr),
         SetProperty<C, TRVParaOptions>(u"Options", &C::Options, &C::SetOptions,
                                        {u"rvpaoNoWrap", u"rvpaoReadOnly", u"rvpaoStyleProtect",
                                         u"rvpaoDoNotWantReturns", u"rvpaoKeepLinesTogether", u"rvpaoKeepWithNext",
                                         u"rvpaoWidowOrphanControl", u"rvpaoContextualSpacing",
                                         u"rvpaoCollapseSpacing"},
                                        TRVParaOptions()),
         EnumProperty<C, TRVBiDiMode>(u"BiDiMode", &C::BiDiMode, &C::SetBiDiMode,
                                      {u"rvbdUnspecified", u"rvbdLeftToRight", u"rvbdRightToLeft"}, rvbdUnspecified),
         IntegerProperty<C>(u"OutlineLevel", &C::OutlineLevel, &C::SetOutlineLevel, 0),
         ObjectProperty<C>(u"Tabs", [](const C* p) -> TPersistent* { return p->Tabs(); }, nullptr)});
    return props;
}

// Copies the contents of border, background and tabs into the objects this style already owns, so
// two styles never share them. There is no return inside the branch: the base class gets its turn
// for a source of any class.
void TCustomRVParaInfo::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TCustomRVParaInfo*>(Source)) {
        FFirstIndent = s->FFirstIndent;
        FLeftIndent = s->FLeftIndent;
        FRightIndent = s->FRightIndent;
        // The two spaces go through their setters here, as they do when selected properties are
        // copied, units converted or INI values read. Keep to that, so that whatever the setters
        // enforce also holds for values that come from elsewhere.
        SetSpaceBefore(s->FSpaceBefore);
        SetSpaceAfter(s->FSpaceAfter);
        FLineSpacing = s->FLineSpacing;
        FLineSpacingType = s->FLineSpacingType;
        FAlignment = s->FAlignment;
        FLastLineAlignment = s->FLastLineAlignment;
        FBorder->Assign(s->FBorder.get());
        FBackground->Assign(s->FBackground.get());
        FOptions = s->FOptions;
        FBiDiMode = s->FBiDiMode;
        FOutlineLevel = s->FOutlineLevel;
        FTabs->Assign(s->FTabs.get());
    }
    TCustomFontOrParaRVInfo::Assign(Source);
}

// These values are also the baseline against which CalculateModifiedProperties2 reports a property
// as modified. The fields are written directly, so StyleChanged is called once at the end to
// announce the whole change.
void TCustomRVParaInfo::ResetMainProperties() {
    FFirstIndent = FLeftIndent = FRightIndent = FSpaceBefore = FSpaceAfter = 0;
    FLineSpacing = 100;
    FLineSpacingType = rvlsPercent;
    FAlignment = rvaLeft;
    FLastLineAlignment = rvllaDefault;
    FOptions = {};
    FBiDiMode = rvbdUnspecified;
    FOutlineLevel = 0;
    FTabs->Clear();
    StyleChanged();
}

void TCustomRVParaInfo::ResetBorderAndBackProperties() {
    FBackground->Reset();
    FBorder->Reset();
}

void TCustomRVParaInfo::Reset() {
    TCustomFontOrParaRVInfo::Reset();
    ResetMainProperties();
    ResetBorderAndBackProperties();
}

// Compares with nothing ignored; the two flags have no effect at this level. A null value or one
// of another class makes the cast fail and counts as different.
bool TCustomRVParaInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    (void)IgnoreReferences, (void)IgnoreID;
    auto* p = dynamic_cast<const TCustomRVParaInfo*>(Value);
    if (!p) return false;
    return IsEqual(p, TRVParaInfoProperties());
}

bool TCustomRVParaInfo::IsEqual(const TCustomRVParaInfo* Value, const TRVParaInfoProperties& I) const {
    const TCustomRVParaInfo& v = *Value;
    auto ok = [&](TRVParaInfoProperty p, bool equal) { return I.Contains(p) || equal; };
    if (!(ok(rvpiAlignment, FAlignment == v.FAlignment) &&
          ok(rvpiLastLineAlignment, FLastLineAlignment == v.FLastLineAlignment) &&
          ok(rvpiFirstIndent, FFirstIndent == v.FFirstIndent) && ok(rvpiLeftIndent, FLeftIndent == v.FLeftIndent) &&
          ok(rvpiRightIndent, FRightIndent == v.FRightIndent) && ok(rvpiSpaceBefore, FSpaceBefore == v.FSpaceBefore) &&
          ok(rvpiSpaceAfter, FSpaceAfter == v.FSpaceAfter) && ok(rvpiLineSpacing, FLineSpacing == v.FLineSpacing) &&
          ok(rvpiLineSpacingType, FLineSpacingType == v.FLineSpacingType)))
        return false;
    // Options are compared one at a time rather than as a whole set, because each of them has its
    // own property and can be ignored separately.
    for (int i = 0; i < RVParaOptionCount; ++i) {
        auto o = static_cast<TRVParaOption>(i);
        if (!ok(OptionProp(i), FOptions.Contains(o) == v.FOptions.Contains(o))) return false;
    }
    return ok(rvpiBiDiMode, FBiDiMode == v.FBiDiMode) && ok(rvpiOutlineLevel, FOutlineLevel == v.FOutlineLevel) &&
           ok(rvpiTabs, FTabs->IsEqual(*v.FTabs)) && FBackground->IsEqual_Para(*v.FBackground, I) &&
           FBorder->IsEqual_Para(*v.FBorder, I);
}

// Copies just the properties named in P and leaves the others alone. Background and border get the
// whole set and pick out what concerns them. Source must not be null.
void TCustomRVParaInfo::AssignSelectedProperties(const TCustomRVParaInfo* Source, const TRVParaInfoProperties& P) {
    const TCustomRVParaInfo& s = *Source;
    if (P.Contains(rvpiFirstIndent)) FFirstIndent = s.FFirstIndent;
    if (P.Contains(rvpiLeftIndent)) FLeftIndent = s.FLeftIndent;
    if (P.Contains(rvpiRightIndent)) FRightIndent = s.FRightIndent;
    if (P.Contains(rvpiSpaceBefore)) SetSpaceBefore(s.FSpaceBefore);
    if (P.Contains(rvpiSpaceAfter)) SetSpaceAfter(s.FSpaceAfter);
    if (P.Contains(rvpiAlignment)) FAlignment = s.FAlignment;
    if (P.Contains(rvpiLastLineAlignment)) FLastLineAlignment = s.FLastLineAlignment;
    // Value and type travel together even if only one is asked for, because the number means
    // nothing without its type: 150 is a percentage under rvlsPercent but a length under the other
    // types. Copying one alone could turn a spacing of 150 percent into 150 units.
    if (P.Contains(rvpiLineSpacing) || P.Contains(rvpiLineSpacingType)) {
        FLineSpacing = s.FLineSpacing;
        FLineSpacingType = s.FLineSpacingType;
    }
    FBackground->AssignValidProperties(*s.FBackground, P);
    FBorder->AssignValidProperties(*s.FBorder, P);
    for (int i = 0; i < RVParaOptionCount; ++i)
        if (P.Contains(OptionProp(i))) {
            auto o = static_cast<TRVParaOption>(i);
            // An option that is off in the source has to be removed here too; only including would
            // let selected options be switched on but not off.
            if (s.FOptions.Contains(o)) FOptions.Include(o);
            else FOptions.Exclude(o);
        }
    if (P.Contains(rvpiTabs)) FTabs->Assign(s.FTabs.get());
    if (P.Contains(rvpiBiDiMode)) FBiDiMode = s.FBiDiMode;
    if (P.Contains(rvpiOutlineLevel)) FOutlineLevel = s.FOutlineLevel;
    StyleChanged();
}

// Reports the properties in which this style differs from Source, limited to PP. The references to
// other styles (rvpiNextParaNo, rvpiDefStyleNo) and the custom properties are not tested, so they
// are never in the result.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties(const TCustomRVParaInfo* Source,
    const TRVParaInfoProperties& PP) const {
    TRVParaInfoProperties r;
    const TCustomRVParaInfo& s = *Source;
    auto test = [&](TRVParaInfoProperty p, bool differs) {
        if (differs && PP.Contains(p)) r.Include(p);
    };
    test(rvpiFirstIndent, FFirstIndent != s.FFirstIndent);
    test(rvpiLeftIndent, FLeftIndent != s.FLeftIndent);
    test(rvpiRightIndent, FRightIndent != s.FRightIndent);
    test(rvpiSpaceBefore, FSpaceBefore != s.FSpaceBefore);
    test(rvpiSpaceAfter, FSpaceAfter != s.FSpaceAfter);
    test(rvpiAlignment, FAlignment != s.FAlignment);
    test(rvpiLastLineAlignment, FLastLineAlignment != s.FLastLineAlignment);
    // One of the two line spacing properties in PP is enough, and a difference in either value
    // reports both. If PP holds only rvpiLineSpacing and just the types differ, the result still
    // contains rvpiLineSpacingType, in line with AssignSelectedProperties, which copies the pair
    // as one.
    if ((PP.Contains(rvpiLineSpacing) || PP.Contains(rvpiLineSpacingType)) &&
        (FLineSpacing != s.FLineSpacing || FLineSpacingType != s.FLineSpacingType))
        r.Include(rvpiLineSpacing).Include(rvpiLineSpacingType);
    const TRVBackgroundRect &b1 = *FBackground, &b2 = *s.FBackground;
    test(rvpiBackground_Color, b1.Color() != b2.Color());
    test(rvpiBackground_Opacity, b1.Opacity() != b2.Opacity());
    test(rvpiBackground_BO_Left, b1.BorderOffsets()->Left() != b2.BorderOffsets()->Left());
    test(rvpiBackground_BO_Top, b1.BorderOffsets()->Top() != b2.BorderOffsets()->Top());
    test(rvpiBackground_BO_Right, b1.BorderOffsets()->Right() != b2.BorderOffsets()->Right());
    test(rvpiBackground_BO_Bottom, b1.BorderOffsets()->Bottom() != b2.BorderOffsets()->Bottom());
    const TRVBorder &d1 = *FBorder, &d2 = *s.FBorder;
    test(rvpiBorder_Style, d1.Style() != d2.Style());
    test(rvpiBorder_Color, d1.Color() != d2.Color());
    test(rvpiBorder_Width, d1.Width() != d2.Width());
    test(rvpiBorder_InternalWidth, d1.InternalWidth() != d2.InternalWidth());
    test(rvpiBorder_BO_Left, d1.BorderOffsets()->Left() != d2.BorderOffsets()->Left());
    test(rvpiBorder_BO_Top, d1.BorderOffsets()->Top() != d2.BorderOffsets()->Top());
    test(rvpiBorder_BO_Right, d1.BorderOffsets()->Right() != d2.BorderOffsets()->Right());
    test(rvpiBorder_BO_Bottom, d1.BorderOffsets()->Bottom() != d2.BorderOffsets()->Bottom());
    test(rvpiBorder_Vis_Left, d1.VisibleBorders()->Left() != d2.VisibleBorders()->Left());
    test(rvpiBorder_Vis_Top, d1.VisibleBorders()->Top() != d2.VisibleBorders()->Top());
    test(rvpiBorder_Vis_Right, d1.VisibleBorders()->Right() != d2.VisibleBorders()->Right());
    test(rvpiBorder_Vis_Bottom, d1.VisibleBorders()->Bottom() != d2.VisibleBorders()->Bottom());
    for (int i = 0; i < RVParaOptionCount; ++i) {
        auto o = static_cast<TRVParaOption>(i);
        test(OptionProp(i), FOptions.Contains(o) != s.FOptions.Contains(o));
    }
    test(rvpiTabs, !FTabs->IsEqual(*s.FTabs));
    test(rvpiBiDiMode, FBiDiMode != s.FBiDiMode);
    test(rvpiOutlineLevel, FOutlineLevel != s.FOutlineLevel);
    return r;
}

// Does the same without a second style: a property is reported if it differs from its default. The
// constants must therefore follow the reset values.
TRVParaInfoProperties TCustomRVParaInfo::CalculateModifiedProperties2(const TRVParaInfoProperties& PP) const {
    TRVParaInfoProperties r;
    auto test = [&](TRVParaInfoProperty p, bool differs) {
        if (differs && PP.Contains(p)) r.Include(p);
    };
    test(rvpiFirstIndent, FFirstIndent != 0);
    test(rvpiLeftIndent, FLeftIndent != 0);
    test(rvpiRightIndent, FRightIndent != 0);
    test(rvpiSpaceBefore, FSpaceBefore != 0);
    test(rvpiSpaceAfter, FSpaceAfter != 0);
    test(rvpiAlignment, FAlignment != rvaLeft);
    test(rvpiLastLineAlignment, FLastLineAlignment != rvllaDefault);
    // A change in either value marks both properties, but here each one still has to be in PP by
    // itself.
    if (FLineSpacing != 100 || FLineSpacingType != rvlsPercent) {
        test(rvpiLineSpacing, true);
        test(rvpiLineSpacingType, true);
    }
    const TRVBackgroundRect& b = *FBackground;
    test(rvpiBackground_Color, b.Color() != rvclNone);
    test(rvpiBackground_Opacity, b.Opacity() != 100000);
    test(rvpiBackground_BO_Left, b.BorderOffsets()->Left() != 0);
    test(rvpiBackground_BO_Top, b.BorderOffsets()->Top() != 0);
    test(rvpiBackground_BO_Right, b.BorderOffsets()->Right() != 0);
    test(rvpiBackground_BO_Bottom, b.BorderOffsets()->Bottom() != 0);
    const TRVBorder& d = *FBorder;
    test(rvpiBorder_Style, d.Style() != rvbNone);
    test(rvpiBorder_Color, d.Color() != rvclBlack);
    test(rvpiBorder_Width, d.Width() != 1);
    test(rvpiBorder_InternalWidth, d.InternalWidth() != 1);
    test(rvpiBorder_BO_Left, d.BorderOffsets()->Left() != 0);
    test(rvpiBorder_BO_Top, d.BorderOffsets()->Top() != 0);
    test(rvpiBorder_BO_Right, d.BorderOffsets()->Right() != 0);
    test(rvpiBorder_BO_Bottom, d.BorderOffsets()->Bottom() != 0);
    // Border sides are visible by default, so here it is the hidden side that counts as a change.
    test(rvpiBorder_Vis_Left, !d.VisibleBorders()->Left());
    test(rvpiBorder_Vis_Top, !d.VisibleBorders()->Top());
    test(rvpiBorder_Vis_Right, !d.VisibleBorders()->Right());
    test(rvpiBorder_Vis_Bottom, !d.VisibleBorders()->Bottom());
    for (int i = 0; i < RVParaOptionCount; ++i) test(OptionProp(i), FOptions.Contains(static_cast<TRVParaOption>(i)));
    test(rvpiTabs, FTabs->Count() > 0);
    test(rvpiBiDiMode, FBiDiMode != rvbdUnspecified);
    test(rvpiOutlineLevel, FOutlineLevel != 0);
    return r;
}

// Tells whether the lines are set apart from plain spacing. For a percentage the neutral value is
// 100, so both 150 and 80 count; for the length types it is 0, and any positive value counts.
bool TCustomRVParaInfo::HasExtraLineSpacing() const {
    return FLineSpacingType == rvlsPercent ? FLineSpacing != 100 : FLineSpacing > 0;
}

namespace {
// Space minus the room a border side takes (its total width and a positive offset), never below 0.
TRVStyleLength SpaceOutside(TRVStyleLength Space, const TRVBorder& B, bool Visible, TRVStyleLength Offset) {
    // With a space of 10, a total border width of 3 and an offset of 2, the result is 10 - 5 = 5;
    // with a space of 4 it is 0. A negative offset does not give room back. The sum is kept in 64
    // bits so that large widths and offsets do not overflow. A border that is hidden or has no
    // style or width takes no room.
    Int64 room = 0;
    if (B.Style() != rvbNone && B.Width() > 0 && Visible) {
        room = B.GetTotalWidth();
        if (Offset > 0) room += Offset;
    }
    return static_cast<TRVStyleLength>(std::max<Int64>(0, Int64(Space) - room));
}
}  // namespace

// The space before the paragraph is reduced by the top side of the border and the space after it
// by the bottom side, so a hidden top side leaves the space before at its full value.
TRVStyleLength TCustomRVParaInfo::GetSpaceBeforeOutsideBorder() const {
    return SpaceOutside(FSpaceBefore, *FBorder, FBorder->VisibleBorders()->Top(), FBorder->BorderOffsets()->Top());
}

TRVStyleLength TCustomRVParaInfo::GetSpaceAfterOutsideBorder() const {
    return SpaceOutside(FSpaceAfter, *FBorder, FBorder->VisibleBorders()->Bottom(), FBorder->BorderOffsets()->Bottom());
}

// Adds up points for what the two styles have in common; the higher the sum, the closer they are.
// The number is only good for comparing candidates with one another, and it can go below zero. A
// value of another class scores 0.
Integer TCustomRVParaInfo::SimilarityValue(const TCustomRVInfo* Value) const {
    auto* p = dynamic_cast<const TCustomRVParaInfo*>(Value);
    if (!p) return 0;
    const TCustomRVParaInfo& v = *p;
    TRVStyle* st = GetRVStyle();
    // W scales the weights of lengths, so that a pixel of difference counts about the same in any
    // unit: D is 1000 at 1 unit per pixel and 66 at 15. A style without a TRVStyle is taken to be
    // in pixels.
    Integer W = RVUnitsPerPixelAt96(st ? st->Units() : rvstuPixels);
    Integer D = 1000 / W;
    Integer r = RVIntSimilarityValue(FFirstIndent, v.FFirstIndent, D) + RVIntSimilarityValue(FLeftIndent, v.FLeftIndent, D) +
                RVIntSimilarityValue(FRightIndent, v.FRightIndent, D) +
                RVIntSimilarityValue(FSpaceBefore, v.FSpaceBefore, D) + RVIntSimilarityValue(FSpaceAfter, v.FSpaceAfter, D);
    r += FBackground->SimilarityValue(*v.FBackground, W) + FBorder->SimilarityValue(*v.FBorder, W) +
         FTabs->SimilarityValue(*v.FTabs, W);
    // Agreement on the last line is worth something only if the alignments agree as well; on its
    // own it adds nothing.
    if (FAlignment == v.FAlignment) {
        r += 50000;
        if (FLastLineAlignment == v.FLastLineAlignment) r += 16666;
    }
    if (FBiDiMode == v.FBiDiMode) r += 10000;
    if (FOutlineLevel == v.FOutlineLevel) r += 50000;
    // The spacing options (the last two) do not count.
    static const Integer optionWeights[7] = {1000, 100000, 1000, 10000, 500, 500, 500};
    // The weights follow the option order. A mismatch in ReadOnly costs 100000 points, twice as
    // much as a different alignment, while one in KeepWithNext costs 500.
    for (int i = 0; i < 7; ++i) {
        auto o = static_cast<TRVParaOption>(i);
        if (FOptions.Contains(o) == v.FOptions.Contains(o)) r += optionWeights[i];
    }
    // Values are compared only under the same type, since a percentage and a length cannot be
    // measured against each other. With different types, 20000 is taken off only if one style has
    // extra spacing and the other has not: 100 percent against a space of 0 between lines costs
    // nothing, 150 percent against it does.
    if (FLineSpacingType == v.FLineSpacingType)
        r += RVIntSimilarityValue(FLineSpacing, v.FLineSpacing, FLineSpacingType == rvlsPercent ? 5000 : 5000 / W);
    else if (HasExtraLineSpacing() != v.HasExtraLineSpacing())
        r -= 20000;
    return r;
}

// OldUnits must be the units the stored values are in at the moment. The style does not record
// that the conversion has taken place, so a second call with the same arguments would convert the
// lengths again.
void TCustomRVParaInfo::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    auto conv = [&](TRVStyleLength v) { return ARVStyle->GetAsDifferentUnitsEx(v, OldUnits, NewUnits); };
    FLeftIndent = conv(FLeftIndent);
    FFirstIndent = conv(FFirstIndent);
    FRightIndent = conv(FRightIndent);
    SetSpaceBefore(conv(FSpaceBefore));
    SetSpaceAfter(conv(FSpaceAfter));
    // A percentage is not a length and stays the same in any unit: 150 percent remains 150.
    if (FLineSpacingType != rvlsPercent) FLineSpacing = conv(FLineSpacing);
    FTabs->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    FBorder->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    FBackground->BorderOffsets()->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    StyleChanged();
}

// Writes the properties in P, handing over the default of each along with its value. LoadFromINI
// uses the same keys and defaults, so they have to be kept in step.
void TCustomRVParaInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVParaInfoProperties& P) const {
    TCustomFontOrParaRVInfo::SaveToINI(ini, Section, fs);
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    auto wint = [&](TRVParaInfoProperty p, const char16_t* n, Integer v, Integer def) {
        if (P.Contains(p)) RVWriteIntegerToINI(ini, Section, key(n), v, def);
    };
    wint(rvpiSpaceBefore, u"SpaceBefore", FSpaceBefore, 0);
    wint(rvpiSpaceAfter, u"SpaceAfter", FSpaceAfter, 0);
    wint(rvpiLeftIndent, u"LeftIndent", FLeftIndent, 0);
    wint(rvpiRightIndent, u"RightIndent", FRightIndent, 0);
    wint(rvpiFirstIndent, u"FirstIndent", FFirstIndent, 0);
    // The pair is written as one because the loader fills in a default for a missing key: a line
    // height of 24 saved without its type would come back as 24 percent.
    if (P.Contains(rvpiLineSpacing) || P.Contains(rvpiLineSpacingType)) {
        RVWriteIntegerToINI(ini, Section, key(u"LineSpacing"), FLineSpacing, 100);
        RVWriteIntegerToINI(ini, Section, key(u"LSType"), FLineSpacingType, 0);
    }
    wint(rvpiAlignment, u"Alignment", FAlignment, 0);
    wint(rvpiLastLineAlignment, u"LastLineAlignment", FLastLineAlignment, 0);
    wint(rvpiBiDiMode, u"BiDiMode", FBiDiMode, 0);
    wint(rvpiOutlineLevel, u"OutlineLevel", FOutlineLevel, 0);
    for (int i = 0; i < RVParaOptionCount; ++i)
        if (P.Contains(OptionProp(i)))
            RVWriteBooleanToINI(ini, Section, key(kOptionKeys[i]), FOptions.Contains(static_cast<TRVParaOption>(i)),
                                false);
    // The names passed on still contain a %s, which the border, background and tabs fill with
    // their own key names.
    FBorder->SaveToINI(ini, Section, key(u"Border%s"), P);
    FBackground->SaveToINI(ini, Section, key(u"Background%s"), P);
    if (P.Contains(rvpiTabs)) FTabs->SaveToINI(ini, Section, key(u"Tab%s"));
}

// Overwrites the whole style rather than merging into it: a key that is missing in the section
// sets its property to the default, not to the value the style had before.
void TCustomRVParaInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    TCustomFontOrParaRVInfo::LoadFromINI(ini, Section, fs, u"Paragraph Style");
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    auto rint = [&](const char16_t* n, Integer def) { return RVReadIntegerFromINI(ini, Section, key(n), def); };
    SetSpaceBefore(rint(u"SpaceBefore", 0));
    SetSpaceAfter(rint(u"SpaceAfter", 0));
    FLeftIndent = rint(u"LeftIndent", 0);
    FRightIndent = rint(u"RightIndent", 0);
    FFirstIndent = rint(u"FirstIndent", 0);
    FLineSpacing = rint(u"LineSpacing", 100);
    Integer ls = rint(u"LSType", 0);
    // Each enum read from the file is checked against its range before the cast and falls back to
    // its default, so an LSType of 9 or -1 becomes rvlsPercent.
    FLineSpacingType = (ls >= 0 && ls <= rvlsLineHeightExact) ? static_cast<TRVLineSpacingType>(ls) : rvlsPercent;
    Integer al = rint(u"Alignment", 0);
    FAlignment = (al >= 0 && al <= rvaDistribute) ? static_cast<TRVAlignment>(al) : rvaLeft;
    Integer lla = rint(u"LastLineAlignment", 0);
    FLastLineAlignment = (lla >= 0 && lla <= rvllaJustify) ? static_cast<TRVLastLineAlignment>(lla) : rvllaDefault;
    Integer bidi = rint(u"BiDiMode", 0);
    FBiDiMode = (bidi >= 0 && bidi <= rvbdRightToLeft) ? static_cast<TRVBiDiMode>(bidi) : rvbdUnspecified;
    FOutlineLevel = rint(u"OutlineLevel", 0);
    // Emptied first, because the loop only includes options and would otherwise keep those that
    // were on before.
    FOptions = {};
    for (int i = 0; i < RVParaOptionCount; ++i)
        if (RVReadBooleanFromINI(ini, Section, key(kOptionKeys[i]), false)) FOptions.Include(static_cast<TRVParaOption>(i));
    FBorder->LoadFromINI(ini, Section, key(u"Border%s"));
    FBackground->LoadFromINI(ini, Section, key(u"Background%s"));
    FTabs->LoadFromINI(ini, Section, key(u"Tab%s"));
    StyleChanged();
}

// ---------------------------------------------------------------- TParaInfo

const TPropList& TParaInfo::PublishedProperties() const {
    using C = TParaInfo;
    // For both references -1 stands for no style, since 0 is already the index of the first one.
    static const TPropList props = InheritProperties(
        TCustomRVParaInfo::PublishedProperties(),
        {IntegerProperty<C>(u"NextParaNo", &C::NextParaNo, &C::SetNextParaNo, -1),
         IntegerProperty<C>(u"DefStyleNo", &C::DefStyleNo, &C::SetDefStyleNo, -1)});
    return props;
}

// Adds the set of modified properties to the stream as a list of names. It is written only if the
// set is not empty and style templates are in use.
void TParaInfo::DefineProperties(TFiler* Filer) {
    TCustomRVParaInfo::DefineProperties(Filer);
    Filer->DefineProperty(
        u"ModifiedProps",
        [this](TReader* r) {
            // The type of the next value is checked before anything is consumed or changed, so a
            // wrong one raises the error while the old set is still in place.
            if (r->NextValue() != vaSet)
                throw ERodoVudaInputError(Format(rvmsg::InvalidPropertyValue, {String(u"ModifiedProps (text)")}));
            r->ReadValue();
            FModifiedProperties = {};
            const auto& names = RVParaInfoPropertyNames();
            // The set is stored as strings and ends with an empty one. Each name is looked up
            // without regard to case; an unknown name matches nothing and is skipped, so it does
            // not stop the rest from loading.
            for (String n = r->ReadStr(); !n.empty(); n = r->ReadStr())
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (SameText(names[i], n)) {
                        FModifiedProperties.Include(static_cast<TRVParaInfoProperty>(i));
                        break;
                    }
            StyleChanged();
        },
        [this](TWriter* w) { w->WriteSet(FModifiedProperties.ToMask(), RVParaInfoPropertyNames()); },
        !FModifiedProperties.Empty() && !IgnoresStyleTemplates());
}

// The three values of this class are taken over only from another TParaInfo. With a source of a
// different paragraph class they keep what they had, while the base class still copies the common
// properties.
void TParaInfo::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TParaInfo*>(Source)) {
        FNextParaNo = s->FNextParaNo;
        FDefStyleNo = s->FDefStyleNo;
        FModifiedProperties = s->FModifiedProperties;
    }
    TCustomRVParaInfo::Assign(Source);
}

void TParaInfo::Reset() {
    TCustomRVParaInfo::Reset();
    FNextParaNo = -1;
    FDefStyleNo = -1;
    StyleChanged();
}

// Adds the two references, which can be ignored, and the style template, which cannot: styles with
// different templates are never equal, whatever is in IgnoreList. For a Value that is not a
// TParaInfo, the common properties alone decide.
bool TParaInfo::IsEqual(const TCustomRVParaInfo* Value, const TRVParaInfoProperties& IgnoreList) const {
    if (!TCustomRVParaInfo::IsEqual(Value, IgnoreList)) return false;
    auto* v = dynamic_cast<const TParaInfo*>(Value);
    if (!v) return true;
    return (IgnoreList.Contains(rvpiNextParaNo) || FNextParaNo == v->FNextParaNo) &&
           (IgnoreList.Contains(rvpiDefStyleNo) || FDefStyleNo == v->FDefStyleNo) &&
           FStyleTemplateId == v->FStyleTemplateId;
}

// Also compares the set of modified properties, which IsEqual does not look at. Two styles with
// the same formatting are still different here if they do not mark the same properties as
// modified.
bool TParaInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    if (!TCustomRVParaInfo::IsSimpleEqual(Value, IgnoreReferences, IgnoreID)) return false;
    auto* v = dynamic_cast<const TParaInfo*>(Value);
    if (!v) return true;
    return FModifiedProperties == v->FModifiedProperties && FStyleTemplateId == v->FStyleTemplateId &&
           (IgnoreReferences || (FNextParaNo == v->FNextParaNo && FDefStyleNo == v->FDefStyleNo));
}

// Compares styles from two lists whose numbering differs; Mapping turns an index in Value's list
// into one in this style's list. If Value's next style is 2 and Mapping holds 5 at index 2, the
// result is true only if FNextParaNo is 5. A Value without a next style is accepted.
bool TParaInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const {
    if (!IsSimpleEqual(Value, true, false)) return false;
    auto* v = dynamic_cast<TParaInfo*>(Value);
    if (!v) return true;
    if (v->FNextParaNo < 0) return true;
    if (v->FNextParaNo >= Mapping->Count()) {
        // This changes Value itself, not only the result: a next style beyond the end of the
        // mapping is reset to none.
        v->SetNextParaNo(-1);
        return true;
    }
    return Mapping->Get(v->FNextParaNo) == FNextParaNo;
}

// The result is joined to the marks already there, so this can add marks but never takes one away.
// With alignment marked and a left indent that differs from Source, both are marked afterwards.
void TParaInfo::IncludeModifiedProperties(const TCustomRVParaInfo* Source, const TRVParaInfoProperties& PossibleProps) {
    SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties(Source, PossibleProps));
}

void TParaInfo::IncludeModifiedProperties2(const TRVParaInfoProperties& PossibleProps) {
    SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties2(PossibleProps));
}

void TParaInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVParaInfoProperties& P) const {
    TCustomRVParaInfo::SaveToINI(ini, Section, fs, P);
    if (P.Contains(rvpiNextParaNo)) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"NextParaNo"), FNextParaNo, -1);
    if (P.Contains(rvpiDefStyleNo)) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"DefStyleNo"), FDefStyleNo, -1);
}

void TParaInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    TCustomRVParaInfo::LoadFromINI(ini, Section, fs);
    // The indexes are taken as read. They may refer to a style further down that has not been
    // loaded yet, so they cannot be checked against the list at this point.
    FNextParaNo = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"NextParaNo"), -1);
    FDefStyleNo = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"DefStyleNo"), -1);
    StyleChanged();
}

// ---------------------------------------------------------------- TParaInfos

TParaInfos::TParaInfos(TPersistent* AOwner) : TCustomRVInfos(ClassOf<TParaInfo>(), AOwner) {}

TParaInfos::~TParaInfos() = default;

// Never returns null: a bad index gives the placeholder style, so callers can use the result
// without a test. All bad indexes share that one object, and SetItem with such an index changes it
// for all of them.
TParaInfo* TParaInfos::GetItem(Integer Index) {
    if (Index < 0 || Index >= Count()) return InvalidItem();
    return static_cast<TParaInfo*>(TCollection::Items(Index));
}

void TParaInfos::SetItem(Integer Index, const TParaInfo* Value) { GetItem(Index)->Assign(Value); }

// Creates the placeholder on first use and keeps it for the life of the collection, which owns it.
// It is built once, so later changes to style 0 or to the units do not reach it.
TParaInfo* TParaInfos::InvalidItem() {
    if (!FInvalidItem) {
        TRVStyle* st = GetRVStyle();
        FInvalidItem = std::make_unique<TErrParaInfo>(st);
        // Starts as a copy of the first style, if there is one, and the settings that make it
        // stand out come afterwards; in the other order this Assign would overwrite them.
        if (Count() > 0) FInvalidItem->Assign(TCollection::Items(0));
        // Sizes are given in pixels and converted to the units of the owning TRVStyle; without
        // one, the plain numbers are used.
        auto px = [&](Integer n) { return st ? st->StandardPixelsToUnits(n) : n; };
        FInvalidItem->SetSpaceBefore(px(3));
        FInvalidItem->SetSpaceAfter(px(3));
        FInvalidItem->SetLeftIndent(px(3));
        FInvalidItem->SetRightIndent(px(3));
        TRVBorder* b = FInvalidItem->Border();
        b->SetColor(0xFFFF0000);
        b->SetStyle(rvbSingle);
        b->SetWidth(px(2));
        b->BorderOffsets()->SetAll(px(1));
    }
    return FInvalidItem.get();
}

void TParaInfos::SetInvalidItem(const TParaInfo* Value) {
    TParaInfo* item = InvalidItem();
    // A caller may pass back the very object that InvalidItem returned, in which case there is
    // nothing to copy.
    if (Value != item) item->Assign(Value);
}

// Mask names the properties that have to agree, and its complement becomes the ignore list of
// IsEqual. BaseStyle is tried first, so it wins over an earlier style that matches as well.
// Returns -1 if there is no match, and also accepts a BaseStyle outside the list.
Integer TParaInfos::FindSuchStyle(Integer BaseStyle, const TParaInfo* Style, const TRVParaInfoProperties& Mask) {
    TRVParaInfoProperties ignore = RVAllParaInfoProperties() - Mask;
    auto matches = [&](Integer i) { return Style->IsEqual(static_cast<TParaInfo*>(TCollection::Items(i)), ignore); };
    if (BaseStyle >= 0 && BaseStyle < Count() && matches(BaseStyle)) return BaseStyle;
    // The index can serve only a full comparison. If alignment were ignored, a left and a right
    // style could match and yet have different keys, so the lookup would miss one. With a partial
    // mask, or while an update is open, the list is scanned instead.
    if (ignore.Empty() && UpdateCount() == 0) {
        return RVFindInSearchIndex(
            FIndex, FVersion, Count(), BaseStyle, ParaSearchKey(Style),
            [&](Integer i) { return ParaSearchKey(static_cast<TParaInfo*>(TCollection::Items(i))); }, matches);
    }
    for (Integer i = 0; i < Count(); ++i)
        if (i != BaseStyle && matches(i)) return i;
    return -1;
}

Integer TParaInfos::FindSuchStyleEx(Integer BaseStyle, const TParaInfo* Style, const TRVParaInfoProperties& Mask) {
    Integer r = FindSuchStyle(BaseStyle, Style, Mask);
    if (r >= 0) return r;
    // Has to be read before Add: adding and filling the new style can move FVersion on, and
    // afterwards a current index could not be told from an outdated one.
    bool indexed = FIndex.Version == FVersion;
    TParaInfo* n = Add();
    n->Assign(Style);
    // Comes after Assign, so that whatever the copy brought along for this flag does not stand.
    n->SetStandard(false);
    r = Count() - 1;
    // An index that was current is extended by the one new entry and marked as current again,
    // which saves building it anew for each style added. An outdated index is left alone, because
    // marking it would hide its other gaps.
    if (indexed) {
        FIndex.Map.emplace(ParaSearchKey(n), r);
        FIndex.Version = FVersion;
    }
    return r;
}

// Finds a style that is like the one at Index but has the given alignment, and adds nothing if
// there is none. If style 0 is left-aligned and style 3 is its centered twin, a call with 0 and
// rvaCenter returns 3.
Integer TParaInfos::FindStyleWithAlignment(Integer Index, TRVAlignment Alignment) {
    TParaInfo* base = GetItem(Index);
    // The range test matters because a bad Index gets the placeholder as its base: if that had the
    // right alignment, the bad index itself would be returned.
    if (Index >= 0 && Index < Count() && base->Alignment() == Alignment) return Index;
    TRVParaInfoProperties ignore{rvpiAlignment};
    for (Integer i = 0; i < Count(); ++i) {
        if (i == Index) continue;
        auto* c = static_cast<TParaInfo*>(TCollection::Items(i));
        if (c->Alignment() == Alignment && base->IsEqual(c, ignore)) return i;
    }
    return -1;
}

void TParaInfos::SaveToINI(TCustomIniFile* ini, const String& Section) const {
    // The count key and the key pattern must be the same as in LoadFromINI. The full property set
    // is passed, so no property is held back by the mask.
    RVSaveStylesToINI(ini, Section, u"ParasCount", u"Para%s", Count(), [&](Integer i, const String& fs) {
        static_cast<TParaInfo*>(TCollection::Items(i))->SaveToINI(ini, Section, fs, RVAllParaInfoProperties());
    });
}

void TParaInfos::LoadFromINI(TCustomIniFile* ini, const String& Section) {
    BeginUpdate();
    // The update has to be closed on failure as well. Otherwise UpdateCount would stay above 0 and
    // FindSuchStyle would scan the whole list from then on. The error is passed on, and the styles
    // read up to that point stay in the list.
    try {
        Clear();
        RVLoadStylesFromINI(ini, Section, u"ParasCount", u"Para%s", 2,
            [&](Integer, const String& fs) { Add()->LoadFromINI(ini, Section, fs); });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}
