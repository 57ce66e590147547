// Style entries and collections: the common base of every style, merging one collection into
// another with its index mapping, the similarity functions, and the INI value encodings that
// every style class writes with.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rtl/StringList.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

// ---------------------------------------------------------------- INI encodings

String RVFormatKey(const String& fs, const String& Name) { return Format(fs, {Name}); }

// Bounds the number of styles that RVLoadStylesFromINI accepts, judged by the number of keys the
// section really has. A section with 40 keys allows 1000 styles and one with 250000 allows 100000,
// so a damaged count cannot cause an endless load.
Integer RVINIStyleCountLimit(TCustomIniFile* ini, const String& Section) {
    std::vector<String> keys;
    ini->ReadSection(Section, keys);
    return static_cast<Integer>(std::clamp<std::size_t>(keys.size(), 1000, 100000));
}

// The count goes first, then each item gets a key prefix made of ItemKey and its 0-based index.
// RVLoadStylesFromINI rebuilds the same prefixes, so the two must change together.
void RVSaveStylesToINI(TCustomIniFile* ini, const String& Section, const String& CountKey, const String& ItemKey,
    Integer Count, const std::function<void(Integer, const String&)>& SaveItem) {
    ini->WriteInteger(Section, CountKey, Count);
    for (Integer i = 0; i < Count; ++i) SaveItem(i, ItemKey + IntToStr(i));
}

void RVLoadStylesFromINI(TCustomIniFile* ini, const String& Section, const String& CountKey, const String& ItemKey,
    Integer DefaultCount, const std::function<void(Integer, const String&)>& LoadItem) {
    // A negative count loads nothing and an excessive one is cut to the limit. DefaultCount, used
    // when the key is missing, goes through the same clamp.
    Integer n = std::clamp<Integer>(ini->ReadInteger(Section, CountKey, DefaultCount), 0,
        RVINIStyleCountLimit(ini, Section));
    for (Integer i = 0; i < n; ++i) LoadItem(i, ItemKey + IntToStr(i));
}

// A default value is left out of the file, so the reader must be given the same default to get it
// back. Nothing is erased either: a key already in the section keeps its old value.
void RVWriteIntegerToINI(TCustomIniFile* ini, const String& Section, const String& Key, Integer Value,
    Integer Default) {
    if (Value != Default) ini->WriteInteger(Section, Key, Value);
}

// The colour is stored through a cast to Integer, which RVReadColorFromINI undoes with the
// opposite cast.
void RVWriteColorToINI(TCustomIniFile* ini, const String& Section, const String& Key, TRVColor Value,
    TRVColor Default) {
    RVWriteIntegerToINI(ini, Section, Key, static_cast<Integer>(Value), static_cast<Integer>(Default));
}

Integer RVReadIntegerFromINI(TCustomIniFile* ini, const String& Section, const String& Key, Integer Default) {
    return ini->ReadInteger(Section, Key, Default);
}

TRVColor RVReadColorFromINI(TCustomIniFile* ini, const String& Section, const String& Key, TRVColor Default) {
    return static_cast<TRVColor>(ini->ReadInteger(Section, Key, static_cast<Integer>(Default)));
}

void RVWriteBooleanToINI(TCustomIniFile* ini, const String& Section, const String& Key, bool Value, bool Default) {
    if (Value != Default) ini->WriteString(Section, Key, Value ? u"Yes" : u"No");
}

// Only a missing key gives Default. A key that is present is true for "yes" in any letter case and
// false for every other text, even when Default is true.
bool RVReadBooleanFromINI(TCustomIniFile* ini, const String& Section, const String& Key, bool Default) {
    if (!ini->ValueExists(Section, Key)) return Default;
    return UpperCase(ini->ReadString(Section, Key, String())) == u"YES";
}

// Writes four digits for each UTF-16 unit, the highest first: "A" becomes 0041. A character
// outside the basic plane is two units and takes eight digits.
String RVEncodeUnicodeToHexW(const String& S) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    String r;
    r.reserve(S.size() * 4);
    for (Char c : S)
        for (int shift = 12; shift >= 0; shift -= 4) r.push_back(digits[(c >> shift) & 0xF]);
    return r;
}

// All or nothing: a length that is not a multiple of four, or a single character that is not a hex
// digit, gives an empty string and no partial result.
String RVDecodeHexToUnicode(const String& S) {
    if (S.size() % 4 != 0) return String();
    String r;
    r.reserve(S.size() / 4);
    for (std::size_t i = 0; i < S.size(); i += 4) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int d = HexDigitValue(S[i + k]);
            if (d < 0) return String();
            v = v * 16 + static_cast<unsigned>(d);
        }
        r.push_back(static_cast<Char>(v));
    }
    return r;
}

void RVWriteUnicodeStringToINI(TCustomIniFile* ini, const String& Section, const String& Key, const String& Value,
    const String& Default) {
    if (Value == Default) return;
    ini->WriteString(Section, Key, Value);
    // Text with characters above 127 is stored twice, in plain form and as hex under a key with
    // the suffix _Hex, so that it survives a file whose encoding cannot hold it.
    if (std::any_of(Value.begin(), Value.end(), [](Char c) { return c > 127; }))
        ini->WriteString(Section, Key + u"_Hex", RVEncodeUnicodeToHexW(Value));
}

String RVReadUnicodeStringFromINI(TCustomIniFile* ini, const String& Section, const String& Key,
    const String& Default) {
    // The hex form is preferred when it exists, as it does not depend on the file's encoding. In
    // the plain form an empty value cannot be told from a missing key, and both give Default.
    String hex = ini->ReadString(Section, Key + u"_Hex", String());
    if (!hex.empty()) return RVDecodeHexToUnicode(hex);
    String v = ini->ReadString(Section, Key, String());
    return v.empty() ? Default : v;
}

// Splits the value into numbered pieces: 1200 characters become _0 and _1 with 500 each and _2
// with 200. An empty value writes no key at all.
void RVWriteLongStringToINI(TCustomIniFile* ini, const String& Section, const String& Key, const String& Value) {
    constexpr std::size_t piece = 500;
    for (std::size_t i = 0, n = 0; i < Value.size(); i += piece, ++n)
        ini->WriteString(Section, Key + u"_" + IntToStr(static_cast<Int64>(n)), Value.substr(i, piece));
}

String RVReadLongStringFromINI(TCustomIniFile* ini, const String& Section, const String& Key) {
    String r;
    for (Int64 n = 0;; ++n) {
        String p = ini->ReadString(Section, Key + u"_" + IntToStr(n), String());
        // The first empty or missing piece ends the value, so the numbering has to run from 0
        // without gaps.
        if (p.empty()) break;
        r += p;
    }
    return r;
}

String RVFontStyleToString(fmx::TFontStyles Style) {
    String r;
    if (Style.Contains(fmx::fsBold)) r += u'B';
    if (Style.Contains(fmx::fsItalic)) r += u'I';
    if (Style.Contains(fmx::fsUnderline)) r += u'U';
    if (Style.Contains(fmx::fsStrikeOut)) r += u'S';
    return r;
}

// Reads what RVFontStyleToString writes, but takes the letters in any order and either case, and
// ignores unknown characters.
fmx::TFontStyles RVStringToFontStyle(const String& S) {
    fmx::TFontStyles r;
    for (Char c : S) {
        switch (c) {
        case u'B': case u'b': r.Include(fmx::fsBold); break;
        case u'I': case u'i': r.Include(fmx::fsItalic); break;
        case u'U': case u'u': r.Include(fmx::fsUnderline); break;
        case u'S': case u's': r.Include(fmx::fsStrikeOut); break;
        default: break;
        }
    }
    return r;
}

// ---------------------------------------------------------------- similarity

namespace {
// Values of opposite signs make the formula unbounded; a term is held within this limit so that
// the sums of the style similarities cannot overflow (real styles stay far below it).
constexpr long double kSimilarityLimit = 10000000;

Integer RoundSimilarity(long double R) {
    // Not-a-number fails the comparison with 0 and would come out as the negative limit;
    // RVFloatSimilarityValue filters it out before calling.
    if (!std::isfinite(R)) return R > 0 ? static_cast<Integer>(kSimilarityLimit) : -static_cast<Integer>(kSimilarityLimit);
    return static_cast<Integer>(std::nearbyint(std::clamp(R, -kSimilarityLimit, kSimilarityLimit)));
}
}  // namespace

// Scores two numbers by their difference relative to their sum. With a weight of 100, equal values
// give 100, 20 and 30 give (1 - 2 * 10 / 50) * 100 = 60, 10 and 30 give 0, and a zero against a
// nonzero value gives -100.
Integer RVIntSimilarityValue(Integer A, Integer B, Integer Weight) {
    // The sum and the difference are taken in 64 bits, as two large Integer values could overflow.
    // A zero sum would divide by zero: it means either two zeros, a full match, or opposite
    // values, which score 0.
    Int64 sum = Int64(A) + B;
    if (sum == 0) return A == B ? Weight : 0;
    long double diff = std::fabs(static_cast<long double>(Int64(A) - B));
    return RoundSimilarity((1 - 2 * diff / std::fabs(static_cast<long double>(sum))) * Weight);
}

Integer RVFloatSimilarityValue(Integer Weight, long double A, long double B) {
    if (std::fabs(A + B) < 1e-20L) return std::fabs(A - B) < 1e-20L ? Weight : 0;
    long double r = (1 - 2 * std::fabs(A - B) / std::fabs(A + B)) * Weight;
    // Infinite arguments can turn the formula into infinity divided by infinity; such a pair
    // counts as neither alike nor different.
    if (std::isnan(r)) return 0;
    return RoundSimilarity(r);
}

// Zero stands for "no colour" here. Two such colours get the full score, and one against a real
// colour gets 0. Two real colours start from 0, lose points for each differing channel and may
// gain DarkLightWeight.
Integer RVColorSimilarityValue(TRVColor Color1, TRVColor Color2, Integer Weight, Integer DarkLightWeight) {
    bool has1 = Color1 != 0, has2 = Color2 != 0;
    if (!has1 && !has2) return 3 * Weight + DarkLightWeight;
    if (has1 != has2) return 0;
    Integer r = 0;
    bool light1 = false, light2 = false;
    for (int shift = 0; shift <= 16; shift += 8) {
        Integer b1 = (Color1 >> shift) & 0xFF, b2 = (Color2 >> shift) & 0xFF;
        // Each of the three low bytes costs its share of Weight in integer arithmetic: a
        // difference of 51 with a weight of 10 takes off 510 / 255 = 2. Bits above these bytes are
        // not compared.
        r -= std::abs(b1 - b2) * Weight / 255;
        light1 = light1 || b1 > 64;
        light2 = light2 || b2 > 64;
    }
    // A colour counts as light as soon as one channel exceeds 64, so the bonus goes to pairs that
    // are both light or both dark.
    if (light1 == light2) r += DarkLightWeight;
    return r;
}

// An inch has 1440 twips or 914400 EMU; divided by 96 pixels that is 15 and 9525. Other units are
// taken as pixels.
Integer RVUnitsPerPixelAt96(TRVStyleUnits Units) {
    switch (Units) {
    case rvstuTwips: return 15;
    case rvstuEMU: return 9525;
    default: return 1;
    }
}

bool RVIsSameRect(const fmx::TRect& A, const fmx::TRect& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// ---------------------------------------------------------------- TCustomRVInfo

const TPropList& TCustomRVInfo::PublishedProperties() const {
    using C = TCustomRVInfo;
    // The list is built once, on the first call, and shared by all instances, so the Stored
    // conditions must look at the object they are given and keep no state.
    static const TPropList props = InheritProperties(
        TCollectionItem::PublishedProperties(),
        {IntegerProperty<C>(u"BaseStyleNo", &C::BaseStyleNo, &C::SetBaseStyleNo, -1),
         BooleanProperty<C>(u"Standard", &C::Standard, &C::SetStandard, true),
         StringProperty<C>(u"StyleName", &C::StyleName, &C::SetStyleName).Stored([](const TPersistent* o) {
             auto* s = static_cast<const C*>(o);
             return s->StyleName() != s->GetDefaultStyleName();
         })});
    return props;
}

// Null for an entry that is in no collection, or in one of another kind; callers have to test the
// result.
TRVStyle* TCustomRVInfo::GetRVStyle() const {
    auto* coll = dynamic_cast<TCustomRVInfos*>(Collection());
    return coll ? coll->GetRVStyle() : nullptr;
}

// The style's own fields are copied first and StyleChanged is called once, after all three are in
// place. Any other kind of source is left to the base class.
void TCustomRVInfo::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TCustomRVInfo*>(Source)) {
        FStyleName = s->FStyleName;
        FBaseStyleNo = s->FBaseStyleNo;
        FStandard = s->FStandard;
        StyleChanged();
        return;
    }
    TCollectionItem::Assign(Source);
}

bool TCustomRVInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    (void)Value, (void)IgnoreReferences, (void)IgnoreID;
    return false;
}

// A class that keeps this answer never matches in a smart merge, so MergeWith adds each of its
// incoming styles as new.
bool TCustomRVInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const {
    (void)Value, (void)Mapping;
    return false;
}

// With the same 0 for every candidate, MergeWith in map mode would settle on index 0, as only a
// higher value replaces the first one.
Integer TCustomRVInfo::SimilarityValue(const TCustomRVInfo* Value) const {
    (void)Value;
    return 0;
}

// Clears just the link to the base style; the name and the standard flag are kept.
void TCustomRVInfo::Reset() {
    FBaseStyleNo = -1;
    StyleChanged();
}

// Descendants have to provide the conversion. Reaching this body raises an error instead of
// leaving sizes in the old units unnoticed.
void TCustomRVInfo::ConvertToDifferentUnits(TRVStyle*, TRVStyleUnits, TRVStyleUnits) {
    throw EAbstractError("Abstract Error");
}

void TCustomRVInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const String& DefName) {
    FStyleName = RVReadUnicodeStringFromINI(ini, Section, RVFormatKey(fs, u"StyleName"), DefName);
    FBaseStyleNo = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"BaseStyleNo"), -1);
    // Only the low byte decides, so 256 reads as false. A missing key reads as true, which is why
    // SaveToINI writes this key only for a style that is not standard.
    FStandard = (RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Standard"), 1) & 0xFF) != 0;
    StyleChanged();
}

void TCustomRVInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    // The name is compared with an empty string, not with the default name, so any nonempty name
    // is written out. A missing one comes back as the DefName given to LoadFromINI.
    RVWriteUnicodeStringToINI(ini, Section, RVFormatKey(fs, u"StyleName"), FStyleName, String());
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"BaseStyleNo"), FBaseStyleNo, -1);
    if (!FStandard) ini->WriteInteger(Section, RVFormatKey(fs, u"Standard"), 0);
}

// ---------------------------------------------------------------- TCustomFontOrParaRVInfo

const TPropList& TCustomFontOrParaRVInfo::PublishedProperties() const {
    using C = TCustomFontOrParaRVInfo;
    static const TPropList props = InheritProperties(
        TCustomRVInfo::PublishedProperties(),
        {IntegerProperty<C>(u"StyleTemplateId", &C::StyleTemplateId, &C::SetStyleTemplateId)
             .Stored([](const TPersistent* o) {
                 auto* s = static_cast<const C*>(o);
                 // The template id is stored only when it refers to a template and the sheet uses
                 // templates at all.
                 return s->StyleTemplateId() > 0 && !s->IgnoresStyleTemplates();
             })});
    return props;
}

bool TCustomFontOrParaRVInfo::IgnoresStyleTemplates() const {
    TRVStyle* st = GetRVStyle();
    return st && st->IgnoreStyleTemplates;
}

void TCustomFontOrParaRVInfo::Assign(const TPersistent* Source) {
    // Set before the base Assign, because that one calls StyleChanged and the template id should
    // already be in place by then.
    if (auto* s = dynamic_cast<const TCustomFontOrParaRVInfo*>(Source)) FStyleTemplateId = s->FStyleTemplateId;
    TCustomRVInfo::Assign(Source);
}

void TCustomFontOrParaRVInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const String& DefName) {
    TCustomRVInfo::LoadFromINI(ini, Section, fs, DefName);
    FStyleTemplateId = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"StyleTemplateId"), -1);
}

void TCustomFontOrParaRVInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    TCustomRVInfo::SaveToINI(ini, Section, fs);
    // A sheet that ignores templates writes no id, and the style then loads with -1, that is,
    // without a template.
    if (!IgnoresStyleTemplates())
        RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"StyleTemplateId"), FStyleTemplateId, -1);
}

// ---------------------------------------------------------------- TCustomRVInfos

TRVStyle* TCustomRVInfos::GetRVStyle() const { return dynamic_cast<TRVStyle*>(FOwner); }

void TCustomRVInfos::Update(TCollectionItem* Item) {
    (void)Item;
    // Any change to any item raises the version, so code that kept the earlier number can tell
    // that its data is out of date.
    ++FVersion;
}

void TCustomRVInfos::AssignTo(TPersistent* Dest) const {
    // A string list receives the names in collection order, so a line's position in it is the
    // style's index.
    if (auto* sl = dynamic_cast<TStringList*>(Dest)) {
        sl->Clear();
        for (Integer i = 0; i < Count(); ++i) sl->Add(Info(i)->StyleName());
        return;
    }
    TCollection::AssignTo(Dest);
}

void TCustomRVInfos::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    for (Integer i = 0; i < Count(); ++i) Info(i)->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
}

// Returns the lowest index of another entry equal to this one in all font or all paragraph
// properties; it may lie before or after Index. An index out of range, or an entry that is neither
// a text nor a paragraph style, gives -1.
Integer TCustomRVInfos::FindDuplicate(Integer Index) const {
    if (Count() == 0 || Index < 0 || Index >= Count()) return -1;
    TCustomRVInfo* s = Info(Index);
    auto* fs = dynamic_cast<TCustomRVFontInfo*>(s);
    auto* ps = dynamic_cast<TCustomRVParaInfo*>(s);
    if (!fs && !ps) return -1;
    for (Integer i = 0; i < Count(); ++i) {
        if (i == Index) continue;
        TCustomRVInfo* other = Info(i);
        if (fs) {
            auto* o = dynamic_cast<TCustomRVFontInfo*>(other);
            if (o && o->IsEqual(fs, TRVFontInfoProperties())) return i;
        } else {
            auto* o = dynamic_cast<TCustomRVParaInfo*>(other);
            if (o && o->IsEqual(ps, TRVParaInfoProperties())) return i;
        }
    }
    return -1;
}

// Fills Mapping so that entry i is the index here of incoming style i. Smart merge reuses equal
// styles and adds the rest, map mode adds nothing and picks the most similar, append adds all. The
// closing loop then corrects the references inside the added styles.
void TCustomRVInfos::MergeWith(TCustomRVInfos* Styles, TRVStyleMergeMode Mode, TRVIntegerList* Mapping,
    const TRVIntegerList* TextStyleMapping, TPersistent* RVData) {
    Mapping->Clear();
    Mapping->SetCapacity(Styles->Count());
    // Entries from this index on are the added ones. In map mode the count does not change, so the
    // closing loop has nothing to do.
    const Integer firstNew = Count();
    auto addFrom = [&](TCustomRVInfo* S) {
        auto* n = static_cast<TCustomRVInfo*>(Add());
        n->Assign(S);
        return n;
    };
    switch (Mode) {
    case rvs_merge_SmartMerge: {
        std::vector<bool> taken;  // list styles: indexes that a numbered list took
        auto isTaken = [&](Integer i) { return i < static_cast<Integer>(taken.size()) && taken[i]; };
        for (Integer i = 0; i < Styles->Count(); ++i) {
            TCustomRVInfo* S = Styles->Info(i);
            Integer answer = -1;
            // The same index is tried first, so two sheets with equal beginnings map one to one
            // even if they contain duplicates. Mapping holds only the styles before i at this
            // point, which is all the comparison can use.
            if (i < Count() && Info(i)->IsSimpleEqualEx(S, Mapping) && !isTaken(i)) answer = i;
            // Count() includes styles added earlier in this merge, so these are candidates too.
            for (Integer j = 0; answer < 0 && j < Count(); ++j)
                if (Info(j)->IsSimpleEqualEx(S, Mapping) && !isTaken(j)) answer = j;
            if (answer < 0) {
                TCustomRVInfo* n = addFrom(S);
                AfterSmartMergeAdd(n, S);
                // The handler runs before the closing loop, so the new style's references still
                // use the incoming collection's indexes.
                if (RVData && OnAfterAddStyle) OnAfterAddStyle(RVData, n);
                answer = Count() - 1;
            }
            Mapping->Add(answer);
            // A numbered list reserves the entry it was mapped to, so a second list equal to it
            // gets an entry of its own and the two do not share one numbering. The vector grows
            // only as far as needed, and isTaken treats indexes past its end as free.
            if (MergeKeepsTakenList() && StyleHasNumbering(S)) {
                if (static_cast<Integer>(taken.size()) <= answer) taken.resize(static_cast<std::size_t>(answer) + 1);
                taken[static_cast<std::size_t>(answer)] = true;
            }
        }
        break;
    }
    case rvs_merge_Map: {
        for (Integer i = 0; i < Styles->Count(); ++i) {
            TCustomRVInfo* S = Styles->Info(i);
            Integer best = -1, bestValue = 0;
            auto* sf = dynamic_cast<TFontInfo*>(S);
            // A text style first looks among the styles with the same Jump value, so that a link
            // maps to a link and plain text to plain text whenever possible.
            if (sf)
                for (Integer j = 0; j < Count(); ++j) {
                    auto* cf = dynamic_cast<TFontInfo*>(Info(j));
                    if (!cf || cf->Jump() != sf->Jump()) continue;
                    Integer v = cf->SimilarityValue(S);
                    // The first candidate is accepted whatever its score, even a negative one;
                    // after that only a strictly higher score wins, so a tie keeps the lower
                    // index.
                    if (best < 0 || v > bestValue) {
                        best = j;
                        bestValue = v;
                    }
                }
            // For styles that are not text styles, or when no style has the same Jump value, all
            // entries compete. An empty collection leaves best at -1, and that is what goes into
            // Mapping.
            if (best < 0)
                for (Integer j = 0; j < Count(); ++j) {
                    Integer v = Info(j)->SimilarityValue(S);
                    if (best < 0 || v > bestValue) {
                        best = j;
                        bestValue = v;
                    }
                }
            Mapping->Add(best);
        }
        break;
    }
    case rvs_merge_Append:
        for (Integer i = 0; i < Styles->Count(); ++i) {
            // Count() is read before the style is added, as that is the index it will get: three
            // styles appended to five map to 5, 6 and 7.
            Mapping->Add(Count());
            TCustomRVInfo* n = addFrom(Styles->Info(i));
            if (RVData && OnAfterAddStyle) OnAfterAddStyle(RVData, n);
        }
        break;
    }
    // Bring every added style into this collection's index space. A reference beyond the
    // incoming collection (a damaged file) becomes -1 instead of reading outside the mapping.
    auto remap = [](const TRVIntegerList* Map, Integer Ref) { return Ref < Map->Count() ? Map->Get(Ref) : -1; };
    // Runs after the whole Mapping is built, because a style may refer to one that follows it in
    // the incoming collection.
    for (Integer i = firstNew; i < Count(); ++i) {
        TCustomRVInfo* s = Info(i);
        s->SetStandard(false);
        // With a mapping of 4, 0, 6 a base style of 2 becomes 6 and one of 3 becomes -1. Negative
        // references mean "none" and are not looked up.
        if (s->BaseStyleNo() >= 0) s->SetBaseStyleNo(remap(Mapping, s->BaseStyleNo()));
        if (auto* f = dynamic_cast<TFontInfo*>(s)) {
            if (f->NextStyleNo() >= 0) f->SetNextStyleNo(remap(Mapping, f->NextStyleNo()));
        } else if (auto* p = dynamic_cast<TParaInfo*>(s)) {
            if (p->NextParaNo() >= 0) p->SetNextParaNo(remap(Mapping, p->NextParaNo()));
            // The default text style belongs to another collection and needs that collection's
            // mapping; without it the number is left as it came.
            if (p->DefStyleNo() >= 0 && TextStyleMapping) p->SetDefStyleNo(remap(TextStyleMapping, p->DefStyleNo()));
        }
    }
}
