/*
 * Keeps the page set-up, zoom and document information of a document and turns them into RVF
 * lines, RTF keywords and OOXML elements; only the RVF lines are read back here. The eight lengths
 * are held in the current Units and reached by index through Length, so loops and key tables share
 * one order. Writers for RTF and OOXML convert them to twips, while RVF stores them unconverted
 * beside the unit. RVF omits default values, so lines have to be applied to an object that was
 * reset first. The second half copies collections of document objects by creating each item from
 * its registered class name.
 */
#include "document/fmxRVDocParams.h"

#include <cmath>

#include "document/fmxRVFMisc.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "rtl/StartupCode.h"

namespace {

// Defaults of the eight lengths in inches (A4 portrait).
constexpr TRVLength DefaultLengths[8] = {8.2677165354L, 11.692913386L, 1.25L, 1.25L, 1.0L, 1.0L, 0.5L, 0.5L};

// The position of a name is its key number, used by SaveToRVF, LengthKeys and the switch in
// ReadProperyFromString, so an entry can't be moved without changing all three. Entry 0 is empty
// because 0 stands for an unknown name. The texts are part of the stored format.
const char* const RVFKeys[19] = {"",           "Units",        "Orientation", "ZoomPercent", "ZoomMode",
                                 "PageWidth",  "PageHeight",   "LeftMargin",  "RightMargin", "TopMargin",
                                 "BottomMargin", "HeaderY",    "FooterY",     "MirrorMargins", "FacingPages",
                                 "TitlePage",  "Author",       "Title",       "Comments"};
// Key index of each length, in the order of TRVDocParameters::Length.
constexpr int LengthKeys[8] = {5, 6, 7, 8, 9, 10, 11, 12};
// The order in which the lengths are written: the page height comes before the width.
constexpr int LengthWriteOrder[8] = {1, 0, 2, 3, 4, 5, 6, 7};

bool HasNonAscii(const TRVUnicodeString& s) {
    for (Char ch : s)
        if (ch > 0x7F) return true;
    return false;
}

// Value goes out as given, so free text has to be encoded by the caller before it gets here.
void WriteKeyLine(rtl::TStream* Stream, int Key, const TRVAnsiString& Value) {
    RVWriteLine(Stream, TRVAnsiString(RVFKeys[Key]) + "=" + Value);
}

TRVAnsiString Q(Integer V) { return "\"" + RVIntToStrA(V) + "\""; }

}  // namespace

// Reset is needed here because the eight lengths have no initialisers in the class.
TRVDocParameters::TRVDocParameters(TRVStyle* ARVStyle) : FRVStyle(ARVStyle) { Reset(); }

TRVLength& TRVDocParameters::Length(int I) {
    TRVLength* L[8] = {&PageWidth, &PageHeight, &LeftMargin, &RightMargin,
                       &TopMargin, &BottomMargin, &HeaderY,   &FooterY};
    return *L[I];
}

// The defaults are in inches and are stored unscaled, which is right only because Units becomes
// inches in the same call.
void TRVDocParameters::Reset() {
    for (int i = 0; i < 8; i++) Length(i) = DefaultLengths[i];
    Units = rvuInches;
    Orientation = rvpoPortrait;
    ZoomPercent = 100;
    ZoomMode = rvzmCustom;
    MirrorMargins = FacingPages = TitlePage = false;
    Author.clear();
    Title.clear();
    Comments.clear();
}

void TRVDocParameters::ResetLayout() {
    Orientation = rvpoPortrait;
    TRVLength upi = UnitsPerInch(Units);
    // Units is kept, so the inch defaults are scaled to it: with 72 units to the inch, the left
    // margin becomes 1.25 * 72 = 90.
    for (int i = 0; i < 8; i++) Length(i) = DefaultLengths[i] * upi;
    MirrorMargins = TitlePage = FacingPages = false;
}

TRVLength TRVDocParameters::UnitsPerInch(TRVUnits AUnits) const {
    // Without a style sheet a pixel is taken as 1/96 inch.
    return RVUnitsPerInch(AUnits, FRVStyle ? FRVStyle->UnitsPixelsPerInch() : 96);
}

void TRVDocParameters::ConvertToUnits(TRVUnits AUnits) {
    if (AUnits == Units) return;
    // Both factors are taken before Units changes, since the old unit is needed for the division.
    // A margin of 1.25 inches going to 72 units per inch becomes 1.25 * 72 / 1 = 90.
    TRVLength to = UnitsPerInch(AUnits), from = UnitsPerInch(Units);
    for (int i = 0; i < 8; i++) Length(i) = Length(i) * to / from;
    Units = AUnits;
}

Integer TRVDocParameters::ToTwips(TRVLength Value) const {
    // Held inside the Integer range: lengths read from a file can be any size.
    return RVUnitsToTwips(Units, FRVStyle ? FRVStyle->UnitsPixelsPerInch() : 96, Value);
}

TRVLength TRVDocParameters::FromTwips(Integer Value) const {
    // An inch has 1440 twips, so 720 twips at 72 units per inch give 36.
    return static_cast<TRVLength>(Value) * UnitsPerInch(Units) / 1440;
}

void TRVDocParameters::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TRVDocParameters*>(Source);
    if (!src) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    // The lengths are copied as bare numbers and make sense only together with Units from the same
    // source. FRVStyle stays, so lengths in pixels are afterwards measured by this object's own
    // style sheet.
    for (int i = 0; i < 8; i++) Length(i) = src->Length(i);
    Units = src->Units;
    Orientation = src->Orientation;
    ZoomPercent = src->ZoomPercent;
    ZoomMode = src->ZoomMode;
    MirrorMargins = src->MirrorMargins;
    TitlePage = src->TitlePage;
    FacingPages = src->FacingPages;
    Author = src->Author;
    Comments = src->Comments;
    Title = src->Title;
}

// With Units in points, a left margin of 90 differs from 1.25 and is written although it is the
// default size. The reverse also fits: a length left out is read back as the bare default number,
// because reading the Units line converts nothing. The tolerance is so small that a length with a
// rounding error from a unit conversion counts as changed.
bool TRVDocParameters::IsLengthStored(int I) const {
    // Compared with the default in inches whatever Units is, as the stored files expect.
    return std::fabs(Length(I) - DefaultLengths[I]) > 1e-20L;
}

bool TRVDocParameters::AreAllValuesDefault() const {
    if (Units != rvuInches || Orientation != rvpoPortrait || ZoomPercent != 100 || ZoomMode != rvzmCustom ||
        MirrorMargins || FacingPages || TitlePage || !Author.empty() || !Title.empty() || !Comments.empty())
        return false;
    for (int i = 0; i < 8; i++)
        if (IsLengthStored(i)) return false;
    return true;
}

// Each condition must match one in SaveToRVF, or the count and the lines written drift apart. A
// landscape document with a title and everything else at its default gives 2.
Integer TRVDocParameters::GetRVFLineCount() const {
    Integer n = 0;
    if (Units != rvuInches) n++;
    if (Orientation != rvpoPortrait) n++;
    for (int i = 0; i < 8; i++)
        if (IsLengthStored(i)) n++;
    // The percentage counts only in custom mode, and the mode only when it is not custom, so at
    // most one of the two zoom lines exists. A percentage set beside a full-page zoom is therefore
    // not kept in RVF.
    if (ZoomMode == rvzmCustom && ZoomPercent != 100) n++;
    if (ZoomMode != rvzmCustom) n++;
    n += MirrorMargins + FacingPages + TitlePage;
    n += !Author.empty() + !Title.empty() + !Comments.empty();
    return n;
}

void TRVDocParameters::SaveToRVF(rtl::TStream* Stream) const {
    // The enumerations are stored as their ordinals, so renumbering their members would change the
    // meaning of existing files.
    if (Units != rvuInches) WriteKeyLine(Stream, 1, RVIntToStrA(Units));
    if (Orientation != rvpoPortrait) WriteKeyLine(Stream, 2, RVIntToStrA(Orientation));
    for (int i : LengthWriteOrder)
        if (IsLengthStored(i)) WriteKeyLine(Stream, LengthKeys[i], RVFloatToStrA(Length(i)));
    if (ZoomMode == rvzmCustom && ZoomPercent != 100) WriteKeyLine(Stream, 3, RVIntToStrA(ZoomPercent));
    if (ZoomMode != rvzmCustom) WriteKeyLine(Stream, 4, RVIntToStrA(ZoomMode));
    if (MirrorMargins) WriteKeyLine(Stream, 13, "1");
    if (FacingPages) WriteKeyLine(Stream, 14, "1");
    if (TitlePage) WriteKeyLine(Stream, 15, "1");
    if (!Author.empty()) WriteKeyLine(Stream, 16, RVEncodeStringField(Author));
    if (!Title.empty()) WriteKeyLine(Stream, 17, RVEncodeStringField(Title));
    if (!Comments.empty()) WriteKeyLine(Stream, 18, RVEncodeStringField(Comments));
}

Integer TRVDocParameters::GetRVFKeyIndex(const TRVAnsiString& Name) {
    // The search starts at 1, so an empty name is not matched with the empty entry 0. The
    // comparison is exact, including case.
    for (int i = 1; i <= 18; i++)
        if (Name == RVFKeys[i]) return i;
    return 0;
}

void TRVDocParameters::ReadProperyFromString(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage) {
    // The line is split at its first "=", so later ones belong to the value: "Title=a=b" gives the
    // key "Title" and the value "a=b". A line without "=" is ignored.
    auto p = s.find('=');
    if (p == TRVRawByteString::npos) return;
    TRVRawByteString name = s.substr(0, p), value = s.substr(p + 1);
    int key = GetRVFKeyIndex(name);
    switch (key) {
    case 0: return;
    case 1: {
        // An ordinal outside the enumeration would make every later conversion meaningless.
        Integer v = RVStrToIntRaw(value);
        if (v < rvuInches || v > rvuPoints) throw rtl::EConvertError(u"Invalid units value");
        // Only the unit changes here; ConvertToUnits would be wrong, as the lengths in the file
        // are already expressed in this unit.
        Units = static_cast<TRVUnits>(v);
        return;
    }
    // Any number other than 0 means landscape, so unlike the units and the zoom mode this ordinal
    // has no invalid value.
    case 2: Orientation = RVStrToIntRaw(value) != 0 ? rvpoLandscape : rvpoPortrait; return;
    case 3: ZoomPercent = RVStrToIntRaw(value); return;
    case 4: {
        Integer v = RVStrToIntRaw(value);
        if (v < rvzmFullPage || v > rvzmCustom) throw rtl::EConvertError(u"Invalid zoom mode value");
        ZoomMode = static_cast<TRVZoomMode>(v);
        return;
    }
    // Only the exact text "0" turns a flag off; an empty value turns it on.
    case 13: MirrorMargins = value != "0"; return;
    case 14: FacingPages = value != "0"; return;
    case 15: TitlePage = value != "0"; return;
    case 16: Author = RVDecodeStringField(value, UTF8, CodePage); return;
    case 17: Title = RVDecodeStringField(value, UTF8, CodePage); return;
    case 18: Comments = RVDecodeStringField(value, UTF8, CodePage); return;
    // Keys 5 to 12 arrive here. LengthKeys maps the key back to a length index: key 5 sets index
    // 0, PageWidth, and key 12 sets index 7, FooterY.
    default:
        // The eight lengths; always read with "." whatever the locale.
        for (int i = 0; i < 8; i++)
            if (LengthKeys[i] == key) Length(i) = RVStrToFloatA(value);
        return;
    }
}

void TRVDocParameters::SaveToRTF(rtl::TStream* Stream, bool SaveAnsi) const {
    TRVAnsiString r;
    if (Orientation == rvpoLandscape) r += "\\landscape";
    const char* kw[6] = {"\\paperw", "\\paperh", "\\margl", "\\margr", "\\margt", "\\margb"};
    // The keywords follow the order of Length for indexes 0 to 5. The default A4 width,
    // 8.2677165354 inches, is 11905.51 twips and comes out as \paperw11906; a margin of 1.25
    // inches comes out as 1800.
    for (int i = 0; i < 6; i++) r += TRVAnsiString(kw[i]) + RVIntToStrA(ToTwips(Length(i)));
    // Half an inch, 720 twips, is also what RTF assumes when the keyword is absent, so the default
    // in inches can be left out.
    if (IsLengthStored(6)) r += "\\headery" + RVIntToStrA(ToTwips(HeaderY));
    if (IsLengthStored(7)) r += "\\footery" + RVIntToStrA(ToTwips(FooterY));
    switch (ZoomMode) {
    case rvzmFullPage: r += "\\viewzk1"; break;
    case rvzmPageWidth: r += "\\viewzk2"; break;
    default: r += "\\viewscale" + RVIntToStrA(ZoomPercent) + "\\viewzk0"; break;
    }
    if (FacingPages) r += "\\facingp";
    if (TitlePage) r += "\\titlepg";
    if (MirrorMargins) r += "\\margmirror";
    // The group is opened only when at least one entry will be put in it.
    if (!Author.empty() || !Title.empty() || !Comments.empty()) {
        auto entry = [&](const char* keyword, const TRVUnicodeString& text) {
            if (text.empty()) return;
            TRVAnsiString k(keyword);
            if (HasNonAscii(text))
                r += "{\\upr{\\" + k + " " + RVEscapeRTFString(RVUnicodeToAnsi(0, text)) + "}{\\*\\ud{\\" + k + " " +
                     RVEncodeRTFText(text, 0, SaveAnsi) + "}}}";
            else
                r += "{\\" + k + " " + RVEncodeRTFText(text, 0, SaveAnsi) + "}";
        };
        r += "{\\info";
        entry("author", Author);
        entry("title", Title);
        entry("doccomm", RVAdjustLineBreaksW(Comments));
        r += "}";
    }
    r += "\r\n";
    RVWriteAnsiString(Stream, r);
}

void TRVDocParameters::SaveOOXMLSectionProperties(rtl::TStream* Stream) const {
    TRVAnsiString r = "<w:pgSz w:w=" + Q(ToTwips(PageWidth)) + " w:h=" + Q(ToTwips(PageHeight));
    // Orientation adds only the attribute; width and height are written as they are held and not
    // swapped, so a landscape page must already have its wider side in PageWidth.
    if (Orientation == rvpoLandscape) r += " w:orient=\"landscape\"";
    r += "/><w:pgMar w:top=" + Q(ToTwips(TopMargin)) + " w:right=" + Q(ToTwips(RightMargin)) +
         " w:bottom=" + Q(ToTwips(BottomMargin)) + " w:left=" + Q(ToTwips(LeftMargin)) +
         " w:header=" + Q(ToTwips(HeaderY)) + " w:footer=" + Q(ToTwips(FooterY)) + " w:gutter=\"0\"/>";
    // The schema fixes the order of elements in section properties, and the title page flag has to
    // follow the margins.
    if (TitlePage) r += "<w:titlePg/>";
    RVWriteAnsiString(Stream, r);
}

void TRVDocParameters::SaveOOXMLDocumentSettings(rtl::TStream* Stream) const {
    TRVAnsiString r = "<w:zoom";
    if (ZoomMode == rvzmFullPage) r += " w:val=\"fullPage\"";
    else if (ZoomMode == rvzmPageWidth) r += " w:val=\"bestFit\"";
    // In custom mode no w:val is written and the percentage alone gives the zoom; in the other
    // modes it is written as well.
    r += " w:percent=" + Q(ZoomPercent) + "/>";
    if (MirrorMargins) r += "<w:mirrorMargins/>";
    if (FacingPages) r += "<w:evenAndOddHeaders/>";
    RVWriteAnsiString(Stream, r);
}

bool TRVDocParameters::HasOOXMLCoreProperties() const {
    return !Author.empty() || !Title.empty() || !Comments.empty();
}

void TRVDocParameters::SaveOOXMLCoreProperties(rtl::TStream* Stream) const {
    if (!HasOOXMLCoreProperties()) return;
    TRVAnsiString r;
    if (!Author.empty()) r += "<dc:creator>" + RVEncodeOOXMLStr(Author) + "</dc:creator>";
    if (!Title.empty()) r += "<dc:title>" + RVEncodeOOXMLStr(Title) + "</dc:title>";
    if (!Comments.empty()) {
        // A literal "_x" must not be read back as the start of an escaped character.
        TRVUnicodeString c = RVAdjustLineBreaksW(Comments), e;
        // The underscore is itself escaped: "_x0041_" becomes "_x005f_x0041_", which decodes to
        // the original text instead of to "A". The length test keeps an underscore at the very end
        // from looking past the string.
        for (size_t i = 0; i < c.size(); i++) {
            e += c[i];
            if (c[i] == u'_' && i + 1 < c.size() && c[i + 1] == u'x') e += u"x005f_";
        }
        r += "<dc:description>" + RVEncodeOOXMLMultiLineStr(e) + "</dc:description>";
    }
    RVWriteAnsiString(Stream, r);
}

// ---------------------------------------------------------------- document objects

void TRVDocObject::Assign(const rtl::TPersistent* Source) {
    // Ends the chain of Assign calls for every document object, so a descendant can call this
    // after copying its own data. Other sources, null included, go to the inherited Assign.
    if (dynamic_cast<const TRVDocObject*>(Source)) return;
    rtl::TCollectionItem::Assign(Source);
}

TRVDocObjectCollection::TRVDocObjectCollection(rtl::TPersistent* AOwner)
    : rtl::TOwnedCollection(AOwner, rtl::ClassOf<TRVDocObject>()) {}

void TRVDocObjectCollection::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TRVDocObjectCollection*>(Source);
    if (!src) {
        rtl::TOwnedCollection::Assign(Source);
        return;
    }
    // Must come before Clear, which would otherwise empty the source as well.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (Integer i = 0; i < src->Count(); ++i) {
            const rtl::TCollectionItem* from = src->Items(i);
            // The new object's type comes from ClassName, so a descendant has to override it and
            // be registered under that name; otherwise its own data has no object to go into.
            std::unique_ptr<rtl::TPersistent> made = rtl::FindClass(from->ClassName())->Create();
            auto* item = dynamic_cast<rtl::TCollectionItem*>(made.get());
            if (!item) throw rtl::EClassNotFound(rtl::Format(rtl::msg::ClassNotFound, {from->ClassName()}));
            // Filled while made still owns it, so an exception here frees the object and the
            // collection never holds a half-copied item.
            item->Assign(from);
            // Ownership is given up before the item joins the collection, so that the two never
            // both own it.
            made.release();
            item->SetCollection(this);
        }
    } catch (...) {
        // Closes the update on failure too. The old items are gone by then, and those copied
        // before the failure remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

RTL_STARTUP_CODE void RVRegisterDocObjectClassGroup() {
    static bool registered = false;
    if (registered) return;
    rtl::RegisterClass<TRVDocObject>();
    // Set after the registration, so a call that failed with an exception is tried again by the
    // next one.
    registered = true;
}
