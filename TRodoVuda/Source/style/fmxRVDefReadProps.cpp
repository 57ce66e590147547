/*
 * Builds and hands out the defaults that imports fall back on: heading and hyperlink formatting,
 * font sizes in half points, generic font names and the list-marker room. Each object starts from
 * the constant tables here and can then be changed through its setters, which ignore an index out
 * of range. The font lookups take a CSS family list, pick its first usable entry and map generic
 * names to the configured fonts. One shared object is made by the unit's initialization and freed
 * by its finalization; access to it goes through an accessor that checks for the main thread, and
 * readers that may run outside that period have fallbacks.
 */
#include "style/fmxRVDefReadProps.h"

#include <cmath>
#include <memory>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

namespace {

// The CSS names of the generic families, shared by all instances.
const char16_t* const GenericFontFamilyNames[RVGenericFontFamilyCount] = {
    u"",          u"serif",        u"sans-serif", u"monospace", u"cursive",  u"fantasy",
    u"system-ui", u"ui-serif",     u"ui-sans-serif", u"ui-monospace", u"ui-rounded", u"emoji",
    u"math",      u"fangsong",     u"rv:symbols", u"rv:bullets"};

// Indexed by TRVGenericFontFamily, so the order must follow that enumeration. The constructor
// copies the names, and later changes touch the object's copy, not this table.
const char16_t* const InitialGenericFontNames[RVGenericFontFamilyCount] = {
    u"Tahoma",          // rvgffRVDefault
    u"Times New Roman", // rvgffSerif
    u"Arial",           // rvgffSansSerif
    u"Courier New",     // rvgffMonospace
    u"Comic Sans MS",   // rvgffCursive
    u"Impact",          // rvgffFantasy
    u"Segoe UI",        // rvgffSystemUI
    u"Times New Roman", // rvgffUISerif
    u"Arial",           // rvgffUISansSerif
    u"Courier New",     // rvgffUIMonospace
    u"Arial",           // rvgffUIRrounded
    u"Arial",           // rvgffEmoji
    u"Arial",           // rvgffMath
    u"FangSong",        // rvgffFangsong
    u"Segoe UI Symbol", // rvgffRVSymbols
    u"Tahoma"};         // rvgffRVBullets (a copy of the default font, independent of it)

// Half points in the order of TRVFontSizeType: 24 is 12 pt. The first entry (default) and the
// fifth (medium) start equal but are separate settings.
const Integer InitialFontSizesDouble[RVFontSizeTypeCount] = {24, 16, 18, 20, 24, 28, 36, 48, 56};

// Size factors of H1..H6 relative to the default size, kept in single precision.
const float HeadingFactors[6] = {2.0f, 1.5f, 1.17f, 1.0f, 0.83f, 0.67f};

constexpr fmx::TAlphaColor OpaqueBlue = 0xFF0000FF;

bool ValidIndex(Integer Index, Integer Count) { return Index >= 0 && Index < Count; }

std::unique_ptr<TRVDefaultLoadProperties> GlobalDefaultLoadProperties;

// Returns the owning pointer by reference, so that start-up can fill it and shutdown can reset it.
// Going through here rather than to the variable keeps the thread check on each access.
std::unique_ptr<TRVDefaultLoadProperties>& DefaultLoadProperties() {
    rtl::CheckMainThread("the default load properties");
    return GlobalDefaultLoadProperties;
}

}  // namespace

RTL_STARTUP_CODE TRVDefaultLoadProperties::TRVDefaultLoadProperties() {
    for (Integer i = 0; i < RVGenericFontFamilyCount; ++i) FGenericFontNames[i] = InitialGenericFontNames[i];
    for (Integer i = 0; i < RVFontSizeTypeCount; ++i) FDefaultFontSizesDouble[i] = InitialFontSizesDouble[i];
    // The headings take their sizes from the default size once, here. Changing the default size
    // later leaves the heading sizes as they are.
    const Integer defaultSize = FDefaultFontSizesDouble[rvfstDefault];
    for (Integer i = rvftH1; i <= rvftH6; ++i) {
        TRVFormattingDefaultItem& item = FDefaultProperties[i];
        // Rounded in points and then doubled, so a heading gets a whole number of points. With the
        // default of 24, H3 is 24 * 1.17 / 2 = 14.04, which becomes 14 pt, stored as 28.
        item.FontSizeDouble =
            RVRoundFloat(static_cast<double>(defaultSize) * static_cast<double>(HeadingFactors[i]) / 2) * 2;
        item.Color = rvclBlack;
        item.Style = {fmx::fsBold};
    }
    TRVFormattingDefaultItem& link = FDefaultProperties[rvftHyperlink];
    link.FontSizeDouble = 0;
    link.Color = OpaqueBlue;
    link.Style = {fmx::fsUnderline};
    // The same number is the fallback in RVDefaultListMarkerIndentPix(); the two have to change
    // together.
    FListMarkerIndentPix = 24;
}

// Gives a copy, so changing the result has no effect until it is passed to SetDefaultProperties().
// An index out of range gives an empty item.
TRVFormattingDefaultItem TRVDefaultLoadProperties::GetDefaultProperties(TRVFormattingType Index) const {
    if (!ValidIndex(Index, RVFormattingTypeCount)) return {};
    return FDefaultProperties[Index];
}

void TRVDefaultLoadProperties::SetDefaultProperties(TRVFormattingType Index, const TRVFormattingDefaultItem& Value) {
    if (ValidIndex(Index, RVFormattingTypeCount)) FDefaultProperties[Index] = Value;
}

Integer TRVDefaultLoadProperties::GetDefaultFontSizesDouble(TRVFontSizeType Index) const {
    if (!ValidIndex(Index, RVFontSizeTypeCount)) return 0;
    return FDefaultFontSizesDouble[Index];
}

void TRVDefaultLoadProperties::SetDefaultFontSizesDouble(TRVFontSizeType Index, Integer Value) {
    if (ValidIndex(Index, RVFontSizeTypeCount)) FDefaultFontSizesDouble[Index] = Value;
}

String TRVDefaultLoadProperties::GetGenericFontFamilyNames(TRVGenericFontFamily Index) const {
    if (!ValidIndex(Index, RVGenericFontFamilyCount)) return String();
    return GenericFontFamilyNames[Index];
}

TFontName TRVDefaultLoadProperties::GetGenericFontNames(TRVGenericFontFamily Index) const {
    if (!ValidIndex(Index, RVGenericFontFamilyCount)) return TFontName();
    return FGenericFontNames[Index];
}

void TRVDefaultLoadProperties::SetGenericFontNames(TRVGenericFontFamily Index, const TFontName& Value) {
    if (ValidIndex(Index, RVGenericFontFamilyCount)) FGenericFontNames[Index] = Value;
}

// The position in the name table is the enumeration value. When nothing matches, AGenericFamily is
// left untouched, so callers must test the result first.
bool TRVDefaultLoadProperties::GetGenericFontFamily(const String& S, TRVGenericFontFamily& AGenericFamily) const {
    const String lower = RVLowerCaseW(S);
    for (Integer i = 0; i < RVGenericFontFamilyCount; ++i) {
        if (lower == GenericFontFamilyNames[i]) {
            AGenericFamily = static_cast<TRVGenericFontFamily>(i);
            return true;
        }
    }
    return false;
}

String TRVDefaultLoadProperties::GetFontName(const TRVStringList& ListOfFontFamilies) const {
    for (Integer i = 0; i < ListOfFontFamilies.Count(); ++i) {
        const String& entry = ListOfFontFamilies.Strings(i);
        // Empty entries have to be skipped before the generic lookup: that lookup takes an empty
        // name for rvgffRVDefault and would end the search before a later, real entry. With the
        // initial settings "var(--f), serif" gives Times New Roman.
        if (entry.empty() || RVStartsWithW(RVLowerCaseW(entry), u"var(")) continue;
        TRVGenericFontFamily family;
        if (GetGenericFontFamily(entry, family)) return FGenericFontNames[family];
        return RVCapitalizeW(entry);
    }
    return DefaultFontName();
}

String TRVDefaultLoadProperties::GetFontName(const String& ListOfFontFamilies) const {
    if (ListOfFontFamilies.empty()) return DefaultFontName();
    TRVStringList list;
    list.ExtractFrom(rtl::TSysCharSet{','}, rtl::TSysCharSet{'\t', '\n', '\r', ' '}, ListOfFontFamilies,
                     rtl::TSysCharSet{});
    // The split skips white space only before an entry; white space before a comma would
    // otherwise hide a generic family ("serif ,x") or end up in the font name.
    list.TrimAllItems();
    return GetFontName(list);
}

// ---------------------------------------------------------------- the process-wide instance

TRVDefaultLoadProperties* RVGlobalDefaultLoadProperties() { return DefaultLoadProperties().get(); }

// The fallback object is made on first need and is separate from the shared one, so it keeps the
// initial settings whatever the application configured. A reference to the shared object must not
// be kept past shutdown.
const TRVDefaultLoadProperties& RVDefaultLoadPropertiesOrInitial() {
    if (const TRVDefaultLoadProperties* p = RVGlobalDefaultLoadProperties()) return *p;
    static const TRVDefaultLoadProperties Initial;
    return Initial;
}

TRVPixel96Length RVDefaultListMarkerIndentPix() {
    const TRVDefaultLoadProperties* p = RVGlobalDefaultLoadProperties();
    return p ? p->ListMarkerIndentPix() : 24;
}

// An object that exists already is kept along with its settings, so a repeated call resets
// nothing.
RTL_STARTUP_CODE void fmxRVDefReadPropsInitialization() {
    std::unique_ptr<TRVDefaultLoadProperties>& props = DefaultLoadProperties();
    if (!props) props = std::make_unique<TRVDefaultLoadProperties>();
}

// Pointers obtained earlier from RVGlobalDefaultLoadProperties() dangle after this.
RTL_STARTUP_CODE void fmxRVDefReadPropsFinalization() { DefaultLoadProperties().reset(); }
