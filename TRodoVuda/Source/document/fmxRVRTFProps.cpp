/*
 * Keeps the formatting state that a Word-format reader builds up, and supplies steps such readers
 * share. Property records for characters, paragraphs, sections, rows, cells, lists and styles are
 * reset, copied and finalized here; TRVRTFReaderState bundles the current ones, and its copies are
 * deep, so changing one state leaves the other as it was. Tables are filled first by file number,
 * and lookups then turn those numbers into list positions. TCustomRVMSWordReader holds the
 * document-wide tables, splits text into runs by script before reporting it, and parses field
 * codes into values for its events. Finalize has to run on paragraph, cell and row properties
 * before their colours, tabs and cells are used.
 */
#include "document/fmxRVRTFProps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVTextPrefix.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------- shading

fmx::TAlphaColor RVMixShadingColor(fmx::TAlphaColor Back, fmx::TAlphaColor Fore, Integer Shading) {
    // Blends one 8-bit channel, with Shading as the weight of Fore in ten-thousandths. With
    // Shading 2500, a Back of 255 and a Fore of 0, the result is 7500 * 255 / 10000 = 191. The
    // arithmetic is 64-bit so that an odd Shading from a file cannot overflow it, and the mask
    // keeps the result from spilling into the neighbouring channel.
    auto mix = [&](int shift) -> uint32_t {
        Int64 b = (Back >> shift) & 0xFF;
        Int64 f = (Fore >> shift) & 0xFF;
        Int64 v = ((10000 - Int64(Shading)) * b + Int64(Shading) * f) / 10000;
        return static_cast<uint32_t>(v & 0xFF) << shift;
    };
    // The result is opaque whatever alpha the two inputs carry; their alpha bytes are not read.
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// ---------------------------------------------------------------- TRVRTFBorderSide

void TRVRTFBorderSide::Reset() { FV = TValues{}; }

// A null Source leaves the side as it was; it does not reset it.
void TRVRTFBorderSide::Assign(const TRVRTFBorderSide* Source) {
    if (Source) FV = Source->FV;
}

namespace {
// Widths and indents come from files; sums of them saturate instead of overflowing.
Integer ClampToInteger(Int64 V) {
    // Both limits are tested before the cast, since converting an out-of-range 64-bit value would
    // not give a usable Integer.
    if (V > std::numeric_limits<Integer>::max()) return std::numeric_limits<Integer>::max();
    if (V < std::numeric_limits<Integer>::min()) return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(V);
}
}  // namespace

// The width across the whole border, all its lines and gaps together, cut to the Integer range.
Integer TRVRTFBorderSide::GetTotalBorderWidthEMU() const {
    return ClampToInteger(TotalWidth());
}

// Derives the full thickness from the border kind and the width of one line. A triple border
// counts as three lines and two gaps of equal width, so 12700 gives 5 * 12700 = 63500. The sum is
// left in 64 bits because a multiple of a large width from a file may not fit an Integer; callers
// clamp it after their own arithmetic.
Int64 TRVRTFBorderSide::TotalWidth() const {
    const Int64 w = FV.WidthEMU;
    switch (FV.BorderType) {
        case rtf_brdr_None:
        case rtf_brdr_DoubleWavy:
            return 0;
        case rtf_brdr_Hairline:
            // A hairline ignores WidthEMU. In GetAdditionalSpaceTw this 1 divides down to 0 twips,
            // leaving just the spacing.
            return 1;
        case rtf_brdr_DoubleThickness:
        case rtf_brdr_ThickThinMed:
        case rtf_brdr_ThinThickMed:
            return 2 * w;
        case rtf_brdr_Double:
        case rtf_brdr_ThinThickThinMed:
            return 3 * w;
        case rtf_brdr_Triple:
            return 5 * w;
        case rtf_brdr_ThickThinSmall:
        case rtf_brdr_ThinThickSmall:
            return w + 30;
        case rtf_brdr_ThinThickThinSmall:
            return w + 38100;
        case rtf_brdr_ThickThinLarge:
        case rtf_brdr_ThinThickLarge:
            return w + 680;
        case rtf_brdr_ThinThickThinLarge:
            return 2 * w + 38100;
        default:
            // Every value above the last member counts as no border.
            return FV.BorderType > rtf_brdr_Outset ? 0 : w;
    }
}

// Room the border needs beside the content, in twips; one twip is 635 EMU. A double border of
// width 6350 with SpaceTw 20 takes 3 * 6350 / 635 + 20 = 50. Without a border the spacing is
// dropped as well. The division truncates, and the clamp comes after the addition so that the sum
// itself cannot overflow.
Integer TRVRTFBorderSide::GetAdditionalSpaceTw() const {
    if (FV.BorderType == rtf_brdr_None) return 0;
    return ClampToInteger(TotalWidth() / 635 + FV.SpaceTw);
}

// ---------------------------------------------------------------- TRVRTFParaBorder

TRVRTFParaBorder::TRVRTFParaBorder() = default;
TRVRTFParaBorder::~TRVRTFParaBorder() = default;

// Returns the side, creating it on first use, so the answer is null just for a Side out of range.
// The border keeps ownership. The pointer survives Reset, but not an Assign from a border that
// lacks this side.
TRVRTFBorderSide* TRVRTFParaBorder::GetSides(TRVRTFSide Side) {
    if (Side >= RVRTFSideCount) return nullptr;
    auto& s = FSides[Side];
    if (!s) s = std::make_unique<TRVRTFBorderSide>();
    return s.get();
}

// The read-only counterpart of GetSides: it creates nothing, so null also means that the side was
// never set.
TRVRTFBorderSide* TRVRTFParaBorder::FindSide(TRVRTFSide Side) const {
    return Side < RVRTFSideCount ? FSides[Side].get() : nullptr;
}

// Clears the values in place and keeps the side objects, so pointers obtained from GetSides stay
// usable.
void TRVRTFParaBorder::Reset() {
    for (auto& s : FSides)
        if (s) s->Reset();
}

// Makes the set of existing sides match the source as well as their values: a side the source
// lacks is removed here, and a null Source removes them all. Side objects already present are
// reused.
void TRVRTFParaBorder::Assign(const TRVRTFParaBorder* Source) {
    for (int i = 0; i < RVRTFSideCount; ++i) {
        const TRVRTFBorderSide* src = Source ? Source->FSides[i].get() : nullptr;
        if (src) {
            if (!FSides[i]) FSides[i] = std::make_unique<TRVRTFBorderSide>();
            FSides[i]->Assign(src);
        } else {
            FSides[i].reset();
        }
    }
}

// ---------------------------------------------------------------- tabs

void TRVRTFTab::Assign(const TRVRTFTab* Source) {
    if (Source) FV = Source->FV;
}

// Appends an empty tab and returns it for filling; the caller must not delete it, as the list
// keeps it.
TRVRTFTab* TRVRTFTabList::AddNew() {
    auto* tab = new TRVRTFTab();
    Add(tab);
    return tab;
}

// Finds the tab at exactly this position, or appends one there, so the result is never null. New
// tabs go to the end whatever their position: the list is in order of creation, not sorted.
TRVRTFTab* TRVRTFTabList::GetTabAt(Integer PositionTw) {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->PositionTW() == PositionTw) return Items(i);
    TRVRTFTab* tab = AddNew();
    tab->SetPositionTW(PositionTw);
    return tab;
}

void TRVRTFTabList::RemoveDeletedTabs() {
    // Freed in place and packed once: linear however many tabs go.
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsDeletedTab()) {
            // The slot is nulled rather than removed, so the indexes still to be visited do not
            // shift; Pack closes the gaps afterwards.
            delete Items(i);
            Put(i, nullptr);
        }
    Pack();
}

TRVRTFTab* TRVRTFTabList::GetLastTab() const {
    return Count() > 0 ? Items(Count() - 1) : nullptr;
}

// Replaces the list with copies of the source's tabs. The self test has to come before Clear,
// which would otherwise empty the source too. A null Source leaves an empty list.
void TRVRTFTabList::Assign(const TRVRTFTabList* Source) {
    if (Source == this) return;
    Clear();
    if (!Source) return;
    for (Integer i = 0; i < Source->Count(); ++i) AddNew()->Assign(Source->Items(i));
}

// ---------------------------------------------------------------- TRVRTFCharProperties

TRVRTFCharProperties::TRVRTFCharProperties() = default;

// Language and font index come from the caller because they depend on the document's defaults.
// FSkipAnsiCount lies outside FV, so it has to be set separately here and copied separately in
// Assign.
void TRVRTFCharProperties::Reset(Cardinal DefLanguage, Integer DefFontIndex) {
    FV = TValues{};
    FV.Language = DefLanguage;
    FV.FontIndex = DefFontIndex;
    FSkipAnsiCount = 1;
}

void TRVRTFCharProperties::Assign(const TRVRTFCharProperties* Source) {
    if (!Source || Source == this) return;
    FV = Source->FV;
    FSkipAnsiCount = Source->FSkipAnsiCount;
}

// No keyword is known at this level, so the answer is false for any name, and ParseKeyword below
// does nothing.
bool TRVRTFCharProperties::CanParseKeyword(const TRVAnsiString&) const { return false; }

void TRVRTFCharProperties::ParseKeyword(const TRVAnsiString&, Integer, bool) {}

// Right-to-left text takes the complex-script font as well as text marked IsCS, provided that such
// a font was named; otherwise the normal font is used. The reference points into this object and
// follows later changes to it.
const String& TRVRTFCharProperties::FontName() const {
    if ((FV.IsCS || FV.BiDiMode == rtf_bidi_RTL) && !FV.FontNameCS.empty()) return FV.FontNameCS;
    return FV.FontNameDef;
}

// Size in half-points, so 24 means 12 points. A complex-script size of zero or less counts as not
// given and falls back to the normal size. Unlike FontName, this looks at IsCS alone and not at
// the text direction.
Integer TRVRTFCharProperties::SizeDouble() const {
    return (FV.IsCS && FV.SizeDoubleCS > 0) ? FV.SizeDoubleCS : FV.SizeDoubleNormal;
}

// For complex-script text the normal style is the base, and just the styles that were explicitly
// set for complex scripts replace their bits. With normal bold and a complex-script setting of
// bold off and italic on, the result is italic alone. A style never mentioned for complex scripts
// keeps its normal state.
fmx::TFontStyles TRVRTFCharProperties::Style() const {
    if (!FV.IsCS) return FV.StyleNormal;
    fmx::TFontStyles r = FV.StyleNormal;
    for (fmx::TFontStyle s : {fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut}) {
        if (!FV.StyleCSDefined.Contains(s)) continue;
        if (FV.StyleCS.Contains(s)) r.Include(s);
        else r.Exclude(s);
    }
    return r;
}

void TRVRTFCharProperties::ChangeFontStyleNormal(fmx::TFontStyle Style, bool On) {
    if (On) FV.StyleNormal.Include(Style);
    else FV.StyleNormal.Exclude(Style);
}

void TRVRTFCharProperties::ChangeFontStyleCS(fmx::TFontStyle Style, bool On) {
    if (On) FV.StyleCS.Include(Style);
    else FV.StyleCS.Exclude(Style);
    // Recorded for Off as well as On: Style() needs to tell "switched off for complex scripts"
    // from "never stated", which falls back to the normal style.
    FV.StyleCSDefined.Include(Style);
}

void TRVRTFCharProperties::ChangeFontStyleEx(TRVRTFFontStyleEx Style, bool On) {
    if (On) FV.StyleEx.Include(Style);
    else FV.StyleEx.Exclude(Style);
}

// ---------------------------------------------------------------- markers

void TRVRTFCustomMarkerProperties::Reset() { FV = TValues{}; }

void TRVRTFCustomMarkerProperties::Assign(const TRVRTFCustomMarkerProperties* Source) {
    if (Source && Source != this) FV = Source->FV;
}

// Overlays the properties that Source explicitly defines and keeps the present values of the rest.
// The set of defined properties becomes the source's own, so a later UpdateFrom judges by that
// set. CreateListsFromOverrides uses this to put an override level over a copied list level.
void TRVRTFCustomMarkerProperties::AssignDefinedProperties(const TRVRTFCustomMarkerProperties* Source) {
    if (!Source || Source == this) return;
    const TValues& s = Source->FV;
    FV.DefinedProperties = s.DefinedProperties;
    const TRVRTFMarkerProps& d = s.DefinedProperties;
    if (d.Contains(rtfmp_ListType)) FV.ListType = s.ListType;
    if (d.Contains(rtfmp_Alignment)) FV.Alignment = s.Alignment;
    if (d.Contains(rtfmp_Indent)) FV.IndentTw = s.IndentTw;
    if (d.Contains(rtfmp_Space)) FV.SpaceTw = s.SpaceTw;
    if (d.Contains(rtfmp_Start)) FV.Start = s.Start;
    if (d.Contains(rtfmp_Color)) FV.Color = s.Color;
    if (d.Contains(rtfmp_FontIndex)) FV.FontIndex = s.FontIndex;
    if (d.Contains(rtfmp_Size)) FV.FontSize = s.FontSize;
    // Each style bit is carried over alone, so an override that defines bold leaves italic as the
    // list level had it.
    auto copyBit = [&](TRVRTFMarkerProp p, fmx::TFontStyle st) {
        if (!d.Contains(p)) return;
        if (s.FontStyle.Contains(st)) FV.FontStyle.Include(st);
        else FV.FontStyle.Exclude(st);
    };
    copyBit(rtfmp_Bold, fmx::fsBold);
    copyBit(rtfmp_Italic, fmx::fsItalic);
    copyBit(rtfmp_Underline, fmx::fsUnderline);
    copyBit(rtfmp_StrikeOut, fmx::fsStrikeOut);
}

// Fills what the marker did not define itself from the text's character properties. The values
// taken are not marked as defined, so another call with other text properties replaces them again.
// Underline is not taken over from the text.
void TRVRTFCustomMarkerProperties::UpdateFrom(const TRVRTFCharProperties* CharProps) {
    if (!CharProps) return;
    const TRVRTFMarkerProps& d = FV.DefinedProperties;
    if (!d.Contains(rtfmp_Color)) FV.Color = CharProps->Color();
    if (!d.Contains(rtfmp_FontIndex)) FV.FontIndex = CharProps->FontIndex();
    // SizeDouble is in half-points and the marker's size in whole points, so an odd value is
    // rounded down: 25 gives 12.
    if (!d.Contains(rtfmp_Size)) FV.FontSize = CharProps->SizeDouble() / 2;
    const fmx::TFontStyles style = CharProps->Style();
    auto takeBit = [&](TRVRTFMarkerProp p, fmx::TFontStyle st) {
        if (d.Contains(p)) return;
        if (style.Contains(st)) FV.FontStyle.Include(st);
        else FV.FontStyle.Exclude(st);
    };
    takeBit(rtfmp_Bold, fmx::fsBold);
    takeBit(rtfmp_Italic, fmx::fsItalic);
    takeBit(rtfmp_StrikeOut, fmx::fsStrikeOut);
}

// Prop has to be the flag that belongs to Style. It is marked as defined for On and Off alike, so
// an explicit "not bold" also wins over the text in UpdateFrom.
void TRVRTFCustomMarkerProperties::ChangeFontStyle(fmx::TFontStyle Style, bool On, TRVRTFMarkerProp Prop) {
    if (On) FV.FontStyle.Include(Style);
    else FV.FontStyle.Exclude(Style);
    FV.DefinedProperties.Include(Prop);
}

// This class has its own FV beside the one of its base class. The base call clears the inherited
// values and the second statement clears the values added here; neither does the work of the
// other.
void TRVRTFMarkerProperties::Reset() {
    TRVRTFCustomMarkerProperties::Reset();
    FV = TValues{};
}

// Source may be a marker of another class. In that case just the shared base values are copied and
// the values added by this class keep their present contents.
void TRVRTFMarkerProperties::Assign(const TRVRTFCustomMarkerProperties* Source) {
    TRVRTFCustomMarkerProperties::Assign(Source);
    if (auto* m = dynamic_cast<const TRVRTFMarkerProperties*>(Source); m && m != this) FV = m->FV;
}

// ---------------------------------------------------------------- TRVRTFParaProperties

TRVRTFParaProperties::TRVRTFParaProperties() = default;
TRVRTFParaProperties::~TRVRTFParaProperties() = default;

// Returns the paragraph to its defaults. When NoResetLev is set, the table nesting level and the
// in-table flag survive, but for this one call: the flag itself is cleared, so the next Reset
// drops them too.
void TRVRTFParaProperties::Reset() {
    const bool keepLevel = FV.NoResetLev;
    const Integer nesting = FV.NestingLevel;
    const bool inTable = FV.InTable;
    FV = TValues{};
    if (keepLevel) {
        FV.NestingLevel = nesting;
        FV.InTable = inTable;
    }
    // TValues{} has already cleared NoTableEv and NoResetLev.
    FCurBorderSide = rtf_side_Left;
    // These parts are deleted, not cleared, so pointers obtained earlier from Border, MarkerProps
    // or Tabs must not be used after a Reset.
    FBorder.reset();
    FMarkerProps.reset();
    FTabs.reset();
}

// Copies the values and makes deep copies of the optional parts. A part that the source lacks is
// deleted here, or the old border, marker or tabs would show through in the copy. An empty tab
// list counts as no list.
void TRVRTFParaProperties::Assign(const TRVRTFParaProperties* Source) {
    if (!Source || Source == this) return;
    FV = Source->FV;
    FCurBorderSide = Source->FCurBorderSide;
    if (Source->FBorder) {
        if (!FBorder) FBorder = std::make_unique<TRVRTFParaBorder>();
        FBorder->Assign(Source->FBorder.get());
    } else {
        FBorder.reset();
    }
    if (Source->FMarkerProps) {
        if (!FMarkerProps) FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
        FMarkerProps->Assign(Source->FMarkerProps.get());
    } else {
        FMarkerProps.reset();
    }
    if (Source->HasTabs()) {
        if (!FTabs) FTabs = std::make_unique<TRVRTFTabList>();
        FTabs->Assign(Source->FTabs.get());
    } else {
        FTabs.reset();
    }
}

// Turns the state as parsed into the state that consumers read: shading is folded into the colour
// and the tab list is cleaned. It may be called repeatedly, because each half clears or sets the
// flag that triggers it.
void TRVRTFParaProperties::Finalize() {
    if (FV.Shading != 0) {
        // A colour of 0 stands for no fill, and shading needs something to blend with, so opaque
        // white takes its place. White with an opaque black ForeColor at Shading 5000 gives 127 in
        // each channel, that is 0xFF7F7F7F.
        if (FV.Color == 0) FV.Color = 0xFFFFFFFFu;
        FV.Color = RVMixShadingColor(FV.Color, FV.ForeColor, FV.Shading);
        // Zeroing the shading keeps a second Finalize from blending the foreground in again.
        FV.Shading = 0;
    }
    // TabsReady matters because the last entry is deleted unconditionally below; without the flag
    // a second call would take away a real tab.
    if (HasTabs() && !FV.TabsReady) {
        // The parser keeps one pending tab at the end of the list: it is not a real tab.
        FTabs->Delete(FTabs->Count() - 1);
        // Walking backwards, the first list tab of the list is the one that sets MarkerTabTw last.
        for (Integer i = FTabs->Count() - 1; i >= 0; --i) {
            // List tabs leave the list and survive just as MarkerTabTw. With list tabs at 360 and
            // then 720, the backward walk stores 720 first and 360 last, so 360 remains.
            TRVRTFTab* tab = FTabs->Items(i);
            if (tab->IsListTab()) {
                FV.MarkerTabTw = tab->PositionTW();
                delete tab;
                FTabs->Put(i, nullptr);
            }
        }
        FTabs->Pack();
        FV.TabsReady = true;
    }
}

// Creates the border on demand, as MarkerProps and Tabs do for their parts. Its mere existence
// therefore says nothing about a visible border; ask HasBorder for that.
TRVRTFParaBorder* TRVRTFParaProperties::Border() {
    if (!FBorder) FBorder = std::make_unique<TRVRTFParaBorder>();
    return FBorder.get();
}

TRVRTFMarkerProperties* TRVRTFParaProperties::MarkerProps() {
    if (!FMarkerProps) FMarkerProps = std::make_unique<TRVRTFMarkerProperties>();
    return FMarkerProps.get();
}

TRVRTFTabList* TRVRTFParaProperties::Tabs() {
    if (!FTabs) FTabs = std::make_unique<TRVRTFTabList>();
    return FTabs.get();
}

bool TRVRTFParaProperties::HasTabs() const { return FTabs && FTabs->Count() > 0; }

// True when at least one side has a border type other than none. It creates nothing, so it may be
// asked freely on a paragraph without a border.
bool TRVRTFParaProperties::HasBorder() const {
    if (!FBorder) return false;
    for (const auto& s : FBorder->FSides)
        if (s && s->BorderType() != rtf_brdr_None) return true;
    return false;
}

// ---------------------------------------------------------------- section and document

TRVRTFSectionProperties::TRVRTFSectionProperties() = default;
TRVRTFSectionProperties::~TRVRTFSectionProperties() = default;

void TRVRTFSectionProperties::Reset() {
    FV = TValues{};
    FDefMarkerPropsList.reset();
}

void TRVRTFSectionProperties::Assign(const TRVRTFSectionProperties* Source) {
    if (!Source || Source == this) return;
    // The header and footer distances belong to the section being read and stay.
    const Integer headerY = FV.HeaderYTw, footerY = FV.FooterYTw;
    // The whole record is overwritten at once, which is why the two distances are saved before
    // this line and put back after it.
    FV = Source->FV;
    FV.HeaderYTw = headerY;
    FV.FooterYTw = footerY;
    if (Source->FDefMarkerPropsList) {
        // After this call the list has DefMarkerCount entries on both sides, so GetDefMarker
        // cannot return null in the loop below.
        CreateDefMarkerPropsList();
        for (Integer i = 0; i < DefMarkerCount; ++i) GetDefMarker(i)->Assign(Source->GetDefMarker(i));
    } else {
        FDefMarkerPropsList.reset();
    }
}

// Does nothing when the list exists. Otherwise it makes it at its full fixed length, with default
// markers.
void TRVRTFSectionProperties::CreateDefMarkerPropsList() {
    if (FDefMarkerPropsList) return;
    FDefMarkerPropsList = std::make_unique<TRVList>();
    for (Integer i = 0; i < DefMarkerCount; ++i) FDefMarkerPropsList->Add(new TRVRTFMarkerProperties());
}

// Returns null both for an index out of range and while no default markers have been created, so
// callers have to test the result.
TRVRTFMarkerProperties* TRVRTFSectionProperties::GetDefMarker(Integer Index) const {
    if (!FDefMarkerPropsList || Index < 0 || Index >= FDefMarkerPropsList->Count()) return nullptr;
    return static_cast<TRVRTFMarkerProperties*>(FDefMarkerPropsList->Get(Index));
}

void TRVRTFDocProperties::Reset() { FV = TValues{}; }

void TRVRTFDocProperties::Assign(const TRVRTFDocProperties* Source) {
    if (Source) FV = Source->FV;
}

// ---------------------------------------------------------------- cells and rows

TRVRTFCellProperties::TRVRTFCellProperties() : FBorder(std::make_unique<TRVRTFParaBorder>()) {}
TRVRTFCellProperties::~TRVRTFCellProperties() = default;

// The border is made in the constructor and kept for the cell's whole life, so it is cleared in
// place; a paragraph deletes its border instead.
void TRVRTFCellProperties::Reset() {
    FV = TValues{};
    FCurBorderSide = rtf_side_Left;
    FBorder->Reset();
}

void TRVRTFCellProperties::Assign(const TRVRTFCellProperties* Source) {
    if (!Source || Source == this) return;
    FV = Source->FV;
    FCurBorderSide = Source->FCurBorderSide;
    FBorder->Assign(Source->FBorder.get());
}

// Folds the shading into the cell colour in the way the paragraph does, with white standing in for
// a colour of 0. Clearing the shading makes a repeated call harmless.
void TRVRTFCellProperties::Finalize() {
    if (FV.Shading > 0) {
        if (FV.Color == 0) FV.Color = 0xFFFFFFFFu;
        FV.Color = RVMixShadingColor(FV.Color, FV.ForeColor, FV.Shading);
        FV.Shading = 0;
    }
}

TRVRTFCellProperties* TRVRTFCellPropsList::AddNew() {
    auto* cell = new TRVRTFCellProperties();
    Add(cell);
    return cell;
}

// Makes this list equal to the source's, cell by cell. With 5 cells here and 3 in the source, 2
// are deleted and 3 overwritten; with 2 here and 5 there, 2 are overwritten and 3 added. A null
// Source empties the list. Pointers to surviving cells stay valid but then show the new contents.
void TRVRTFCellPropsList::AssignItems(const TRVRTFCellPropsList* Source) {
    if (Source == this) return;
    if (!Source) {
        Clear();
        return;
    }
    // The cells already here are reused (every group of the parser saves and restores the row
    // definition, so the cells are copied very often): each becomes what a new cell assigned
    // from the source would be.
    const Integer n = Source->Count();
    while (Count() > n) Delete(Count() - 1);
    for (Integer i = 0; i < Count(); ++i) {
        TRVRTFCellProperties* cell = Items(i);
        // Assign does not touch InvertWidth, so a reused cell would keep its old setting unless it
        // is cleared here.
        cell->InvertWidth = false;
        cell->Assign(Source->Items(i));
    }
    for (Integer i = Count(); i < n; ++i) AddNew()->Assign(Source->Items(i));
}

TRVRTFRowProperties::TRVRTFRowProperties()
    : FBorder(std::make_unique<TRVRTFParaBorder>()), FCellProps(std::make_unique<TRVRTFCellPropsList>()) {
    // A row definition begins with one cell, so that properties read before any cell is completed
    // have a last cell to go to.
    FCellProps->AddNew();
}

TRVRTFRowProperties::~TRVRTFRowProperties() = default;

void TRVRTFRowProperties::Reset() {
    FV = TValues{};
    FCurBorderSide = rtf_side_Left;
    FPaddingTw.fill(0);
    FSpacingTw.fill(0);
    FUsePadding.fill(false);
    FUseSpacing.fill(false);
    FBorder->Reset();
    // The cells are thrown away and a single default one is made, the same state as after
    // construction. Cell pointers taken before are invalid from here on.
    FCellProps->Clear();
    FCellProps->AddNew();
}

// Copies the row definition. With AssignCells false the cells here are left as they are, so just
// the row-level values, padding, spacing and border change.
void TRVRTFRowProperties::Assign(const TRVRTFRowProperties* Source, bool AssignCells) {
    if (!Source || Source == this) return;
    // Whether a row is a heading row is decided row by row and is not inherited.
    const bool heading = FV.Heading;
    FV = Source->FV;
    FV.Heading = heading;
    FCurBorderSide = Source->FCurBorderSide;
    FPaddingTw = Source->FPaddingTw;
    FSpacingTw = Source->FSpacingTw;
    FUsePadding = Source->FUsePadding;
    FUseSpacing = Source->FUseSpacing;
    FBorder->Assign(Source->FBorder.get());
    if (AssignCells) FCellProps->AssignItems(Source->FCellProps.get());
}

// Ends the row definition. The assumed last cell is a placeholder and is removed before the
// remaining cells are finalized; clearing its flag keeps a second call from deleting a real cell.
// The cells are finalized just when NewCellProps says that something changed.
void TRVRTFRowProperties::Finalize() {
    if (FV.AssumedLastCell) {
        if (FCellProps->Count() > 0) FCellProps->Delete(FCellProps->Count() - 1);
        FV.AssumedLastCell = false;
    }
    if (FV.NewCellProps) {
        for (Integer i = 0; i < FCellProps->Count(); ++i) FCellProps->Items(i)->Finalize();
        FV.NewCellProps = false;
    }
}

// The cell that is being defined now, or null when the row has none; the border functions of
// TRVRTFReaderState rely on that null.
TRVRTFCellProperties* TRVRTFRowProperties::GetLastCellProps() const {
    return FCellProps->Count() > 0 ? FCellProps->Items(FCellProps->Count() - 1) : nullptr;
}

// ---------------------------------------------------------------- table styles

TRVRTFTableStyleItem::TRVRTFTableStyleItem()
    : FCharProperties(std::make_unique<TRVRTFCharProperties>()),
      FParaProperties(std::make_unique<TRVRTFParaProperties>()) {}

TRVRTFTableStyleItem::~TRVRTFTableStyleItem() = default;

std::unique_ptr<TRVRTFRowProperties> TRVRTFTableStyleItem::CreateRowProperties() {
    return std::make_unique<TRVRTFRowProperties>();
}

TRVRTFRowProperties* TRVRTFTableStyleItem::RowProperties() {
    // Created on first use rather than in the constructor, so that a descendant's
    // CreateRowProperties is the one called.
    if (!FRowProperties) FRowProperties = CreateRowProperties();
    return FRowProperties.get();
}

// A source of another class is passed on to the base class. Otherwise the override type and the
// character, paragraph and row properties are copied into the objects this item already owns.
void TRVRTFTableStyleItem::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TRVRTFTableStyleItem*>(Source);
    if (!src) {
        rtl::TCollectionItem::Assign(Source);
        return;
    }
    if (src == this) return;
    FStyleOverrideType = src->FStyleOverrideType;
    FCharProperties->Assign(src->FCharProperties.get());
    FParaProperties->Assign(src->FParaProperties.get());
    auto* self = this;
    // RowProperties creates its object on first use and so is not const; copying may therefore
    // give the source an empty row definition it did not have before.
    auto* srcRow = const_cast<TRVRTFTableStyleItem*>(src)->RowProperties();
    TRVRTFRowProperties* row = self->RowProperties();
    row->Assign(srcRow, true);
    if (srcRow->CellProps()->Count() > 0 && row->CellProps()->Count() > 0)
        row->CellProps()->Items(0)->Assign(srcRow->CellProps()->Items(0));
}

TRVRTFTableStyleItemsCollection::TRVRTFTableStyleItemsCollection(rtl::TPersistentClass ItemClass)
    : rtl::TCollection(ItemClass) {}

TRVRTFTableStyleItemsCollection::TRVRTFTableStyleItemsCollection()
    : rtl::TCollection(rtl::ClassOf<TRVRTFTableStyleItem>()) {}

// A linear search that gives the first item of the asked type. With AllowAdd a new item is
// appended when none matches, so -1 can come back just without it.
Integer TRVRTFTableStyleItemsCollection::FindItem(TRVRTFTableStyleOverrideType OverrideType, bool AllowAdd) {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->StyleOverrideType() == OverrideType) return i;
    if (!AllowAdd) return -1;
    AddNew(OverrideType);
    return Count() - 1;
}

TRVRTFTableStyleItem* TRVRTFTableStyleItemsCollection::AddNew(TRVRTFTableStyleOverrideType OverrideType) {
    auto* item = static_cast<TRVRTFTableStyleItem*>(Add());
    item->SetStyleOverrideType(OverrideType);
    return item;
}

TRVRTFTableStyleItem* TRVRTFTableStyleItemsCollection::FindItemObj(TRVRTFTableStyleOverrideType OverrideType,
                                                                    bool AllowAdd) {
    Integer i = FindItem(OverrideType, AllowAdd);
    return i < 0 ? nullptr : Items(i);
}

TRVRTFTableStyle::TRVRTFTableStyle() = default;
TRVRTFTableStyle::~TRVRTFTableStyle() = default;

std::unique_ptr<TRVRTFTableStyleItemsCollection> TRVRTFTableStyle::CreateItems() {
    return std::make_unique<TRVRTFTableStyleItemsCollection>();
}

// Made on first use through CreateItems. In a constructor, a descendant's replacement of
// CreateItems could not be the one that runs.
TRVRTFTableStyleItemsCollection* TRVRTFTableStyle::Items() {
    if (!FItems) FItems = CreateItems();
    return FItems.get();
}

void TRVRTFTableStyle::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TRVRTFTableStyle*>(Source);
    if (!src) {
        rtl::TCollectionItem::Assign(Source);
        return;
    }
    if (src == this) return;
    Items()->Assign(const_cast<TRVRTFTableStyle*>(src)->Items());
}

TRVRTFTableStyleSheet::TRVRTFTableStyleSheet() : rtl::TCollection(rtl::ClassOf<TRVRTFTableStyle>()) {}

// ---------------------------------------------------------------- style sheet

TCustomRVRTFStyleSheetEntry::TCustomRVRTFStyleSheetEntry()
    : FParaProps(std::make_unique<TRVRTFParaProperties>()), FCharProps(std::make_unique<TRVRTFCharProperties>()) {}

TCustomRVRTFStyleSheetEntry::~TCustomRVRTFStyleSheetEntry() = default;

// Takes over the paragraph and character properties that are current in the parser. Section and
// row properties play no part in a style, and a null State changes nothing.
void TCustomRVRTFStyleSheetEntry::AssignFromState(const TRVRTFReaderState* State) {
    if (!State) return;
    FParaProps->Assign(State->ParaProps());
    FCharProps->Assign(State->CharProps());
}

// Recognizes exactly "heading 1" to "heading 6", in lower case and with one space. "heading 7",
// "heading 10" and "Heading 1" all give 0, which means no outline level.
Integer TCustomRVRTFStyleSheetEntry::GetOutlineLevelFromName() const {
    const String& n = FV.Name;
    if (n.size() != 9 || n.compare(0, 8, u"heading ") != 0) return 0;
    const Char d = n[8];
    return (d >= u'1' && d <= u'6') ? d - u'0' : 0;
}

// Just paragraph styles are adjusted. A name that is no heading leaves an outline level set by
// other means alone.
void TRVRTFStyleSheetEntry::Adjust() {
    if (StyleType() != rtf_sst_Par) return;
    Integer level = GetOutlineLevelFromName();
    if (level > 0) ParaProps()->SetOutlineLevel(level);
}

void TCustomRVRTFStyleSheet::Adjust() {
    for (Integer i = 0; i < Count(); ++i) Items(i)->Adjust();
}

TRVRTFStyleSheetEntry* TRVRTFStyleSheet::AddEntry(Integer Number) {
    auto* e = new TRVRTFStyleSheetEntry();
    Add(e);
    e->SetNumber(Number);
    e->SetStyleType(rtf_sst_Par);
    return e;
}

// Translates a style number from the file into a position in this list. A negative number stands
// for no style and gives -1 without a lookup.
Integer TRVRTFStyleSheet::GetEntry(Integer Number) const {
    if (Number < 0) return -1;
    return FIndex.Find(Number, Count(), [this](Integer i) { return Items(i)->Number(); });
}

// The index remembers positions by number, and these mean nothing once the entries are gone, so it
// has to be invalidated together with them.
void TRVRTFStyleSheet::Clear() {
    TCustomRVRTFStyleSheet::Clear();
    FIndex.Invalidate();
}

// Successive paragraphs often share a style, so the last answer is tried first. It is checked
// against the list's length and the entry's number on each call, so a position left over from
// before Clear does no harm. GetCharEntry works alike with its own memory.
Integer TRVRTFStyleSheet::GetParaEntry(Integer Number) {
    if (FLastParaIndex >= 0 && FLastParaIndex < Count() && Items(FLastParaIndex)->Number() == Number)
        return FLastParaIndex;
    FLastParaIndex = GetEntry(Number);
    return FLastParaIndex;
}

Integer TRVRTFStyleSheet::GetCharEntry(Integer Number) {
    if (FLastCharIndex >= 0 && FLastCharIndex < Count() && Items(FLastCharIndex)->Number() == Number)
        return FLastCharIndex;
    FLastCharIndex = GetEntry(Number);
    return FLastCharIndex;
}

// Turns the linked, based-on and next style numbers into list positions. It has to run after the
// whole style sheet is read, because a style may name one that comes later in the file. A negative
// number becomes -1.
void TRVRTFStyleSheet::CalculateLinks() {
    for (Integer i = 0; i < Count(); ++i) {
        TRVRTFStyleSheetEntry* e = Items(i);
        e->SetName(rtl::Trim(e->Name()));
        e->SetLinkIndex(GetEntry(e->FLinkNumber));
        e->SetBasedOnIndex(GetEntry(e->FBasedOnNumber));
        e->SetNextIndex(GetEntry(e->FNextNumber));
    }
}

// ---------------------------------------------------------------- list levels and lists

TRVRTFListLevel97::TRVRTFListLevel97() = default;
TRVRTFListLevel97::~TRVRTFListLevel97() = default;

void TRVRTFListLevel97::SetGraphic(std::unique_ptr<TRVGraphicFM> Value) { FGraphic = std::move(Value); }

void TRVRTFListLevel97::Reset() {
    TRVRTFCustomMarkerProperties::Reset();
    FV = TValues{};
    FFontSizeDefined = false;
    FIndentsUpdated = false;
    FGraphic.reset();
}

// Source may be a marker of another class; then just the inherited part is copied. The picture is
// cloned rather than shared, since each level owns and deletes its own, and a source without one
// removes the picture here.
void TRVRTFListLevel97::Assign(const TRVRTFCustomMarkerProperties* Source) {
    TRVRTFCustomMarkerProperties::Assign(Source);
    auto* src = dynamic_cast<const TRVRTFListLevel97*>(Source);
    if (!src || src == this) return;
    FV = src->FV;
    FIndentsUpdated = src->FIndentsUpdated;
    FFirstIndentTw = src->FFirstIndentTw;
    FLeftIndentTw = src->FLeftIndentTw;
    FFontName = src->FFontName;
    FGraphic = src->FGraphic ? RVGetGraphicHandler()->Clone(src->FGraphic.get()) : nullptr;
}

// Works with two sets: the base call handles the inherited properties and their set, and the rest
// is judged by DefinedProperties97. Properties the source does not define keep their values, so an
// override can change the number text and leave the indents alone.
void TRVRTFListLevel97::AssignDefinedProperties(const TRVRTFCustomMarkerProperties* Source) {
    TRVRTFCustomMarkerProperties::AssignDefinedProperties(Source);
    auto* src = dynamic_cast<const TRVRTFListLevel97*>(Source);
    if (!src || src == this) return;
    const TValues& s = src->FV;
    const TRVRTFMarkerProps97& d = s.DefinedProperties97;
    FV.DefinedProperties97 = d;
    if (d.Contains(rtfmp_OldStyle)) FV.OldStyle = s.OldStyle;
    if (d.Contains(rtfmp_Legal)) FV.Legal = s.Legal;
    if (d.Contains(rtfmp_NoRestart)) FV.NoRestart = s.NoRestart;
    if (d.Contains(rtfmp_Text)) FV.Text = s.Text;
    if (d.Contains(rtfmp_Numbers)) FV.Numbers = s.Numbers;
    if (d.Contains(rtfmp_Follow)) FV.Follow = s.Follow;
    if (d.Contains(rtfmp_TabPos)) FV.TabPosTw = s.TabPosTw;
    if (d.Contains(rtfmp_FirstIndent)) FFirstIndentTw = src->FFirstIndentTw;
    if (d.Contains(rtfmp_LeftIndent)) FLeftIndentTw = src->FLeftIndentTw;
    FIndentsUpdated = src->FIndentsUpdated;
    // The font name goes with the font index, whose flag is in the inherited set rather than in
    // DefinedProperties97.
    if (src->DefinedProperties().Contains(rtfmp_FontIndex)) FFontName = src->FFontName;
    if (d.Contains(rtfmp_Graphic))
        FGraphic = src->FGraphic ? RVGetGraphicHandler()->Clone(src->FGraphic.get()) : nullptr;
}

void TRVRTFList97::AddNew(Integer Count) {
    for (Integer i = 0; i < Count; ++i) Add(new TRVRTFListLevel97());
}

bool TRVRTFList97::HasNumbering() const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->IsNumbered()) return true;
    return false;
}

// Asking for a level past the last one extends the list, up to nine levels, with copies of the
// last level indented 720 twips further each. With one level at a left indent of 360, Get(2) adds
// levels at 1080 and 1800. An empty list has nothing to copy and is not extended. Reading a level
// can thus change Count.
TRVRTFListLevel97* TRVRTFList97::Get(Integer Index) {
    const Integer count = Count();
    if (Index >= count && Index < 9 && count > 0) {
        TRVRTFListLevel97* last = Items(count - 1);
        for (Integer k = count; k <= Index; ++k) {
            auto* level = new TRVRTFListLevel97();
            Add(level);
            level->Assign(last);
            level->SetFirstIndentTw(last->FirstIndentTw());
            level->SetTabPosTw(last->TabPosTw());
            // The step is counted from the last level that existed before, not from the level just
            // added. It is computed in 64 bits and clamped, because the indent comes from the
            // file.
            level->SetLeftIndentTw(ClampToInteger(Int64(last->LeftIndentTw()) + 720 * Int64(k - (count - 1))));
            // Assign has copied this flag from the last level, so it has to be cleared afterwards
            // for the new level, whose left indent differs.
            level->FIndentsUpdated = false;
        }
    }
    // Raises the list index error for an index that still does not exist.
    return static_cast<TRVRTFListLevel97*>(TRVList::Get(Index));
}

TRVRTFListLevel97* TRVRTFList97::GetLastLevel() const {
    return Count() > 0 ? Items(Count() - 1) : nullptr;
}

TRVRTFList97* TRVRTFListTable97::AddNew() {
    auto* list = new TRVRTFList97();
    Add(list);
    return list;
}

// Gives the position of the list with this Id, negative when there is none. The index is shared by
// all lookups and dropped in Clear.
Integer TRVRTFListTable97::FindList(Integer Id) const {
    return FIndex.Find(Id, Count(), [this](Integer i) { return Items(i)->Id(); });
}

void TRVRTFListTable97::Clear() {
    TRVList::Clear();
    FIndex.Invalidate();
}

TRVRTFList97* TRVRTFListTable97::GetLastList() const { return Count() > 0 ? Items(Count() - 1) : nullptr; }

TRVRTFListOverrideLevel97::TRVRTFListOverrideLevel97() = default;
TRVRTFListOverrideLevel97::~TRVRTFListOverrideLevel97() = default;

TRVRTFListLevel97* TRVRTFListOverrideLevel97::ListLevel() {
    if (!FListLevel) FListLevel = std::make_unique<TRVRTFListLevel97>();
    return FListLevel.get();
}

TRVRTFListOverrideLevel97* TRVRTFListOverride97::AddNew() {
    auto* level = new TRVRTFListOverrideLevel97();
    Add(level);
    return level;
}

// Tells whether any level replaces formatting; just such an override gets a list of its own in
// CreateListsFromOverrides.
bool TRVRTFListOverride97::HasFormatOverride() const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->OverrideFormat()) return true;
    return false;
}

TRVRTFListOverrideLevel97* TRVRTFListOverride97::GetLastLevel() const {
    return Count() > 0 ? Items(Count() - 1) : nullptr;
}

TRVRTFListOverride97* TRVRTFListOverrideTable97::AddNew() {
    auto* o = new TRVRTFListOverride97();
    Add(o);
    return o;
}

Integer TRVRTFListOverrideTable97::FindListOverride(Integer Number) const {
    return FIndex.Find(Number, Count(), [this](Integer i) { return Items(i)->Number(); });
}

void TRVRTFListOverrideTable97::Clear() {
    TRVList::Clear();
    FIndex.Invalidate();
}

TRVRTFListOverride97* TRVRTFListOverrideTable97::GetLastListOverride() const {
    return Count() > 0 ? Items(Count() - 1) : nullptr;
}

// ---------------------------------------------------------------- fonts and colours

TRVRTFFont* TRVRTFFontList::Add(Integer Number) {
    auto* f = new TRVRTFFont();
    // The class name is needed here: this class's own Add takes a font number and hides the
    // inherited one.
    TRVList::Add(f);
    f->SetNumber(Number);
    return f;
}

// Falls back in two steps: the font asked for, then the default font, then position 0. Because 0
// is also returned for an empty font table, callers have to check the count before they use it as
// an index.
Integer TRVRTFFontList::GetFontIndex(Integer Number, Integer DefaultNumber) const {
    auto number = [this](Integer i) { return Items(i)->Number(); };
    Integer i = FIndex.Find(Number, Count(), number);
    if (i < 0) i = FIndex.Find(DefaultNumber, Count(), number);
    return i < 0 ? 0 : i;
}

void TRVRTFFontList::Clear() {
    TRVList::Clear();
    FIndex.Invalidate();
}

// Strips the script name that some font names carry at the end, provided that it agrees with the
// font's charset: "Arial Cyr" with charset 204 becomes "Arial", while the same name with charset
// 238 stays. The comparison ignores case and includes the space before the suffix, so a name that
// merely ends in the same letters is not cut.
void TRVRTFFontList::RemoveCharsetSuffixes() {
    for (Integer i = 0; i < Count(); ++i) {
        TRVRTFFont* f = Items(i);
        const char16_t* suffix = nullptr;
        switch (f->Charset()) {
            case 161: suffix = u"greek"; break;
            case 162: suffix = u"tur"; break;
            case 163: suffix = u"(vietnamese)"; break;
            case 177: suffix = u"(hebrew)"; break;
            case 178: suffix = u"(arabic)"; break;
            case 186: suffix = u"baltic"; break;
            case 204: suffix = u"cyr"; break;
            case 238: suffix = u"ce"; break;
            default: break;
        }
        if (!suffix) continue;
        const String tail = String(u" ") + suffix;
        const String& name = f->Name();
        if (name.size() < tail.size()) continue;  // not longer than the suffix
        if (rtl::LowerCase(name.substr(name.size() - tail.size())) == tail)
            f->SetName(name.substr(0, name.size() - tail.size()));
    }
}

// A new colour starts as opaque black, and SetLastRed, SetLastGreen and SetLastBlue then replace
// its channels one at a time. A component that the file omits therefore stays 0.
Integer TRVRTFColorList::Add() { return TRVIntegerList::Add(static_cast<Integer>(0xFF000000u)); }

void TRVRTFColorList::DeleteLast() {
    if (Count() > 0) Delete(Count() - 1);
}

namespace {
// Replaces one byte of the last colour and leaves the other three alone: 0xFF000000 with Shift 16
// and Value 0x80 becomes 0xFF800000. With an empty list there is no colour to change and the call
// is ignored.
void SetLastByte(TRVRTFColorList* List, int Shift, Byte Value) {
    if (List->Count() == 0) return;
    TRVColor c = List->GetColor(List->Count() - 1);
    c = (c & ~(TRVColor(0xFF) << Shift)) | (TRVColor(Value) << Shift);
    List->SetColor(List->Count() - 1, c);
}
}  // namespace

void TRVRTFColorList::SetLastRed(Byte Value) { SetLastByte(this, 16, Value); }
void TRVRTFColorList::SetLastGreen(Byte Value) { SetLastByte(this, 8, Value); }
void TRVRTFColorList::SetLastBlue(Byte Value) { SetLastByte(this, 0, Value); }

// ---------------------------------------------------------------- pictures, objects, boxes

TRVRTFPicture::TRVRTFPicture() : FDataStream(std::make_unique<TRVMemoryStream>()) {}
TRVRTFPicture::~TRVRTFPicture() = default;

// Empties the picture data but keeps the picture's type, its sizes and two flags. Everything else
// in FV returns to its defaults, so a value that must outlive a Reset has to be copied back here
// by name.
void TRVRTFPicture::Reset() {
    const TValues keep = FV;
    FV = TValues{};
    FV.PicType = keep.PicType;
    FV.PicW = keep.PicW;
    FV.PicH = keep.PicH;
    FV.PicWGoalTw = keep.PicWGoalTw;
    FV.PicHGoalTw = keep.PicHGoalTw;
    FV.SuggestedWidthTw = keep.SuggestedWidthTw;
    FV.SuggestedHeightTw = keep.SuggestedHeightTw;
    FV.MetafileWithBitmap = keep.MetafileWithBitmap;
    FV.ShpPict = keep.ShpPict;
    FWBMBitsPixel = 1;
    FWBMPlanes = 1;
    FDataStream->Clear();
}

TRVRTFObject::TRVRTFObject() : FData(std::make_unique<TRVMemoryStream>()) {}
TRVRTFObject::~TRVRTFObject() = default;

void TRVRTFBoxPosition::Reset() { FV = TValues{}; }

// A source of another class goes to the base class. TRVRTFBoxProperties::Assign follows the same
// pattern.
void TRVRTFBoxPosition::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVRTFBoxPosition*>(Source)) {
        FV = src->FV;
        return;
    }
    rtl::TPersistent::Assign(Source);
}

void TRVRTFBoxProperties::Reset() { FV = TValues{}; }

void TRVRTFBoxProperties::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVRTFBoxProperties*>(Source)) {
        FV = src->FV;
        return;
    }
    rtl::TPersistent::Assign(Source);
}

TRVRTFTextBox::TRVRTFTextBox()
    : FBoxProperties(std::make_unique<TRVRTFBoxProperties>()), FBoxPosition(std::make_unique<TRVRTFBoxPosition>()) {}
TRVRTFTextBox::~TRVRTFTextBox() = default;

void TRVRTFTextBox::Reset() {
    FBoxProperties->Reset();
    FBoxPosition->Reset();
}

// ---------------------------------------------------------------- TRVRTFReaderState

TRVRTFReaderState::TRVRTFReaderState()
    : FCharProps(std::make_unique<TRVRTFCharProperties>()),
      FParaProps(std::make_unique<TRVRTFParaProperties>()),
      FSectProps(std::make_unique<TRVRTFSectionProperties>()) {
    Reset();
}

TRVRTFReaderState::~TRVRTFReaderState() = default;

// Brings the state to that of main text with default properties. Row properties and saved field
// properties are deleted rather than cleared; RowProps() makes a new row definition when one is
// next needed.
void TRVRTFReaderState::Reset() {
    FDefLanguage = 0;
    FCharProps->Reset(0, 0);
    FParaProps->Reset();
    FSectProps->Reset();
    FRowProps.reset();
    FFieldTextCharProps.reset();
    FInvalidFieldPicture.reset();
    FFieldCode.clear();
    FBmkStartName.clear();
    FInNote = false;
    FCurrentBorderType = rtf_bt_Para;
    FFieldPictureIncluded = false;
    FFieldInserted = false;
    FFieldNeedCollectText = false;
    DefFontNumber = 0;
    DefFontIndex = -1;
    FHFType = rtf_hf_MainText;
    FNoHTMLOutput = false;
}

// Makes this state a deep copy of the properties in Source. Optional parts that the source lacks
// are deleted here, so nothing of an earlier state shows through. Existing objects are reused,
// which keeps frequent copying cheap.
void TRVRTFReaderState::Assign(const TRVRTFReaderState* Source) {
    if (!Source || Source == this) return;
    FParaProps->Assign(Source->FParaProps.get());
    FCharProps->Assign(Source->FCharProps.get());
    FSectProps->Assign(Source->FSectProps.get());
    if (Source->FFieldTextCharProps) {
        if (!FFieldTextCharProps) FFieldTextCharProps = std::make_unique<TRVRTFCharProperties>();
        FFieldTextCharProps->Assign(Source->FFieldTextCharProps.get());
    } else {
        FFieldTextCharProps.reset();
    }
    FDefLanguage = Source->FDefLanguage;
    if (Source->FRowProps) {
        RowProps()->Assign(Source->FRowProps.get(), true);
    } else {
        FRowProps.reset();
    }
    rds = Source->rds;
    ris = Source->ris;
    FCurrentBorderType = Source->FCurrentBorderType;
    FHFType = Source->FHFType;
    FFieldCode = Source->FFieldCode;
    FFieldInserted = Source->FFieldInserted;
    FFieldNeedCollectText = Source->FFieldNeedCollectText;
    FInNote = Source->FInNote;
    FNoHTMLOutput = Source->FNoHTMLOutput;
}

TRVRTFRowProperties* TRVRTFReaderState::RowProps() {
    if (!FRowProps) FRowProps = std::make_unique<TRVRTFRowProperties>();
    return FRowProps.get();
}

// The one side that border properties now apply to, created if needed, in the border of the
// paragraph, the row or the last cell. Null means that there is no single side: the paragraph's
// current side is "all" or beyond, the side is out of range, or the row has no cell. Callers have
// to test for it.
TRVRTFBorderSide* TRVRTFReaderState::GetCurrentBorderSide() {
    switch (FCurrentBorderType) {
        case rtf_bt_Para: {
            TRVRTFParaBorder* border = FParaProps->Border();
            if (FParaProps->FCurBorderSide >= rtf_side_All) return nullptr;
            return border->GetSides(FParaProps->FCurBorderSide);
        }
        case rtf_bt_Row: {
            TRVRTFRowProperties* row = RowProps();
            return row->Border()->GetSides(row->FCurBorderSide);
        }
        case rtf_bt_Cell: {
            TRVRTFCellProperties* cell = RowProps()->GetLastCellProps();
            return cell ? cell->Border()->GetSides(cell->FCurBorderSide) : nullptr;
        }
        default:
            return nullptr;
    }
}

// The whole border that the SetBorder functions work on, chosen by the same border type as in
// GetCurrentBorderSide. It is null when a cell is meant but the row has none, and then those
// functions do nothing.
TRVRTFParaBorder* TRVRTFReaderState::CurrentTargetBorder() {
    switch (FCurrentBorderType) {
        case rtf_bt_Para:
            return FParaProps->Border();
        case rtf_bt_Row:
            return RowProps()->Border();
        case rtf_bt_Cell: {
            TRVRTFCellProperties* cell = RowProps()->GetLastCellProps();
            return cell ? cell->Border() : nullptr;
        }
        default:
            return nullptr;
    }
}

// Applies to all sides at once and creates those that do not exist yet, as the spacing and colour
// functions below do.
void TRVRTFReaderState::SetBorderWidthEMU(Integer Value) {
    if (TRVRTFParaBorder* b = CurrentTargetBorder())
        for (int s = 0; s < RVRTFSideCount; ++s) b->GetSides(TRVRTFSide(s))->SetWidthEMU(Value);
}

void TRVRTFReaderState::SetBorderSpaceTw(Integer Value) {
    if (TRVRTFParaBorder* b = CurrentTargetBorder())
        for (int s = 0; s < RVRTFSideCount; ++s) b->GetSides(TRVRTFSide(s))->SetSpaceTw(Value);
}

void TRVRTFReaderState::SetBorderColor(fmx::TAlphaColor Value) {
    if (TRVRTFParaBorder* b = CurrentTargetBorder())
        for (int s = 0; s < RVRTFSideCount; ++s) b->GetSides(TRVRTFSide(s))->SetColor(Value);
}

void TRVRTFReaderState::SetBorderType(TRVRTFBorderType Value) {
    TRVRTFParaBorder* b = CurrentTargetBorder();
    if (!b) return;
    for (int s = 0; s < RVRTFSideCount; ++s) {
        TRVRTFBorderSide* side = b->GetSides(TRVRTFSide(s));
        side->SetBorderType(Value);
        // A visible border type without a width would have zero thickness, so it gets 6350 EMU,
        // which is 10 twips. A width set before the type is kept.
        if (Value != rtf_brdr_None && side->WidthEMU() == 0) side->SetWidthEMU(6350);
    }
}

void TRVRTFReaderState::SaveFieldTextCharProps() { SaveFieldTextCharPropsFrom(FCharProps.get()); }

// Just the first save counts: while saved properties exist, further calls change nothing until
// RestoreFieldTextCharProps has taken them back. Formatting met later in the field thus cannot
// replace the properties saved at its start.
void TRVRTFReaderState::SaveFieldTextCharPropsFrom(const TRVRTFCharProperties* Props) {
    if (FFieldTextCharProps || !Props) return;
    FFieldTextCharProps = std::make_unique<TRVRTFCharProperties>();
    FFieldTextCharProps->Assign(Props);
}

// Puts the saved properties back and forgets them, which lets the next field save its own. Without
// a saved set the current properties stay.
void TRVRTFReaderState::RestoreFieldTextCharProps() {
    if (!FFieldTextCharProps) return;
    FCharProps->Assign(FFieldTextCharProps.get());
    FFieldTextCharProps.reset();
}

// ---------------------------------------------------------------- TCustomRVMSWordReader

TCustomRVMSWordReader::TCustomRVMSWordReader(rtl::TComponent*)
    : FListTable(std::make_unique<TRVRTFListTable97>()),
      FListOverrideTable(std::make_unique<TRVRTFListOverrideTable97>()),
      FDocProps(std::make_unique<TRVRTFDocProperties>()) {
    // Called by its full name because a descendant's version cannot run during construction; the
    // style sheet made here is the plain one.
    FStyleSheet = TCustomRVMSWordReader::CreateStyleSheet();
}

TCustomRVMSWordReader::~TCustomRVMSWordReader() = default;

std::unique_ptr<TCustomRVRTFStyleSheet> TCustomRVMSWordReader::CreateStyleSheet() {
    return std::make_unique<TRVRTFStyleSheet>();
}

// Makes the reader ready for another document. The tables are emptied but stay the same objects,
// and the warnings and the letter memory used by ReportTextByScript start afresh.
void TCustomRVMSWordReader::Clear() {
    FStyleSheet->Clear();
    FListTable->Clear();
    FListOverrideTable->Clear();
    FDocProps->Reset();
    FWidowOrphanControl = false;
    FWarnings = TRVRTFWarnings();
    FLastLetterScript = 0;
}

bool TCustomRVMSWordReader::IsMarkerValid(const TRVRTFMarkerProperties* Marker) {
    return Marker && Marker->Level() > 0;
}

void TCustomRVMSWordReader::GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName,
                                                 Byte& Charset) {
    FontName = ACharProps ? ACharProps->FontName() : String();
    Charset = 1;
}

// ---------------------------------------------------------------- text by script

namespace {

// Which properties a character takes: the complex-script ones for the letters of complex
// scripts, the others for the letters of every other script; spaces, digits, punctuation and
// marks (Neutral) take the kind of the letter before them.
enum class TRVCharScriptKind { Neutral, Other, Complex };

// Sorts single UTF-16 units by range, the neutral ranges first. The digit 5 is Neutral, U+05D0 is
// Complex and U+4E00 is Other. Surrogate halves lie in none of the listed ranges and count as
// Other, so both halves of a pair get the same kind.
TRVCharScriptKind CharScriptKind(char16_t C) {
    if (C < 0x80)
        return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') ? TRVCharScriptKind::Other
                                                                    : TRVCharScriptKind::Neutral;
    if (C < 0xC0 || (C >= 0x0300 && C <= 0x036F) || (C >= 0x2000 && C <= 0x2BFF) || (C >= 0xFE00 && C <= 0xFE0F))
        return TRVCharScriptKind::Neutral;
    // Hebrew, Arabic, Syriac, Thaana, NKo and their extensions; the scripts of India; Thai, Lao,
    // Tibetan, Myanmar, Khmer; the Hebrew and Arabic presentation forms.
    if ((C >= 0x0590 && C <= 0x08FF) || (C >= 0x0900 && C <= 0x0DFF) || (C >= 0x0E00 && C <= 0x109F) ||
        (C >= 0x1780 && C <= 0x17FF) || (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF))
        return TRVCharScriptKind::Complex;
    return TRVCharScriptKind::Other;
}

// The kind of the last letter of Text (1 other, 2 complex), or Before when it has none.
int LastLetterScript(const TRVUnicodeString& Text, int Before) {
    // Walks backwards and stops at the first letter met, so long texts usually cost a few steps.
    // The decrement inside the condition lets the unsigned index end cleanly at 0.
    for (size_t i = Text.size(); i-- > 0;) {
        const TRVCharScriptKind k = CharScriptKind(Text[i]);
        if (k != TRVCharScriptKind::Neutral) return k == TRVCharScriptKind::Complex ? 2 : 1;
    }
    return Before;
}

}  // namespace

// Reports Text in one or more parts, each with IsCS set to suit its letters, so that the event
// handler reads the matching font, size and style from the current character properties.
// AllComplex reports everything as complex script, and Split false turns the splitting off.
// SizeCSDefault stands in when the properties give no complex-script size. Without a handler
// nothing happens.
void TCustomRVMSWordReader::ReportTextByScript(const TRVUnicodeString& Text, TRVRTFPosition& Position,
    bool AllComplex, bool Split, Integer SizeCSDefault) {
    if (!OnNewUnicodeText) return;
    // Spaces and digits lean on the letter before them just within a paragraph, so the memory is
    // cleared where a new one starts.
    if (Position == rtf_ts_NewPara) FLastLetterScript = 0;
    TRVRTFCharProperties* chars = CurCharProps();
    const Integer sizeCS = chars->SizeDoubleCS();
    // Reports one part with the script switch set, and restores the switch and the size afterwards
    // so that the temporary values do not leak into later text. Position is moved on after the
    // first part; otherwise each further part would begin a paragraph of its own.
    auto report = [&](const TRVUnicodeString& Part, bool Complex) {
        const bool wasCS = chars->IsCS();
        chars->SetIsCS(Complex);
        if (Complex && sizeCS <= 0 && SizeCSDefault > 0) chars->SetSizeDoubleCS(SizeCSDefault);
        OnNewUnicodeText(this, Part, Position);
        chars->SetIsCS(wasCS);
        chars->SetSizeDoubleCS(sizeCS);
        Position = rtf_ts_ContinuePara;
    };
    const int before = FLastLetterScript;
    // Updated before any of the returns below, so that every way out leaves the right memory for
    // the next text; the splitting itself uses the earlier value in before.
    FLastLetterScript = LastLetterScript(Text, before);
    if (AllComplex) {
        report(Text, true);
        return;
    }
    // Most texts hold no letter of a complex script, or nothing would change for them: they are
    // reported whole, with nothing allocated for them.
    if (!Split || (before != 2 && std::none_of(Text.begin(), Text.end(), [](char16_t C) {
            return CharScriptKind(C) == TRVCharScriptKind::Complex;
        }))) {
        // Text with no complex letter comes here just when the letter before it was not complex
        // either. After a Hebrew word, "123" has to go through the splitting, since its digits
        // take the complex-script properties. IsCS is left as the document set it.
        OnNewUnicodeText(this, Text, Position);
        Position = rtf_ts_ContinuePara;
        return;
    }
    std::vector<bool> complex(Text.size(), false);
    {
        // The kind of each character: letters their own, the others the kind of the letter
        // before them in the paragraph, or of the first letter after them when none came before.
        int last = before;
        size_t firstLetter = Text.size();
        for (size_t i = 0; i < Text.size(); ++i) {
            const TRVCharScriptKind k = CharScriptKind(Text[i]);
            if (k != TRVCharScriptKind::Neutral) {
                last = k == TRVCharScriptKind::Complex ? 2 : 1;
                if (firstLetter == Text.size()) firstLetter = i;
            }
            complex[i] = last == 2;
        }
        // Signs at the very start of a paragraph have no letter before them, so they follow the
        // first letter after them. In "12 " followed by a Hebrew word and " ab", the digits, the
        // word and the second space form one complex run and "ab" a second, normal one.
        if (before == 0 && firstLetter < Text.size())
            for (size_t i = 0; i < firstLetter; ++i) complex[i] = complex[firstLetter];
    }
    size_t start = 0;
    // The loop goes one step past the end so that the last run is reported too; the bounds test
    // comes first, since complex has no element there.
    for (size_t i = 1; i <= Text.size(); ++i) {
        if (i < Text.size() && complex[i] == complex[start]) continue;
        report(Text.substr(start, i - start), complex[start]);
        start = i;
    }
}

void TCustomRVMSWordReader::NoteAnsiTextScript(const TRVAnsiString& Text, TRVRTFPosition Position) {
    // 8-bit text holds no complex-script letter: after a letter of another script nothing changes.
    if (Position != rtf_ts_NewPara && FLastLetterScript == 1) return;
    if (Position == rtf_ts_NewPara) FLastLetterScript = 0;
    // Looks for the last letter, either an ASCII letter or a byte from 0xC0 up. Text without one,
    // such as digits, leaves the memory as it was, so a complex letter before it still counts for
    // what follows.
    for (size_t i = Text.size(); i-- > 0;) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0) {
            FLastLetterScript = 1;
            return;
        }
    }
}

// The handlers are tried in this order and the first that accepts the field ends the search; false
// means that none of them did.
bool TCustomRVMSWordReader::ProcessField(TRVRTFPosition& Position) {
    return ProcessIncludePictureField(Position) || ProcessSymbolField(Position) || ProcessSeqField(Position) ||
           ProcessPageField(Position) || ProcessDocPropertyPagesField(Position) || ProcessCustomField(Position);
}

void TCustomRVMSWordReader::GetCurFont(String& FontName, Byte& Charset) {
    GetFontFromCharProps(CurCharProps(), FontName, Charset);
}

// An explicit setting of the paragraph wins in either direction; otherwise, or without paragraph
// properties, the document's setting applies.
bool TCustomRVMSWordReader::GetWidowOrphanControl(const TRVRTFParaProperties* ParaProps) const {
    if (ParaProps) {
        if (ParaProps->WidowOrphanControl() == rtf_woc_On) return true;
        if (ParaProps->WidowOrphanControl() == rtf_woc_Off) return false;
    }
    return FWidowOrphanControl;
}

bool TCustomRVMSWordReader::GetCurrentWidowOrphanControl() { return GetWidowOrphanControl(CurParaProps()); }

// Gives each override that changes formatting a list of its own: a copy of the list it names, with
// the override's defined properties laid over it. The original stays intact for other overrides
// that use it. Meant to run once, after both tables are read: a second run would copy the lists
// again.
void TCustomRVMSWordReader::CreateListsFromOverrides() {
    for (Integer o = 0; o < FListOverrideTable->Count(); ++o) {
        TRVRTFListOverride97* lo = FListOverrideTable->Items(o);
        // An override that names a list the table does not have is left alone.
        if (!lo->HasFormatOverride() || lo->ListIndex() < 0 || lo->ListIndex() >= FListTable->Count()) continue;
        TRVRTFList97* src = FListTable->Items(lo->ListIndex());
        TRVRTFList97* list = FListTable->AddNew();
        for (Integer i = 0; i < src->Count(); ++i) {
            list->AddNew(1);
            list->Items(i)->Assign(src->Items(i));
        }
        // An override may have more or fewer levels than the list; just the levels that both have
        // are combined.
        const Integer n = std::min(lo->Count(), list->Count());
        for (Integer i = 0; i < n; ++i) {
            TRVRTFListOverrideLevel97* ol = lo->Items(i);
            if (ol->OverrideFormat()) list->Items(i)->AssignDefinedProperties(ol->ListLevel());
        }
        // New lists are appended, so the positions other overrides hold stay valid. With three
        // lists in the table, the first override handled is redirected to position 3.
        lo->SetListIndex(FListTable->Count() - 1);
    }
}

String TCustomRVMSWordReader::GetFieldCommandValue(const String& s) {
    Integer start = 0, len = 0;
    return GetFieldCommandValueEx(s, start, len, true);
}

// Finds the first argument of a field code: a word that follows a space and does not begin with a
// backslash. For "SEQ Figure \* roman" it returns "Figure" with StartIndex 5 and Len 6. The search
// starts at the second character, so the command word itself is not taken. With no argument the
// result is empty and both numbers are 0.
String TCustomRVMSWordReader::GetFieldCommandValueEx(const String& s, Integer& StartIndex, Integer& Len,
                                                     bool IgnorePrefixes) {
    StartIndex = 0;
    Len = 0;
    const size_t n = s.size();
    // i is a 0-based index here; StartIndex is reported 1-based.
    for (size_t i = 1; i < n; ++i) {
        const Char c = s[i];
        if (c != u' ' && c != u'\\' && s[i - 1] == u' ') {
            const bool quoted = c == u'"';
            size_t e = n;
            for (size_t k = i + 1; k < n; ++k) {
                if (s[k] != u' ') continue;
                if (!quoted) {
                    e = k;
                    break;
                }
                // A quoted argument ends only at a space that follows its closing quote, and a
                // quote escaped by a backslash closes nothing.
                if (k > i + 1 && s[k - 1] == u'"' && s[k - 2] != u'\\') {
                    e = k;
                    break;
                }
            }
            String r = s.substr(i, e - i);
            // Position and length describe the argument as written, quotes included, so a caller
            // can cut all of it out of the code.
            StartIndex = static_cast<Integer>(i + 1);
            Len = static_cast<Integer>(e - i);
            if (r.size() >= 2 && r[0] == u'"') {
                // A quote left open runs to the end of the code; only a real closing quote is
                // removed then, so no character of the argument is lost.
                r.erase(0, 1);
                if (r.back() == u'"') r.pop_back();
            }
            return r;
        }
        // When prefixes are not ignored, a switch met before any argument ends the search with an
        // empty result. A doubled backslash or an escaped quote is not taken for a switch.
        if (!IgnorePrefixes && c == u'\\' && i + 1 < n && s[i + 1] != u'\\' && s[i + 1] != u'"') return String();
    }
    return String();
}

namespace {

// 0-based position of Sub in S, or npos.
size_t PosOf(const String& Sub, const String& S) { return S.find(Sub); }

}  // namespace

// Asks the event first; a file is opened just when the event gave no picture and AllowFile permits
// it. The file has to be a regular one within the size limit. Invalid is set by the event alone,
// and a null result means that nothing could be loaded.
std::unique_ptr<TRVGraphicFM> TCustomRVMSWordReader::LoadIncludedPicture(const String& FileName, bool AllowFile,
                                                                         bool& Invalid) {
    std::unique_ptr<TRVGraphicFM> g;
    if (OnImportPicture) OnImportPicture(this, FileName, g, Invalid);
    if (!g && AllowFile && !FileName.empty()) {
        std::string bytes;
        if (rtl::ReadRegularFile(FileName, RVMaxIncludePictureFileSize, bytes)) {
            rtl::TBytesStream stream(bytes);
            g = RVGetGraphicHandler()->LoadFromStream(&stream);
        }
    }
    // A picture with neither width nor height counts as not loaded, which lets the caller try the
    // decoded name.
    if (g && g->GetWidth() == 0 && g->GetHeight() == 0) g.reset();
    return g;
}

// Resolves the current INCLUDEPICTURE or IMPORT field to a picture. The outputs are cleared first,
// so any early return leaves no picture and an empty name. FileName returns the last location
// tried, even when nothing was loaded from it.
void TCustomRVMSWordReader::GetIncludePicture(std::unique_ptr<TRVGraphicFM>& Graphic, bool& Invalid,
                                              String& FileName) {
    Graphic.reset();
    Invalid = false;
    FileName.clear();
    String code = rtl::Trim(GetCurFieldCode());
    if (!code.empty() && code[0] == u'\\') code.erase(0, 1);
    if (!RVStartsWithText(code, u"INCLUDEPICTURE") && !RVStartsWithText(code, u"IMPORT")) return;
    String name = GetFieldCommandValue(code);
    if (name.empty()) return;
    // Field codes double their backslashes.
    for (size_t p = name.find(u"\\\\"); p != String::npos; p = name.find(u"\\\\", p + 1)) name.erase(p, 1);
    try {
        // Done before the tests below, since a file URL turns into a plain path that then has to
        // be judged like any other.
        if (RVStartsWithText(name, u"file:")) name = RVFileURLToPath(name);
        // A path written on Windows (drive letter or network share) names nothing on this system:
        // it finds no file rather than being joined to the base path. A remote address is never
        // fetched by the engine. Both are still offered to OnImportPicture as written.
        const bool windowsPath = (name.size() >= 2 && RVIsAsciiLetter(name[0]) && name[1] == u':') ||
                                 name.compare(0, 2, u"\\\\") == 0;
        const bool local = !windowsPath && !RVIsRemoteLocation(name);
        if (local) {
            for (Char& c : name)
                if (c == u'\\') c = u'/';
            // "/" starts an absolute path; anything else is relative to the base path.
            FileName = name[0] == u'/' ? name : FBasePath + name;
        } else {
            FileName = name;
        }
        Graphic = LoadIncludedPicture(FileName, local, Invalid);
        if (!Graphic || Invalid) {
            // Second try with percent escapes decoded, so "my%20photo.png" is also looked for as
            // "my photo.png". The name as written goes first, because a percent sign can be a real
            // part of a file name.
            String decoded = RVDecodeURL(FileName, false);
            if (decoded != FileName) {
                FileName = decoded;
                std::unique_ptr<TRVGraphicFM> g2 = LoadIncludedPicture(FileName, local, Invalid);
                // Replaced just when the second try succeeded, so a picture from the first try
                // that was marked invalid is not lost.
                if (g2) Graphic = std::move(g2);
            }
        }
        if (Graphic) RVGetGraphicHandler()->AfterImportGraphic(Graphic.get());
    } catch (...) {
        rtl::InputFailureOnly();
        // A picture that cannot be loaded must not end the reading of the document.
    }
}

// Reads a field such as SYMBOL 183 \f "Symbol" \s 10, which gives code 183, font "Symbol" and
// SizeDouble 20. The outputs are written at the very end, so a false result leaves the caller's
// variables alone. A size of -1 means that the field names none.
bool TCustomRVMSWordReader::ParseSymbolField(Integer& CharCode, bool& IsUnicode, Integer& SizeDouble,
                                             String& FontName) {
    const String code = rtl::Trim(GetCurFieldCode());
    if (!RVStartsWithText(code, u"SYMBOL")) return false;
    const String s = code.size() > 7 ? rtl::Trim(code.substr(7)) : String();
    const size_t sp = s.find(u' ');
    // The character code has to be followed by a space; a field that ends right after the number
    // is not accepted here.
    if (sp == String::npos || sp == 0) return false;
    // The character code must be a decimal number; an odd code makes the field's result text
    // be read instead of ending the reading of the document.
    Int64 value = 0;
    for (size_t i = 0; i < sp; ++i) {
        if (s[i] < u'0' || s[i] > u'9') return false;
        value = value * 10 + (s[i] - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however many digits the
        // field has.
        if (value > std::numeric_limits<Integer>::max()) return false;
    }
    String fontName;
    size_t p = s.find(u"\\f");
    if (p != String::npos) {
        // Skips the switch and the character after it. The limit matters when the code ends with
        // the switch, as substr throws for a start past the end.
        size_t from = std::min(p + 3, s.size());
        if (from < s.size() && s[from] == u'"') {
            size_t q = s.find(u'"', from + 1);
            if (q == String::npos) return false;
            fontName = s.substr(from + 1, q - from - 1);
        } else {
            size_t q = s.find(u' ', from);
            fontName = s.substr(from, q == String::npos ? String::npos : q - from);
        }
    }
    Integer sizeDouble = -1;
    p = s.find(u"\\s");
    if (p != String::npos) {
        size_t from = std::min(p + 3, s.size());
        size_t q = s.find(u' ', from);
        String num = s.substr(from, q == String::npos ? String::npos : q - from);
        long double v = 0;
        if (!rtl::TryStrToFloat(num, v, u'.')) return false;
        long double d = std::nearbyint(v * 2);  // the default rounding mode: halves to even
        // Written as a negated range test so that a NaN, for which each comparison is false, is
        // refused along with values too large for the cast.
        if (!(d >= std::numeric_limits<Integer>::min() && d <= std::numeric_limits<Integer>::max())) return false;
        sizeDouble = static_cast<Integer>(d);
    }
    CharCode = static_cast<Integer>(value);
    IsUnicode = s.find(u"\\u") != String::npos;
    SizeDouble = sizeDouble;
    FontName = fontName;
    return true;
}

// Reads a sequence field. "SEQ Figure \* roman \r 5" gives the name "Figure", lower-case Roman
// numbering, Reset true and StartFrom 5. Without a known format the numbering is decimal.
bool TCustomRVMSWordReader::ParseSeqField(String& SeqName, TRVRTFSeqType& NumberingType, bool& Reset,
                                          Integer& StartFrom) {
    String code = rtl::Trim(GetCurFieldCode());
    if (!RVStartsWithText(code, u"SEQ")) return false;
    Integer start = 0, len = 0;
    SeqName = GetFieldCommandValueEx(code, start, len, true);
    // The name is cut out before the switches are searched, so that text inside it cannot pass for
    // one. This has to precede the removal of the command word, because the position refers to the
    // uncut code.
    if (start > 0) code.erase(static_cast<size_t>(start - 1), static_cast<size_t>(len));
    code.erase(0, std::min<size_t>(3, code.size()));
    static const char16_t* const formats[] = {u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};
    static const TRVRTFSeqType types[] = {rtf_seqLowerAlpha, rtf_seqUpperAlpha, rtf_seqLowerRoman, rtf_seqUpperRoman};
    NumberingType = rtf_seqDecimal;
    bool found = false;
    for (const char16_t* prefix : {u"\\* ", u"\\*"}) {
        // The comparison is case-sensitive on purpose: "roman" and "ROMAN" differ in nothing but
        // case and select different numbering.
        for (int i = 0; i < 4 && !found; ++i)
            if (PosOf(String(prefix) + formats[i], code) != String::npos) {
                NumberingType = types[i];
                found = true;
            }
        if (found) break;
    }
    Reset = false;
    StartFrom = 0;
    size_t p = PosOf(u"\\r ", code);
    if (p != String::npos) {
        Int64 v = 0;
        bool any = false;
        for (size_t i = p + 3; i < code.size() && code[i] >= u'0' && code[i] <= u'9'; ++i) {
            any = true;
            // Very long digit runs saturate instead of overflowing.
            if (v <= std::numeric_limits<Integer>::max()) v = v * 10 + (code[i] - u'0');
        }
        // A restart counts just when at least one digit follows the switch; otherwise Reset stays
        // false and StartFrom 0.
        Reset = any;
        StartFrom = static_cast<Integer>(std::min<Int64>(v, std::numeric_limits<Integer>::max()));
    }
    return true;
}

bool TCustomRVMSWordReader::ParsePageField(bool& IsPageNumber, TRVRTFPageNumberType& NumberingType) {
    String code = rtl::Trim(GetCurFieldCode());
    const String upper = rtl::UpperCase(code);
    // Tested before PAGE, which is a prefix of PAGEREF; in the other order a page reference would
    // be read as a page number.
    if (upper.compare(0, 7, u"PAGEREF") == 0) return false;
    if (upper.compare(0, 4, u"PAGE") == 0) {
        IsPageNumber = true;
        code.erase(0, 4);
    } else if (upper.compare(0, 8, u"NUMPAGES") == 0) {
        IsPageNumber = false;
        code.erase(0, 8);
    } else {
        return false;
    }
    static const char16_t* const formats[] = {u"Arabic", u"ArabicDash", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN"};
    NumberingType = rtf_pntDefault;
    // From the last format to the first, so that "ArabicDash" wins over "Arabic".
    for (const char16_t* prefix : {u"\\* ", u"\\*"}) {
        for (int i = 5; i >= 0; --i)
            if (PosOf(String(prefix) + formats[i], code) != String::npos) {
                // The formats are listed in the order of the enumeration, starting at
                // rtf_pntDecimal, so the two have to be changed together. "PAGE \* ROMAN" matches
                // at 5 and gives the member five places after rtf_pntDecimal.
                NumberingType = static_cast<TRVRTFPageNumberType>(rtf_pntDecimal + i);
                return true;
            }
    }
    // A field without a known format is still a page field; its numbering stays rtf_pntDefault.
    return true;
}

// The command word is matched by RVStartsWithText, but the property name has to be exactly
// "Pages"; quotes around it are removed before the comparison.
bool TCustomRVMSWordReader::IsDocPropertyPagesField() {
    const String code = rtl::Trim(GetCurFieldCode());
    if (!RVStartsWithText(code, u"DOCPROPERTY")) return false;
    Integer start = 0, len = 0;
    return GetFieldCommandValueEx(code, start, len, true) == u"Pages";
}

// Reports a sequence number through the event. Without a handler it returns false and leaves
// Position alone, so the field counts as not handled. DoNewPageNumber and DoNewPageCount work in
// the same way.
bool TCustomRVMSWordReader::DoNewSeq(TRVRTFPosition& Position, const String& SeqName, TRVRTFSeqType NumberingType,
                                     bool Reset, Integer StartFrom) {
    if (!OnNewSeq) return false;
    // The handler reads the paragraph properties, so shading and tabs have to be in their final
    // form first; a paragraph finalized before is not changed again.
    CurParaProps()->Finalize();
    OnNewSeq(this, Position, SeqName, NumberingType, Reset, StartFrom);
    // The item has opened the paragraph if one was due; without this, the content after it would
    // open another.
    Position = rtf_ts_ContinuePara;
    return true;
}

bool TCustomRVMSWordReader::DoNewPageNumber(TRVRTFPosition& Position, TRVRTFPageNumberType NumberingType) {
    if (!OnNewPageNumber) return false;
    CurParaProps()->Finalize();
    OnNewPageNumber(this, Position, NumberingType);
    Position = rtf_ts_ContinuePara;
    return true;
}

bool TCustomRVMSWordReader::DoNewPageCount(TRVRTFPosition& Position, TRVRTFPageNumberType NumberingType) {
    if (!OnNewPageCount) return false;
    CurParaProps()->Finalize();
    OnNewPageCount(this, Position, NumberingType);
    Position = rtf_ts_ContinuePara;
    return true;
}
