// The import builder's style mapping: the reader's character and paragraph records become text
// and paragraph styles (a given style, the closest existing one, or an equal one appended when
// missing), and the file's style sheet becomes style templates.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "style/fmxRVDefReadProps.h"
#include "import_word/fmxRVRTFReadProps.h"

namespace {

// Rounds halves to the even neighbour.

TRVAlignment ToAlignment(TRVRTFAlignment A) { return static_cast<TRVAlignment>(A); }

// Tab kinds without a case here, left tabs among them, become left tabs. FindClosestParaStyle uses
// the same mapping to compare tabs, so a change here affects both the styles created and the
// scores.
TRVTabAlign ToTabAlign(TRVRTFTabAlign A) {
    switch (A) {
    case rtf_tab_Right: return rvtaRight;
    case rtf_tab_Center: return rvtaCenter;
    case rtf_tab_Decimal: return rvtaDecimal;
    default: return rvtaLeft;
    }
}

// A leader without a case here gives an empty string, which AssignParaProperties still passes to
// SetLeader.
String ToLeader(TRVRTFTabLeader L) {
    switch (L) {
    case rtf_tl_Dot: return u".";
    case rtf_tl_MiddleDot: return u"\u00B7";
    case rtf_tl_Hyphen: return u"-";
    case rtf_tl_Underline: return u"_";
    case rtf_tl_EqualSign: return u"=";
    default: return String();
    }
}

// The direction an imported style takes from a record's direction: the record's own when the
// document has a direction; otherwise only right to left, which a paragraph or run of a file
// needs whatever the document's direction (a left-to-right or unspecified record then leaves the
// style unspecified, as the document's direction decides for it).
TRVBiDiMode ImportedStyleBiDiMode(TRVBiDiMode DocMode, TRVRTFBiDiMode RecordMode) {
    // The cast relies on the reader's direction values having the same numbers as the style's
    // direction values, so the two enums must be kept in step.
    if (DocMode != rvbdUnspecified) return static_cast<TRVBiDiMode>(RecordMode);
    return RecordMode == rtf_bidi_RTL ? rvbdRightToLeft : rvbdUnspecified;
}

// The name a new paragraph style takes from the file's style of the paragraph P when style
// templates, which carry the names themselves, are off: a DOCX heading keeps "heading 1" rather
// than the generic name, and paragraphs with contextual spacing keep the name that tells their
// styles apart. The file's Normal style stands for the default paragraphs, which keep the
// default name like paragraphs that name no style (the answer is empty for both).
String ImportedParaStyleName(TCustomRVMSWordReader* Reader, const TRVRTFParaProperties* P) {
    const Integer entry = P->StyleSheetIndex();
    TCustomRVRTFStyleSheet* sheet = Reader->StyleSheet();
    // Covers a reader without a style sheet, a paragraph that names no entry (a negative index)
    // and an index past the end of a damaged or short sheet. The callers take the empty answer as
    // "leave the name alone".
    if (!sheet || entry < 0 || entry >= sheet->Count()) return {};
    const TCustomRVRTFStyleSheetEntry* e = sheet->Items(entry);
    if (e->StyleType() != rtf_sst_Par || e->Name() == u"Normal") return {};
    return e->Name();
}

// The vertical shift of a run as a percentage of its size.
Integer VShiftPercent(const TRVRTFCharProperties* C) {
    // A run whose size is 0 counts as size 1, which keeps the division below defined. With
    // SizeDouble 24 and VShiftPt 6 the result is 6 * 100 / 24 = 25; a lowered run gives a negative
    // percentage. AssignCharProperties and FindClosestTextStyle both go through here, so stored
    // and compared shifts are on the same scale.
    Integer size = C->SizeDouble() != 0 ? C->SizeDouble() : 1;
    return RVRoundFloat(static_cast<double>(C->VShiftPt()) * 100.0 / size);
}

// Equal values; strings by their length and bytes (cheaper than the string's own comparison).
template <class T>
inline bool SameCharValue(const T& A, const T& B) {
    return A == B;
}
// This overload wins over the template for strings. The emptiness test comes before memcmp so that
// no pointer of an empty string is handed to it, and the length is multiplied because memcmp
// counts bytes, not UTF-16 units.
inline bool SameCharValue(const String& A, const String& B) {
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0);
}

// Every value of two character records equal.
#define RV_SAME_CHAR_VALUE(T, Name, Def) &&SameCharValue(A.Name(), B.Name())
bool SameCharValues(const TRVRTFCharProperties& A, const TRVRTFCharProperties& B) {
    // The field list macro appends one "&& SameCharValue(...)" for each field after the leading
    // true. A field added to that list therefore joins the comparison without an edit here, and
    // the style cache starts to tell records apart by it.
    return true RVRTF_CHARPROPS_FIELDS(RV_SAME_CHAR_VALUE);
}
#undef RV_SAME_CHAR_VALUE

// A hash of the values that most often tell two runs apart, with the font they resolve to.
size_t CharValuesHash(const TRVRTFCharProperties& C, const String& FontName) {
    // With an empty FontName the hash depends on the record alone; GetTextStyleNo uses that form
    // when the record decides the font. The hash just picks a bucket, and SameCharValues makes the
    // decision, so leaving a value out costs extra comparisons but cannot return a wrong style.
    size_t h = std::hash<String>{}(FontName);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(C.Color());
    mix(C.BackColor());
    // Two 32-bit values share one 64-bit word. The inner cast to uint32_t matters for negative
    // values: without it the sign would spread over the upper half and wipe out the value stored
    // there.
    mix(uint64_t(uint32_t(C.SizeDoubleNormal())) << 32 | uint32_t(C.SizeDoubleCS()));
    mix(uint64_t(uint32_t(C.StyleSheetIndex())) << 32 | uint32_t(C.FontIndex()));
    mix(uint64_t(uint32_t(C.VShiftPt())) << 32 | uint32_t(C.CharSpacingTw()));
    mix(uint64_t(C.UnderlineType()) << 8 | uint64_t(C.SScriptType()) << 4 | uint64_t(C.Hidden()) << 2 |
        uint64_t(C.IsProtected()) << 1 | uint64_t(C.IsCS()));
    // Each of the four font styles contributes two bits, one for the normal set and one for the CS
    // set, so runs that differ in just one of the sets usually land in different buckets.
    for (fmx::TFontStyle f : {fmx::TFontStyle::fsBold, fmx::TFontStyle::fsItalic, fmx::TFontStyle::fsUnderline,
             fmx::TFontStyle::fsStrikeOut})
        mix(uint64_t(C.StyleNormal().Contains(f)) << 1 | uint64_t(C.StyleCS().Contains(f)));
    return h;
}

// The protection given to a run marked as protected. FindClosestTextStyle recognises protected
// styles by rvprModifyProtect alone, so that member has to stay in the set.
TRVProtectOptions ProtectedSet() {
    return TRVProtectOptions{rvprStyleProtect, rvprModifyProtect, rvprDeleteProtect, rvprDoNotAutoSwitch, rvprSticking};
}

// How far a border reaches into the paragraph.
TRVStyleLength BorderExtent(TRVBorderStyle Style, TRVStyleLength Width, TRVStyleLength Internal) {
    // Adds up the lines and the gaps between them. With Width 2 and Internal 3 a double border
    // takes 2 * 2 + 3 = 7 and a triple one 3 * 2 + 2 * 3 = 12. A thick and thin pair counts as
    // three widths, two for the thick line and one for the thin, plus one gap: 3 * 2 + 3 = 9.
    switch (Style) {
    case rvbSingle: return Width;
    case rvbDouble: return 2 * Width + Internal;
    case rvbTriple: return 3 * Width + 2 * Internal;
    case rvbThickInside:
    case rvbThickOutside: return 3 * Width + Internal;
    default: return 0;
    }
}

// Tells whether a style has one of the four options that AssignParaProperties does not set from a
// file. The exact search refuses such a style and the closest search takes 100000 points off it,
// so imported text does not become read-only or unwrapped by accident.
bool IsParaOptionSet(const TCustomRVParaInfo* P) {
    TRVParaOptions o = P->Options();
    return o.Contains(rvpaoNoWrap) || o.Contains(rvpaoReadOnly) || o.Contains(rvpaoStyleProtect) ||
           o.Contains(rvpaoDoNotWantReturns);
}

// ---- keys of the exact style searches

uint64_t FoldKey(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (h >> 29); }

// Font names are compared without case of ASCII letters (as LowerCase does).
char16_t AsciiLowerChar(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Folds the same letters as TextStyleKey does. The two must agree: if this accepted names that the
// key tells apart, the indexed search would miss styles that match.
bool SameFontName(const String& A, const String& B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (AsciiLowerChar(A[i]) != AsciiLowerChar(B[i])) return false;
    return true;
}

// Every property the exact text match compares for equality (the font name without case).
uint64_t TextStyleKey(const TCustomRVFontInfo* t) {
    // The key may contain just those properties that FindExactTextStyle requires to be equal. A
    // property added here but not compared there would give matching styles different keys and
    // hide them from the search. The other way round is harmless, as a compared property missing
    // here merely leaves more candidates to check; the hypertext flag and the custom comparer are
    // handled that way.
    uint64_t h = 0xCBF29CE484222325ull;
    for (char16_t c : t->FontName()) h = FoldKey(h, AsciiLowerChar(c));
    float size = t->SizeDouble();
    if (size == 0) size = 0;  // -0 and 0 are equal sizes
    uint32_t sizeBits = 0;
    // The bits of the float are copied rather than its value converted, so fractional sizes keep
    // distinct keys.
    std::memcpy(&sizeBits, &size, sizeof sizeBits);
    h = FoldKey(h, sizeBits | (uint64_t(t->Color()) << 32));
    h = FoldKey(h, uint64_t(t->BackColor()) | (uint64_t(t->UnderlineColor()) << 32));
    h = FoldKey(h, t->Style().ToMask() | (t->StyleEx().ToMask() << 8) | (uint64_t(t->BiDiMode()) << 16) |
                       (uint64_t(t->Charset()) << 24) | (uint64_t(t->SubSuperScriptType()) << 32) |
                       (uint64_t(t->UnderlineType()) << 40) | (uint64_t(t->Options().Contains(rvteoHidden)) << 48));
    h = FoldKey(h, uint32_t(t->CharScale()) | (uint64_t(uint32_t(t->CharSpacing())) << 32));
    h = FoldKey(h, uint32_t(t->VShift()) | (t->Protection().ToMask() << 32));
    return h;
}

// Every plain property the exact paragraph match compares for equality (not the border,
// background and tabs, which are objects of their own).
uint64_t ParaStyleKey(const TCustomRVParaInfo* p) {
    // Holds to the same rule as TextStyleKey: whatever is folded in must also be compared in
    // FindExactParaStyle. The style name is left out on purpose, since there a default-named
    // sample accepts a style of another name.
    uint64_t h = 0xCBF29CE484222325ull;
    h = FoldKey(h, uint32_t(p->FirstIndent()) | (uint64_t(uint32_t(p->LeftIndent())) << 32));
    h = FoldKey(h, uint32_t(p->RightIndent()) | (uint64_t(uint32_t(p->SpaceBefore())) << 32));
    h = FoldKey(h, uint32_t(p->SpaceAfter()) | (uint64_t(uint32_t(p->LineSpacing())) << 32));
    h = FoldKey(h, uint64_t(p->Alignment()) | (uint64_t(p->LastLineAlignment()) << 4) |
                       (uint64_t(p->LineSpacingType()) << 8) | (p->Options().ToMask() << 12) |
                       (uint64_t(p->BiDiMode()) << 40) | (uint64_t(uint32_t(p->OutlineLevel())) << 44));
    return h;
}

// The lowest index of Styles that Matches: through Index (rebuilt when the collection changed
// since it was made) when the collection is not being updated, else by a walk over all.
template <typename KeyOf, typename Match>
Integer FindIndexedStyle(TRVStyleSearchIndex& Index, TCustomRVInfos* Styles, uint64_t Key, KeyOf KeyOfItem,
                         Match Matches) {
    const Integer count = Styles->Count();
    // During an update of the collection the index is neither read nor rebuilt, and the walk
    // returns at the first match, which is the lowest index as well.
    if (Styles->UpdateCount() != 0) {
        for (Integer i = 0; i < count; ++i)
            if (Matches(i)) return i;
        return -1;
    }
    // A different version means that styles may have been added, removed or changed, so all keys
    // are computed again. Styles with equal keys each get an entry of their own.
    if (Index.Version != Styles->Version()) {
        Index.Map.clear();
        Index.Map.reserve(static_cast<std::size_t>(count));
        for (Integer i = 0; i < count; ++i) Index.Map.emplace(KeyOfItem(i), i);
        Index.Version = Styles->Version();
    }
    // Several styles can share a key, either as true duplicates or by collision, and the order of
    // the entries is not relied on. If the range yields 7, 3 and 5, and styles 3 and 5 match, 7 is
    // tried and refused, 3 is taken, and 5 is skipped without a comparison because it is not lower
    // than 3.
    Integer best = -1;
    auto range = Index.Map.equal_range(Key);
    for (auto it = range.first; it != range.second; ++it)
        if ((best < 0 || it->second < best) && Matches(it->second)) best = it->second;
    return best;
}

// The index of Sample in the style sheet when the sheet's style templates decide the styles
// (FindStyle adds it when missing); the document is told of a style so added.
template <typename TInfos, typename TInfo, typename FindStyle>
Integer FindTemplatedStyle(TInfos* Styles, TInfo* Sample, TCustomRVData* Data, FindStyle Find) {
    // Find reports just an index, so a larger count afterwards is the sign that it added a style.
    // The new style is expected at the end of the collection.
    const Integer before = Styles->Count();
    const Integer r = Find(Sample);
    if (Styles->Count() > before) Data->AfterAddStyle(Styles->Items(Styles->Count() - 1));
    return r;
}

// Adds a copy of Sample to Styles and tells the document; returns its index. Index, when it was
// true before, stays true with the new entry unless the document's handler changed the
// collection more; Unchanged says whether it did not.
template <typename TInfos, typename TInfo, typename KeyOf>
Integer AddStyleCopy(TInfos* Styles, const TInfo& Sample, TCustomRVData* Data, TRVStyleSearchIndex& Index,
                     KeyOf Key, bool& Unchanged) {
    // Has to be read before Add, because adding changes the collection's version and a current
    // index would then look outdated. An index that was outdated already is left so, and the next
    // search rebuilds it.
    const bool indexed = Index.Version == Styles->Version() && Styles->UpdateCount() == 0;
    TInfo* added = Styles->Add();
    added->Assign(&Sample);
    added->SetStandard(false);
    // Taken after the last change made here and before the handler runs, so a difference
    // afterwards can come from the handler alone.
    const uint64_t version = Styles->Version();
    Data->AfterAddStyle(added);
    Unchanged = version == Styles->Version();
    const Integer r = Styles->Count() - 1;
    // Entering the one new key moves the index to the new version. Without this every added style
    // would force a full rebuild at the next search, making a file with many distinct styles
    // quadratic in their number.
    if (indexed && Unchanged) {
        Index.Map.emplace(Key(added), r);
        Index.Version = version;
    }
    return r;
}

}  // namespace

// Without a handler every style may be used, and a handler starts from an answer of true. The two
// closest-style searches ask this; the exact searches do not.
bool TRVRTFReaderProperties::AllowUseStyle(Integer StyleNo, bool TextStyle) {
    bool allow = true;
    if (OnAllowUseStyle) OnAllowUseStyle(StyleNo, TextStyle, allow);
    return allow;
}

// ---------------------------------------------------------------- text styles

void TRVRTFReaderProperties::GetRunFont(const TRVRTFCharProperties* CharProps, String& FontName,
    TRVFontCharset& Charset, String& SymbolFontName) {
    // Resolves the record to a font name and charset. A symbol font is either replaced, with its
    // original name returned in SymbolFontName so the caller can convert the characters, or kept
    // with charset 2. SymbolFontName is cleared first, so an empty result means that no conversion
    // is needed.
    Byte charset = 1;
    Reader->GetFontFromCharProps(CharProps, FontName, charset);
    Charset = charset;
    SymbolFontName.clear();
    Integer symIndex = 0;
    if (RVIsSymbolFont(FontName, symIndex)) {
        if (FConvertSymbolFonts) {
            SymbolFontName = FontName;
            Charset = 0;
            TRVDefaultLoadProperties* defs = RVGlobalDefaultLoadProperties();
            // The fixed name serves when there is no object with default load properties.
            FontName = defs ? defs->DefaultUnicodeSymbolFontName() : String(u"Segoe UI Symbol");
        } else {
            Charset = 2;
        }
    } else {
        // Charsets 254 and 77 are replaced by 0 first; a charset forced by FCharsetForUnicode then
        // overrides whatever was found. Symbol fonts do not reach this branch and keep the charset
        // set above.
        if (Charset == 254 || Charset == 77) Charset = 0;
        if (FUseCharsetForUnicode) Charset = FCharsetForUnicode;
    }
}

void TRVRTFReaderProperties::AssignCharProperties(TCustomRVFontInfo* Style, const TRVRTFCharProperties* C,
    String& SymbolFontName) {
    // Fills Style from a character record, both for the sample of a run and for the text part of a
    // style template. The record is a parameter for that reason, while the direction still comes
    // from CurrentRVData.
    Style->SetStyle(C->Style());
    Integer size = C->SizeDouble() != 0 ? C->SizeDouble() : 1;
    Style->SetSizeDouble(static_cast<float>(size));
    Style->SetColor(C->Color());
    Style->SetBackColor(C->BackColor());
    String name;
    TRVFontCharset charset = 1;
    GetRunFont(C, name, charset, SymbolFontName);
    Style->SetFontName(RVStringToFontName(name));
    Style->SetCharset(charset);
    Style->SetCharScale(C->CharScaleX());
    // In pixel units a spacing of -6 to 6 twips is dropped to 0, while one of 7 twips or more in
    // either direction is converted.
    if (FRVStyle->Units() == rvstuPixels && std::abs(C->CharSpacingTw()) < 7)
        Style->SetCharSpacing(0);
    else
        Style->SetCharSpacing(FRVStyle->TwipsToUnits(C->CharSpacingTw()));
    Style->SetSubSuperScriptType(static_cast<TRVSubSuperScriptType>(C->SScriptType()));
    Style->SetVShift(VShiftPercent(C));
    TRVFontStyles ex;
    if (C->StyleEx().Contains(rtf_fs_AllCaps)) ex.Include(rvfsAllCaps);
    if (C->StyleEx().Contains(rtf_fs_SmallCaps)) ex.Include(rvfsSmallCaps);
    Style->SetStyleEx(ex);
    Style->SetUnderlineType(static_cast<TRVUnderlineType>(C->UnderlineType()));
    Style->SetUnderlineColor(C->UnderlineColor());
    TRVTextOptions opts;
    if (C->Hidden()) opts.Include(rvteoHidden);
    Style->SetOptions(opts);
    // When neither the document nor the record asks for a direction, the style's own value is left
    // as it is. This is the same condition under which the closest search gives points for
    // direction.
    if (CurrentRVData->GetBiDiMode() != rvbdUnspecified || C->BiDiMode() == rtf_bidi_RTL)
        Style->SetBiDiMode(ImportedStyleBiDiMode(CurrentRVData->GetBiDiMode(), C->BiDiMode()));
    Style->SetProtection(C->IsProtected() ? ProtectedSet() : TRVProtectOptions());
    // The comparer comes last, when all built-in properties are in place, so it can read them or
    // replace them.
    if (FStyleComparer) FStyleComparer->AssignFromRTF(Style, C);
}

void TRVRTFReaderProperties::InitNewTextStyle(TFontInfo* Style, bool Hypertext, String& SymbolFontName,
    Integer ParaNo, bool NoteChar) {
    // Builds the sample that the searches compare with and that is copied when no style matches.
    // TextStyleTemplateStep may read the paragraph templates remembered by ParaStyleTemplateStep,
    // so the paragraph style of a run has to be resolved before its text style.
    Style->SetStandard(false);
    Style->SetJump(Hypertext);
    AssignCharProperties(Style, Reader->CurCharProps(), SymbolFontName);
    // Must follow AssignCharProperties, which sets the protection from the record; a note
    // character then has rvprDoNotAutoSwitch as its whole protection, even in a protected run.
    if (NoteChar) Style->SetProtection(TRVProtectOptions{rvprDoNotAutoSwitch});
    TextStyleTemplateStep(Style, ParaNo);
}

Integer TRVRTFReaderProperties::FindExactTextStyle(const TFontInfo* S, bool Hypertext) {
    // The style of the previous run is tried first, so with duplicates in the collection the
    // answer may be that style rather than the lowest matching index. FLastTextStyle is range
    // checked because styles may have been removed since it was set.
    TFontInfos* styles = FRVStyle->TextStyles();
    auto matches = [&](Integer i) {
        TFontInfo* t = styles->Items(i);
        // A hypertext run needs a style with Jump set. An ordinary run refuses such a style unless
        // FUseHypertextStyles permits it. The closest search applies the same rule.
        if (Hypertext ? !t->Jump() : (t->Jump() && !FUseHypertextStyles)) return false;
        if (t->SizeDouble() != S->SizeDouble() || t->Color() != S->Color() || t->BackColor() != S->BackColor() ||
            t->Style() != S->Style() || t->BiDiMode() != S->BiDiMode() || t->Charset() != S->Charset() ||
            t->CharScale() != S->CharScale() || t->CharSpacing() != S->CharSpacing() || t->StyleEx() != S->StyleEx() ||
            t->SubSuperScriptType() != S->SubSuperScriptType() || t->VShift() != S->VShift() ||
            t->Protection() != S->Protection() || t->UnderlineType() != S->UnderlineType() ||
            t->UnderlineColor() != S->UnderlineColor() ||
            t->Options().Contains(rvteoHidden) != S->Options().Contains(rvteoHidden))
            return false;
        if (!SameFontName(t->FontName(), S->FontName())) return false;
        // The comparer is given the reader's current record, not the sample, so this search is
        // valid only while the reader still stands on the run the sample was made from.
        if (FStyleComparer && !FStyleComparer->AreMatched(t, Reader->CurCharProps())) return false;
        return true;
    };
    // Runs mostly repeat the style of the run before them.
    if (FLastTextStyle >= 0 && FLastTextStyle < styles->Count() && matches(FLastTextStyle)) return FLastTextStyle;
    // Else the first style that matches; only styles with the same key can.
    Integer r = FindIndexedStyle(FTextSearchIndex, styles, TextStyleKey(S),
        [&](Integer i) { return TextStyleKey(styles->Items(i)); }, matches);
    if (r >= 0) FLastTextStyle = r;
    return r;
}

Integer TRVRTFReaderProperties::FindClosestTextStyle(String& SymbolFontName, bool NoteChar) {
    // Gives every permitted style a score and returns the highest. Equal features earn fixed
    // points, and sizes, colors and spacing earn points by similarity. The comparison is strict,
    // so a tie goes to the lower index, and index 0 is returned when no style scores above zero.
    // No style is added in this mode.
    const TRVRTFCharProperties* C = Reader->CurCharProps();
    String name;
    TRVFontCharset charset = 1;
    GetRunFont(C, name, charset, SymbolFontName);
    name = rtl::LowerCase(name);
    const bool hyper = Reader->IsCurHypertext();
    const Integer size = C->SizeDouble() != 0 ? C->SizeDouble() : 1;
    const Integer shift = VShiftPercent(C);
    const fmx::TFontStyles fs = C->Style();
    const bool bidiSpecified = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
    TFontInfos* styles = FRVStyle->TextStyles();
    Integer best = 0, bestScore = 0;
    for (Integer i = 0; i < styles->Count(); ++i) {
        if (!AllowUseStyle(i, true)) continue;
        TFontInfo* t = styles->Items(i);
        if (hyper ? !t->Jump() : (t->Jump() && !FUseHypertextStyles)) continue;
        Int64 w = 0;
        if (rtl::LowerCase(t->FontName()) == name) w += 10000;
        if (t->Charset() == charset)
            w += 50000;
        else if (t->Charset() == 1 || charset == 1)
            w += 12500;
        if ((bidiSpecified || C->BiDiMode() == rtf_bidi_RTL) &&
            t->BiDiMode() == ImportedStyleBiDiMode(CurrentRVData->GetBiDiMode(), C->BiDiMode()))
            w += 1000;
        // Among the largest single rewards, so a style that agrees on protection outweighs one
        // with the right font name (10000) and exact charset (50000) together.
        if (t->Protection().Contains(rvprModifyProtect) == C->IsProtected()) w += 90000;
        w += RVIntSimilarityValue(size, RVRoundFloat(t->SizeDouble()), 5000);
        w += RVColorSimilarityValue(t->Color(), C->Color(), 3333, 3000);
        w += RVColorSimilarityValue(t->BackColor(), C->BackColor(), 10000, 50000);
        w += RVColorSimilarityValue(t->UnderlineColor(), C->UnderlineColor(), 10000, 50000);
        if (t->StyleEx().Contains(rvfsAllCaps) == C->StyleEx().Contains(rtf_fs_AllCaps)) w += 50000;
        const fmx::TFontStyles ts = t->Style();
        for (fmx::TFontStyle f : {fmx::TFontStyle::fsBold, fmx::TFontStyle::fsItalic, fmx::TFontStyle::fsUnderline,
                 fmx::TFontStyle::fsStrikeOut})
            if (ts.Contains(f) == fs.Contains(f)) w += 50000;
        // Both styles being underlined has already earned 50000 in the loop above. Half is taken
        // back when the kind of underline differs, leaving 25000.
        if (ts.Contains(fmx::TFontStyle::fsUnderline) && fs.Contains(fmx::TFontStyle::fsUnderline) &&
            t->UnderlineType() != static_cast<TRVUnderlineType>(C->UnderlineType()))
            w -= 25000;
        // A further reward when both have some font style or both have none, so plain text leans
        // to plain styles even if the individual styles do not line up.
        if (ts.Empty() == fs.Empty()) w += 50000;
        // Equal scales earn 300 points and each percent of difference costs 3: a style at 80 for a
        // run at 100 earns 240. The value turns negative once the difference exceeds 100.
        w += RVRoundFloat((1.0 - std::abs(t->CharScale() - C->CharScaleX()) / 100.0) * 300);
        w += RVIntSimilarityValue(C->CharSpacingTw(), FRVStyle->GetAsTwips(t->CharSpacing()), 10000);
        if (t->Options().Contains(rvteoHidden) == C->Hidden()) w += 5000;
        if (t->SubSuperScriptType() == static_cast<TRVSubSuperScriptType>(C->SScriptType())) w += 50000;
        // Raised against lowered text is penalised outright instead of being measured by distance,
        // as a small difference across zero would otherwise look like a good match.
        if ((t->VShift() < 0 && shift > 0) || (t->VShift() > 0 && shift < 0))
            w -= 50000;
        else
            w += RVIntSimilarityValue(t->VShift(), shift, 50000);
        // The position of this line matters: it divides what has been collected so far, so 400000
        // becomes 100000, while the protection reward and the comparer's points below are added in
        // full.
        if (!t->StyleEx().Empty()) w /= 4;
        if (t->Protection() == (NoteChar ? TRVProtectOptions{rvprDoNotAutoSwitch} : TRVProtectOptions())) w += 100000;
        if (FStyleComparer) w += FStyleComparer->SimilarityValue(t, C);
        if (w > bestScore) {
            // The sum is kept in 64 bits because the rewards and the comparer's value can exceed
            // an Integer; it is limited here before being stored.
            bestScore = static_cast<Integer>(std::min<Int64>(w, INT32_MAX));
            best = i;
        }
    }
    return best;
}

Integer TRVRTFReaderProperties::GetTextStyleNo(bool NoteChar, Integer ParaNo, String& SymbolFontName) {
    // Returns the style for the current run. The specified and closest modes end at once.
    // Otherwise the order is the cache of records seen before, then the style templates if they
    // are in use, then an exact search, and finally a new style. SymbolFontName is filled along
    // the way, except in the specified mode, where it stays empty.
    SymbolFontName.clear();
    switch (FTextStyleMode) {
    case rvrsUseSpecified: return FTextStyleNo;
    case rvrsUseClosest: return FindClosestTextStyle(SymbolFontName, NoteChar);
    default: break;
    }
    const bool hyper = Reader->IsCurHypertext();
    TFontInfos* styles = FRVStyle->TextStyles();
    // Without style templates and a custom comparer the style depends only on the character
    // record, the resolved font, the hypertext and note flags and the document's direction.
    const TRVRTFCharProperties* C = Reader->CurCharProps();
    // With style templates the result also depends on the paragraph, and a custom comparer may
    // look at things the cache does not record, so both switch the cache off. It is also left
    // alone while the collection is being updated.
    const bool cached = C && !UseStyleTemplates() && !FStyleTemplateMap && !FStyleComparer && styles->UpdateCount() == 0;
    String cacheFont;
    TRVFontCharset cacheCharset = 1;
    size_t cacheHash = 0;
    // Whether the document has a direction is enough for the cache, since ImportedStyleBiDiMode
    // does not look at which direction that is.
    const bool bidiSpecified = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
    if (cached) {
        // The entries hold plain indexes into one collection, so another style object or a changed
        // version makes them all meaningless.
        if (FTextStyleCache.Style != FRVStyle || FTextStyleCache.Version != styles->Version()) {
            FTextStyleCache.Clear();
            FTextStyleCache.Style = FRVStyle;
            FTextStyleCache.Version = styles->Version();
        }
        if (FRunFontFromRecord) {
            // Equal records resolve to the same font (and symbol font): the record alone decides,
            // and the font is resolved only for a record not met before.
            cacheHash = CharValuesHash(*C, String());
            auto it = FTextStyleCache.Buckets.find(cacheHash);
            if (it != FTextStyleCache.Buckets.end())
                for (const TTextStyleCache::TEntry& e : it->second)
                    if (e.Hypertext == hyper && e.NoteChar == NoteChar && e.BiDiSpecified == bidiSpecified &&
                        e.StyleNo < styles->Count() && SameCharValues(*e.Props, *C)) {
                        // The font was not resolved on this path, so the symbol font has to come
                        // from the entry; otherwise the caller would not convert the characters of
                        // a repeated symbol run.
                        SymbolFontName = e.SymbolFontName;
                        return FLastTextStyle = e.StyleNo;
                    }
            // A miss resolves the font after all, so that remember can store it. The hash stays
            // the one made without a font name, which is the one the next lookup will use.
            GetRunFont(C, cacheFont, cacheCharset, SymbolFontName);
        } else {
            GetRunFont(C, cacheFont, cacheCharset, SymbolFontName);
            // Here equal records may resolve to different fonts, so the resolved name goes into
            // the hash, and the name, charset and symbol font are compared along with the record.
            cacheHash = CharValuesHash(*C, cacheFont);
            auto it = FTextStyleCache.Buckets.find(cacheHash);
            if (it != FTextStyleCache.Buckets.end())
                for (const TTextStyleCache::TEntry& e : it->second)
                    if (e.Hypertext == hyper && e.NoteChar == NoteChar && e.BiDiSpecified == bidiSpecified &&
                        e.Charset == cacheCharset && e.StyleNo < styles->Count() &&
                        SameCharValue(e.FontName, cacheFont) && SameCharValue(e.SymbolFontName, SymbolFontName) &&
                        SameCharValues(*e.Props, *C))
                        return FLastTextStyle = e.StyleNo;
        }
    }
    // Stores the answer under the hash computed above. SymbolFontName is captured by reference, so
    // the stored value is the one left by InitNewTextStyle. If the collection has changed since
    // the cache was checked, nothing is stored, because the index could already be out of date.
    auto remember = [&](Integer StyleNo) {
        if (!cached || FTextStyleCache.Version != styles->Version()) return;
        TTextStyleCache::TEntry e;
        // The entry owns a copy of the record, so it does not depend on what the reader later does
        // with its current one.
        e.Props = std::make_unique<TRVRTFCharProperties>();
        e.Props->Assign(C);
        e.FontName = cacheFont;
        e.SymbolFontName = SymbolFontName;
        e.Charset = cacheCharset;
        e.Hypertext = hyper;
        e.NoteChar = NoteChar;
        e.BiDiSpecified = bidiSpecified;
        e.StyleNo = StyleNo;
        FTextStyleCache.Buckets[cacheHash].push_back(std::move(e));
    };
    TFontInfo sample;
    InitNewTextStyle(&sample, hyper, SymbolFontName, ParaNo, NoteChar);
    if (UseStyleTemplates())
        return FindTemplatedStyle(styles, &sample, CurrentRVData,
                                  [&](TFontInfo* s) { return FRVStyle->FindTextStyle(s); });
    Integer r = FindExactTextStyle(&sample, hyper);
    if (r >= 0) {
        remember(r);
        return r;
    }
    // Read before AddStyleCopy, which changes the version; afterwards there would be no way to
    // tell whether the cache had been current.
    const bool cacheValid = cached && FTextStyleCache.Version == styles->Version();
    bool unchanged = false;
    r = AddStyleCopy(styles, sample, CurrentRVData, FTextSearchIndex, TextStyleKey, unchanged);
    // Only the new style changed (unless the owner's handler changed more): the cache stays true
    // with its entry.
    if (cacheValid && unchanged) {
        // Appending a style moves no existing index, so the older entries remain right and just
        // the version has to follow. Without this the next call would drop the whole cache after
        // each new style.
        FTextStyleCache.Version = styles->Version();
        remember(r);
    }
    return FLastTextStyle = r;
}

Integer TRVRTFReaderProperties::GetTableTextStyleNo(Integer ParaNo) {
    // Finds the text style for table paragraphs of style ParaNo. Outside style templates this is
    // style 0. With templates it is style 0 bound to the paragraph's template, found or added, and
    // style 0 itself when it is bound to that template already. ParaNo must be a valid paragraph
    // style index.
    switch (FTextStyleMode) {
    case rvrsUseSpecified: return FTextStyleNo;
    case rvrsUseClosest: return 0;
    default: break;
    }
    if (!UseStyleTemplates() || FRVStyle->TextStyles()->Count() == 0 || FRVStyle->ParaStyles()->Count() == 0) return 0;
    TParaInfo* para = FRVStyle->ParaStyles()->Items(ParaNo);
    if (FRVStyle->TextStyles()->Items(0)->ParaStyleTemplateId() == para->StyleTemplateId()) return 0;
    TFontInfo sample;
    sample.Assign(FRVStyle->TextStyles()->Items(0));
    sample.SetParaStyleTemplateId(para->StyleTemplateId());
    return FindTemplatedStyle(FRVStyle->TextStyles(), &sample, CurrentRVData,
                              [&](TFontInfo* s) { return FRVStyle->FindTextStyle(s); });
}

// ---------------------------------------------------------------- paragraph borders

void TRVRTFReaderProperties::RVConvertBorderSide(TRVRTFBorderType BorderType, Integer WidthEMU, bool RightOrBottom,
    TRVBorderStyle& Style, TRVStyleLength& Width, TRVStyleLength& InternalWidth) {
    // A visible border without a positive width is drawn at 3175 EMU, a quarter of a point (12700
    // EMU to the point). The 64-bit type lets the sums and doublings below exceed an Integer; emu
    // then limits the result to 0 up to INT32_MAX.
    const Int64 W = BorderType != rtf_brdr_None && WidthEMU <= 0 ? 3175 : WidthEMU;
    auto emu = [&](Int64 v) { return FRVStyle->EMUToUnits(static_cast<Integer>(std::clamp<Int64>(v, 0, INT32_MAX))); };
    const TRVStyleLength onePixel = FRVStyle->StandardPixelsToUnits(1);
    const TRVStyleLength tw15 = FRVStyle->TwipsToUnits(15);
    // The two mixed styles are named by where the thick line lies relative to the paragraph, so
    // the same file type needs opposite styles on the left or top and on the right or bottom.
    const TRVBorderStyle thickThin = RightOrBottom ? rvbThickOutside : rvbThickInside;
    const TRVBorderStyle thinThick = RightOrBottom ? rvbThickInside : rvbThickOutside;
    // The gap for the types that set none of their own, such as single lines and hairlines.
    InternalWidth = onePixel;
    switch (BorderType) {
    case rtf_brdr_None: Style = rvbNone; Width = 0; break;
    case rtf_brdr_DoubleThickness: Style = rvbSingle; Width = emu(2 * W); break;
    case rtf_brdr_Double:
    case rtf_brdr_DoubleWavy: Style = rvbDouble; Width = emu(W); InternalWidth = Width; break;
    case rtf_brdr_Hairline: Style = rvbSingle; Width = 1; break;
    case rtf_brdr_Triple: Style = rvbTriple; Width = emu(W); InternalWidth = Width; break;
    case rtf_brdr_ThickThinSmall:
        // 9525 EMU is 15 twips, used for both the thin line and the gap. The width is chosen so
        // that BorderExtent gives the true total: for W = 19050 it is (19050 + 9525) / 3 = 9525,
        // and 3 * 9525 plus a gap of 9525 makes 38100, the same as 19050 + 9525 + 9525.
        Style = thickThin; Width = emu(RVRoundFloat((W + 9525) / 3.0)); InternalWidth = tw15; break;
    case rtf_brdr_ThinThickSmall:
        Style = thinThick; Width = emu(RVRoundFloat((W + 9525) / 3.0)); InternalWidth = tw15; break;
    case rtf_brdr_ThinThickThinSmall:
        // The same reckoning with two thin lines and two gaps of 9525 EMU: W = 9525 gives (9525 +
        // 19050) / 3 = 9525, and three lines with two gaps make 47625, which is W plus four times
        // 9525.
        Style = rvbTriple; Width = emu(RVRoundFloat((W + 19050) / 3.0)); InternalWidth = tw15; break;
    // With half of W for both line and gap the total comes to 3 * W / 2 + W / 2 = 2 * W.
    case rtf_brdr_ThickThinMed: Style = thickThin; Width = emu(RVRoundFloat(W / 2.0)); InternalWidth = Width; break;
    case rtf_brdr_ThinThickMed: Style = thinThick; Width = emu(RVRoundFloat(W / 2.0)); InternalWidth = Width; break;
    case rtf_brdr_ThinThickThinMed:
        Style = rvbTriple; Width = emu(RVRoundFloat(2.0 * W / 3.0)); InternalWidth = emu(W); break;
    // In the large variants the file's width goes to the gap, and the lines have a fixed base
    // width of 15 twips.
    case rtf_brdr_ThickThinLarge: Style = thickThin; Width = tw15; InternalWidth = emu(W); break;
    case rtf_brdr_ThinThickLarge: Style = thinThick; Width = tw15; InternalWidth = emu(W); break;
    case rtf_brdr_ThinThickThinLarge: Style = rvbTriple; Width = tw15; InternalWidth = emu(W); break;
    default: Style = rvbSingle; Width = emu(W); break;
    }
}

void TRVRTFReaderProperties::GetParaBorder(TRVRTFParaProperties* P, TRVBorderStyle& Style, TRVStyleLength& Width,
    TRVStyleLength& InternalWidth, TRVColor& Color, std::unique_ptr<TRVRect>& Offsets) {
    // Reduces the file's four separate sides to the one line style, width and color that a
    // paragraph style can hold. Offsets doubles as the flag for a border: it stays null when the
    // paragraph has none, and both AssignParaProperties and FindClosestParaStyle test it for that.
    Style = rvbNone;
    Width = InternalWidth = 0;
    Color = 0;
    Offsets.reset();
    if (!P->HasBorder()) return;
    TRVRTFParaBorder* b = P->FindBorder();
    auto side = [&](TRVRTFSide s) { return b->FindSide(s); };
    auto has = [&](TRVRTFSide s) { return side(s) && side(s)->BorderType() != rtf_brdr_None; };
    Offsets = std::make_unique<TRVRect>();
    auto space = [&](TRVRTFSide s) { return side(s) ? FRVStyle->TwipsToUnits(side(s)->SpaceTw()) : 0; };
    Offsets->SetLeft(space(rtf_side_Left));
    Offsets->SetTop(space(rtf_side_Top));
    Offsets->SetRight(space(rtf_side_Right));
    Offsets->SetBottom(space(rtf_side_Bottom));
    // The first visible side in the order top, left, bottom, right stands for all of them. If none
    // is visible the right side is chosen, and its missing or empty border leaves the style as
    // rvbNone, while the offsets are still returned.
    TRVRTFSide rep = has(rtf_side_Top)      ? rtf_side_Top
                     : has(rtf_side_Left)   ? rtf_side_Left
                     : has(rtf_side_Bottom) ? rtf_side_Bottom
                                            : rtf_side_Right;
    if (TRVRTFBorderSide* s = side(rep)) {
        Color = s->Color();
        RVConvertBorderSide(s->BorderType(), s->WidthEMU(), rep == rtf_side_Right || rep == rtf_side_Bottom, Style,
            Width, InternalWidth);
    }
}

// ---------------------------------------------------------------- paragraph styles

void TRVRTFReaderProperties::AssignParaProperties(TCustomRVParaInfo* Style, TRVRTFParaProperties* P,
    TRVBorderStyle BorderStyle, TRVStyleLength BorderWidth, TRVStyleLength InternalWidth, TRVColor BorderColor,
    const TRVRect* Offsets) {
    // Converts a paragraph record to style properties in the units of FRVStyle, for samples and
    // for style templates alike. Offsets must come from GetParaBorder for the same record, because
    // a non-null value is taken to mean that P has a border object.
    Style->SetAlignment(ToAlignment(P->Alignment()));
    // Distributed text stretches its last line too; the other alignments leave the last line to
    // the default.
    Style->SetLastLineAlignment(P->Alignment() == rtf_al_Distribute ? rvllaJustify : rvllaDefault);
    const bool bordered = Offsets != nullptr;
    auto addSpace = [&](TRVRTFSide s) {
        TRVRTFParaBorder* b = bordered ? P->FindBorder() : nullptr;
        TRVRTFBorderSide* side = b ? b->FindSide(s) : nullptr;
        return side ? side->GetAdditionalSpaceTw() : 0;
    };
    TRVStyleLength left = FRVStyle->TwipsToUnits(P->LeftIndentTw());
    TRVStyleLength right = FRVStyle->TwipsToUnits(P->RightIndentTw());
    // The automatic space before and after: 14 pt where the file spaces paragraphs by the HTML
    // rules, 5 pt otherwise.
    const bool htmlSpacing = Reader->DocProps()->HTMLAutoSpacing();
    const Integer autoTw = htmlSpacing ? 280 : 100;
    TRVStyleLength before =
        FRVStyle->TwipsToUnits((P->SpaceBeforeAuto() ? autoTw : P->SpaceBeforeTw()) + addSpace(rtf_side_Top));
    TRVStyleLength after =
        FRVStyle->TwipsToUnits((P->SpaceAfterAuto() ? autoTw : P->SpaceAfterTw()) + addSpace(rtf_side_Bottom));
    // The border lies inside the indents and spacing, so each of them must be at least the offset
    // plus the thickness of the border, less one unit. With an offset of 4 and a double border of
    // width 1 and gap 1 the extent is 3 and the minimum 4 + 3 - 1 = 6: an indent of 0 grows to 6,
    // one of 20 stays.
    if (bordered) {
        const TRVStyleLength ext = BorderExtent(BorderStyle, BorderWidth, InternalWidth);
        left = std::max(left, Offsets->Left() + ext - 1);
        before = std::max(before, Offsets->Top() + ext - 1);
        right = std::max(right, Offsets->Right() + ext - 1);
        after = std::max(after, Offsets->Bottom() + ext - 1);
    }
    Style->SetLeftIndent(left);
    Style->SetRightIndent(right);
    // In a list the first indent comes from the marker and not from the record.
    // BuildStyleTemplates sets LastMarkerIndex to -1 around its call to avoid exactly this.
    Style->SetFirstIndent(LastMarkerIndex >= 0 ? LastMarkerFirstIndent : FRVStyle->TwipsToUnits(P->FirstIndentTw()));
    Style->SetSpaceBefore(before);
    Style->SetSpaceAfter(after);
    Style->SetOutlineLevel(P->OutlineLevel());
    if (CurrentRVData->GetBiDiMode() != rvbdUnspecified || P->BiDiMode() == rtf_bidi_RTL)
        Style->SetBiDiMode(ImportedStyleBiDiMode(CurrentRVData->GetBiDiMode(), P->BiDiMode()));
    // Line spacing: a multiple in 240ths of a line; else an exact (negative) or at-least height.
    if (P->LineSpacingMulti()) {
        Style->SetLineSpacingType(rvlsPercent);
        // A value of 360 gives 360 * 100 / 240 = 150 percent. The division drops fractions, so 259
        // gives 107. FindClosestParaStyle computes its value the same way.
        Style->SetLineSpacing(P->LineSpacing() * 100 / 240);
    } else if (P->LineSpacing() <= 0) {
        const TRVStyleLength v = FRVStyle->TwipsToUnits(std::abs(P->LineSpacing()));
        // An exact height of at most three standard pixels, which includes 0, would squash the
        // lines into each other, so it is read as normal spacing of 100 percent.
        if (v > FRVStyle->StandardPixelsToUnits(3)) {
            Style->SetLineSpacingType(rvlsLineHeightExact);
            Style->SetLineSpacing(v);
        } else {
            Style->SetLineSpacingType(rvlsPercent);
            Style->SetLineSpacing(100);
        }
    } else {
        Style->SetLineSpacingType(rvlsLineHeightAtLeast);
        Style->SetLineSpacing(FRVStyle->TwipsToUnits(P->LineSpacing()));
    }
    Style->Background()->SetColor(P->Color());
    TRVParaOptions opts;
    if (P->KeepLinesTogether()) opts.Include(rvpaoKeepLinesTogether);
    if (P->KeepWithNext()) opts.Include(rvpaoKeepWithNext);
    if (Reader->GetWidowOrphanControl(P)) opts.Include(rvpaoWidowOrphanControl);
    // Only a paragraph with space before can take the larger space rather than the sum.
    if (htmlSpacing && before > 0) opts.Include(rvpaoCollapseSpacing);
    if (P->ContextualSpacing()) {
        opts.Include(rvpaoContextualSpacing);
        // Contextual spacing compares styles: without style templates the paragraph carries
        // the name of the file's style (the default paragraphs keep the default name).
        if (!UseStyleTemplates())
            if (const String name = ImportedParaStyleName(Reader, P); !name.empty()) Style->SetStyleName(name);
    }
    Style->SetOptions(opts);
    // The tabs are built from nothing each time, so tabs already in Style do not mix with those of
    // the file.
    Style->Tabs()->Clear();
    if (TRVRTFTabList* tabs = P->FindTabs()) {
        for (Integer i = 0; i < tabs->Count(); ++i) {
            TRVRTFTab* t = tabs->Items(i);
            TRVTabInfo* tab = Style->Tabs()->Add();
            tab->SetPosition(FRVStyle->TwipsToUnits(t->PositionTW()));
            tab->SetLeader(ToLeader(t->Leader()));
            tab->SetAlign(ToTabAlign(t->Align()));
        }
    }
    if (bordered) {
        TRVBorder* b = Style->Border();
        b->SetStyle(BorderStyle);
        b->SetWidth(BorderWidth);
        b->SetInternalWidth(InternalWidth);
        b->SetColor(BorderColor);
        TRVRTFParaBorder* pb = P->FindBorder();
        auto has = [&](TRVRTFSide s) { return pb->FindSide(s) && pb->FindSide(s)->BorderType() != rtf_brdr_None; };
        // The line style is shared by all sides, so a side without a border in the file can be
        // expressed just by hiding it here.
        b->VisibleBorders()->SetValues(has(rtf_side_Left), has(rtf_side_Top), has(rtf_side_Right), has(rtf_side_Bottom));
        b->SetBorderOffsets(Offsets);
        // The background gets the same offsets as the border, so the fill meets the line.
        // FindExactParaStyle requires this agreement of styles with a background color.
        Style->Background()->SetBorderOffsets(Offsets);
    }
}

void TRVRTFReaderProperties::InitNewParaStyle(TParaInfo* Style, TRVBorderStyle BorderStyle, TRVStyleLength BorderWidth,
    TRVStyleLength InternalWidth, TRVColor BorderColor, const TRVRect* Offsets) {
    Style->SetStandard(false);
    // The properties come first, then the name, then the template step, which may compare the
    // finished properties with those of a template. For DOCX every named paragraph style is
    // carried over; for other formats AssignParaProperties sets the name with contextual spacing
    // only.
    AssignParaProperties(Style, Reader->CurParaProps(), BorderStyle, BorderWidth, InternalWidth, BorderColor, Offsets);
    if (FDocFormat == rvlfDocX && !UseStyleTemplates())
        if (const String name = ImportedParaStyleName(Reader, Reader->CurParaProps()); !name.empty()) Style->SetStyleName(name);
    ParaStyleTemplateStep(Style);
}

Integer TRVRTFReaderProperties::FindExactParaStyle(const TParaInfo* S) {
    TParaInfos* styles = FRVStyle->ParaStyles();
    // When a tab is replaced by spaces, the tab stops have no effect, so styles that differ in
    // them alone are treated as equal.
    const bool ignoreTabs = FRVStyle->SpacesInTab() > 0;
    auto matches = [&](Integer i) {
        TParaInfo* t = styles->Items(i);
        if (t->Alignment() != S->Alignment() || t->LastLineAlignment() != S->LastLineAlignment() ||
            t->LeftIndent() != S->LeftIndent() || t->RightIndent() != S->RightIndent() ||
            t->FirstIndent() != S->FirstIndent() || t->SpaceBefore() != S->SpaceBefore() ||
            t->SpaceAfter() != S->SpaceAfter() || t->OutlineLevel() != S->OutlineLevel() ||
            t->Background()->Color() != S->Background()->Color() || t->Background()->Opacity() != 100000 ||
            t->BiDiMode() != S->BiDiMode() || IsParaOptionSet(t) || t->Options() != S->Options() ||
            t->LineSpacingType() != S->LineSpacingType() || t->LineSpacing() != S->LineSpacing())
            return false;
        // A style named after the file's style is kept apart; a default-named one takes any name
        // (a document's own styles, met when inserting, keep serving plain paragraphs).
        if (S->StyleName() != S->GetDefaultStyleName() && t->StyleName() != S->StyleName()) return false;
        if (!ignoreTabs && !t->Tabs()->IsEqual(*S->Tabs())) return false;
        const TRVBorder* tb = t->Border();
        const TRVBorder* sb = S->Border();
        // Without a border in the sample the style must have none either, and its unused width,
        // color and offsets are not compared. For a single line the internal width is ignored
        // further down, as it has no gap.
        if (sb->Style() == rvbNone) return tb->Style() == rvbNone;
        if (tb->Style() != sb->Style() || tb->Width() != sb->Width() || tb->Color() != sb->Color() ||
            (sb->Style() != rvbSingle && tb->InternalWidth() != sb->InternalWidth()) ||
            !tb->VisibleBorders()->IsEqual(*sb->VisibleBorders()) || !tb->BorderOffsets()->IsEqual(*sb->BorderOffsets()))
            return false;
        if (t->Background()->Color() != 0 && !t->Background()->BorderOffsets()->IsEqual(*tb->BorderOffsets()))
            return false;
        return true;
    };
    // As with text styles, the style used last is tried first, which spares a key computation for
    // runs of like paragraphs and may return it ahead of a lower matching index.
    if (FLastParaStyle >= 0 && FLastParaStyle < styles->Count() && matches(FLastParaStyle)) return FLastParaStyle;
    Integer r = FindIndexedStyle(FParaSearchIndex, styles, ParaStyleKey(S),
        [&](Integer i) { return ParaStyleKey(styles->Items(i)); }, matches);
    if (r >= 0) FLastParaStyle = r;
    return r;
}

Integer TRVRTFReaderProperties::FindClosestParaStyle() {
    // The paragraph counterpart of FindClosestTextStyle: a score for each permitted style, the
    // lower index on a tie, and index 0 if nothing scores above zero. Measurements are compared in
    // twips, so style values are converted back from the units of FRVStyle.
    TRVRTFParaProperties* P = Reader->CurParaProps();
    const bool multi = P->LineSpacingMulti();
    // Either a percentage or a height in twips whose sign tells exact (negative) from at least
    // (positive); multi says which of the two it is.
    const Integer lsp = multi ? P->LineSpacing() * 100 / 240 : P->LineSpacing();
    auto addSpace = [&](TRVRTFSide s) {
        TRVRTFParaBorder* b = P->FindBorder();
        TRVRTFBorderSide* side = b ? b->FindSide(s) : nullptr;
        return side ? side->GetAdditionalSpaceTw() : 0;
    };
    const Integer before = P->SpaceBeforeTw() + addSpace(rtf_side_Top);
    const Integer after = P->SpaceAfterTw() + addSpace(rtf_side_Bottom);
    const TRVAlignment align = ToAlignment(P->Alignment());
    const bool bidiSpecified = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
    const bool widow = Reader->GetWidowOrphanControl(P);
    TRVBorderStyle bs; TRVStyleLength bw, biw; TRVColor bc; std::unique_ptr<TRVRect> offs;
    GetParaBorder(P, bs, bw, biw, bc, offs);
    TParaInfos* styles = FRVStyle->ParaStyles();
    Integer best = 0, bestScore = 0;
    for (Integer i = 0; i < styles->Count(); ++i) {
        if (!AllowUseStyle(i, false)) continue;
        TParaInfo* t = styles->Items(i);
        Int64 w = 0;
        // Equal alignment earns 50000, and about a third more when the last line also agrees with
        // what AssignParaProperties would set for it.
        if (t->Alignment() == align) {
            w += 50000;
            if ((align == rvaJustify && t->LastLineAlignment() == rvllaDefault) ||
                (align == rvaDistribute && t->LastLineAlignment() == rvllaJustify))
                w += 16666;
        }
        if ((bidiSpecified || P->BiDiMode() == rtf_bidi_RTL) &&
            t->BiDiMode() == ImportedStyleBiDiMode(CurrentRVData->GetBiDiMode(), P->BiDiMode()))
            w += 10000;
        if (IsParaOptionSet(t)) w -= 100000;
        w += RVIntSimilarityValue(P->LeftIndentTw(), FRVStyle->GetAsTwips(t->LeftIndent()), 66);
        w += RVIntSimilarityValue(P->RightIndentTw(), FRVStyle->GetAsTwips(t->RightIndent()), 66);
        w += RVIntSimilarityValue(P->FirstIndentTw(), FRVStyle->GetAsTwips(t->FirstIndent()), 66);
        w += RVIntSimilarityValue(before, FRVStyle->GetAsTwips(t->SpaceBefore()), 66);
        w += RVIntSimilarityValue(after, FRVStyle->GetAsTwips(t->SpaceAfter()), 66);
        if (t->OutlineLevel() == P->OutlineLevel()) w += 50000;
        w += RVColorSimilarityValue(t->Background()->Color(), P->Color(), 10000, 50000);
        if (t->Options().Contains(rvpaoKeepLinesTogether) == P->KeepLinesTogether()) w += 500;
        if (t->Options().Contains(rvpaoKeepWithNext) == P->KeepWithNext()) w += 500;
        if (t->Options().Contains(rvpaoWidowOrphanControl) == widow) w += 500;
        // A multiple against a fixed height costs 20000, and an exact height against an at-least
        // one 15000. Within the same kind the values are compared: a multiple of 360 becomes 150
        // and is measured against the style's percentage. A height of 0 is compared with both
        // fixed kinds.
        switch (t->LineSpacingType()) {
        case rvlsPercent: w += multi ? RVIntSimilarityValue(lsp, t->LineSpacing(), 5000) : -20000; break;
        case rvlsLineHeightAtLeast:
            w += multi ? -20000 : lsp < 0 ? -15000 : RVIntSimilarityValue(lsp, FRVStyle->GetAsTwips(t->LineSpacing()), 333);
            break;
        case rvlsLineHeightExact:
            w += multi ? -20000 : lsp > 0 ? -15000 : RVIntSimilarityValue(-lsp, FRVStyle->GetAsTwips(t->LineSpacing()), 333);
            break;
        default: w -= 20000; break;
        }
        const TRVBorder* tb = t->Border();
        if (offs) {
            const TRVRect* o1 = tb->BorderOffsets();
            const TRVRect* o2 = t->Background()->BorderOffsets();
            // AssignParaProperties gives border and background the same offsets, so both
            // rectangles are scored against the paragraph's; a style where just one of them fits
            // earns half.
            for (const TRVRect* o : {o1, o2}) {
                w += RVIntSimilarityValue(FRVStyle->GetAsTwips(offs->Left()), FRVStyle->GetAsTwips(o->Left()), 66);
                w += RVIntSimilarityValue(FRVStyle->GetAsTwips(offs->Top()), FRVStyle->GetAsTwips(o->Top()), 66);
                w += RVIntSimilarityValue(FRVStyle->GetAsTwips(offs->Right()), FRVStyle->GetAsTwips(o->Right()), 66);
                w += RVIntSimilarityValue(FRVStyle->GetAsTwips(offs->Bottom()), FRVStyle->GetAsTwips(o->Bottom()), 66);
            }
            TRVRTFParaBorder* pb = P->FindBorder();
            const TRVRTFSide sides[4] = {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom};
            const bool vis[4] = {tb->VisibleBorders()->Left(), tb->VisibleBorders()->Top(),
                                 tb->VisibleBorders()->Right(), tb->VisibleBorders()->Bottom()};
            for (int k = 0; k < 4; ++k) {
                TRVRTFBorderSide* s = pb->FindSide(sides[k]);
                const bool styleShows = tb->Style() != rvbNone && vis[k];
                if (s && s->BorderType() != rtf_brdr_None) {
                    if (!styleShows) continue;
                    TRVBorderStyle st; TRVStyleLength sw, siw;
                    // Each side is converted by itself here, not through the representative side.
                    // The order of the sides array matters: indexes 2 and 3 are right and bottom,
                    // where thick and thin change places.
                    RVConvertBorderSide(s->BorderType(), s->WidthEMU(), k >= 2, st, sw, siw);
                    w += 5000 + RVIntSimilarityValue(sw, tb->Width(), 66) +
                         RVIntSimilarityValue(siw, tb->InternalWidth(), 1000) +
                         RVColorSimilarityValue(tb->Color(), s->Color(), 3333, 3000);
                    if (st == tb->Style()) w += 1000;
                } else if (!styleShows) {
                    // Agreeing that a side has no border earns points. A side present in just one
                    // of the two, the style or the paragraph, earns nothing and costs nothing.
                    w += 20000;
                }
            }
            if (FRVStyle->SpacesInTab() <= 0) {
                TRVRTFTabList* tabs = P->FindTabs();
                const Integer n = tabs ? tabs->Count() : 0, m = t->Tabs()->Count();
                // The tab list can be null, but then n is 0, the common count is 0 and the loop
                // does not touch it. Each tab without a partner costs 400: three in the file
                // against one in the style take off 800.
                const Integer common = std::min(n, m);
                for (Integer j = 0; j < common; ++j) {
                    TRVRTFTab* rt = tabs->Items(j);
                    TRVTabInfo* st = t->Tabs()->Items(j);
                    w += RVIntSimilarityValue(rt->PositionTW(), FRVStyle->GetAsTwips(st->Position()), 13);
                    if (ToTabAlign(rt->Align()) == st->Align()) w += 100;
                    if (ToLeader(rt->Leader()) == st->Leader()) w += 50;
                }
                w -= 400 * (n - common) + 400 * (m - common);
            }
        } else if (tb->Style() == rvbNone) {
            w += 20000;
        }
        if (w > bestScore) {
            bestScore = static_cast<Integer>(std::min<Int64>(w, INT32_MAX));
            best = i;
        }
    }
    return best;
}

Integer TRVRTFReaderProperties::GetNewParaNo() {
    switch (FParaStyleMode) {
    case rvrsUseSpecified: return FParaStyleNo;
    case rvrsUseClosest: return FindClosestParaStyle();
    default: break;
    }
    // Finds or adds the style of the current paragraph. Building the sample has a side effect that
    // the runs rely on: its template step records the paragraph's templates for the text styles
    // that follow. Hence the sample is made even if an equal style exists.
    TRVBorderStyle bs; TRVStyleLength bw, biw; TRVColor bc; std::unique_ptr<TRVRect> offs;
    GetParaBorder(Reader->CurParaProps(), bs, bw, biw, bc, offs);
    TParaInfos* styles = FRVStyle->ParaStyles();
    TParaInfo sample;
    InitNewParaStyle(&sample, bs, bw, biw, bc, offs.get());
    if (UseStyleTemplates())
        return FindTemplatedStyle(styles, &sample, CurrentRVData,
                                  [&](TParaInfo* s) { return FRVStyle->FindParaStyle(s); });
    Integer r = FindExactParaStyle(&sample);
    if (r >= 0) return r;
    bool unchanged = false;
    r = AddStyleCopy(styles, sample, CurrentRVData, FParaSearchIndex, ParaStyleKey, unchanged);
    return FLastParaStyle = r;
}

Integer TRVRTFReaderProperties::GetTableParaNo(TRVRTFAlignment Alignment, Integer IndentTw, bool RightToLeft) {
    // Just the plain case, left aligned without indent or right-to-left direction, is remembered
    // in FEmptyPara, as it is the one that asks for the same style each time. HandleStyleSheet
    // resets it when it empties the style collections.
    const bool plain = Alignment == rtf_al_Left && IndentTw == 0 && !RightToLeft;
    if (plain && FEmptyPara >= 0) return FEmptyPara;
    Integer r;
    switch (FParaStyleMode) {
    case rvrsUseSpecified: r = FParaStyleNo; break;
    case rvrsUseClosest: r = 0; break;
    default: {
        TParaInfo sample;
        // The indent belongs to the side where the table starts: 720 twips go to the left indent,
        // or to the right one when the table runs right to left, with the other side at 0.
        sample.SetLeftIndent(RightToLeft ? 0 : FRVStyle->TwipsToUnits(IndentTw));
        sample.SetRightIndent(RightToLeft ? FRVStyle->TwipsToUnits(IndentTw) : 0);
        if (RightToLeft) sample.SetBiDiMode(rvbdRightToLeft);
        sample.SetFirstIndent(0);
        sample.SetAlignment(ToAlignment(Alignment));
        if (UseStyleTemplates())
            if (TRVStyleTemplate* normal = FRVStyle->StyleTemplates()->NormalStyleTemplate())
                sample.SetStyleTemplateId(normal->Id());
        TParaInfos* styles = FRVStyle->ParaStyles();
        r = styles->FindSuchStyle(0, &sample, RVAllParaInfoProperties());
        if (r < 0) {
            TParaInfo* added = styles->Add();
            added->Assign(&sample);
            added->SetStandard(false);
            CurrentRVData->AfterAddStyle(added);
            r = styles->Count() - 1;
        }
        break;
    }
    }
    if (plain) FEmptyPara = r;
    return r;
}

// ---------------------------------------------------------------- style templates

void TRVRTFReaderProperties::BuildStyleTemplates(TRVStyleTemplateCollection* Collection, TRVIntegerList* Map) {
    // Turns the style sheet into templates in three passes. Map gets one entry per style sheet
    // index, holding the template's index in Collection or -1 for none. For example, if entry 0 is
    // skipped and entry 1 is a paragraph style, Map holds -1 and 0. Later lookups go through this
    // list, so its length must equal that of the sheet.
    TCustomRVRTFStyleSheet* sheet = Reader->StyleSheet();
    Collection->Clear();
    Map->Clear();
    const Integer n = sheet ? sheet->Count() : 0;
    for (Integer i = 0; i < n; ++i) Map->Add(-1);
    // 1. Paragraph styles and unlinked character styles other than "Default Paragraph Font".
    for (Integer i = 0; i < n; ++i) {
        TCustomRVRTFStyleSheetEntry* e = sheet->Items(i);
        const bool para = e->StyleType() == rtf_sst_Par;
        const bool chr = e->StyleType() == rtf_sst_Char;
        // A character style linked to a paragraph style gets no template of its own: the
        // paragraph's template is made of kind rvstkParaText and serves both. The second pass
        // points the character entry to it.
        if (!para && !(chr && e->LinkIndex() < 0 && e->Name() != u"Default Paragraph Font")) continue;
        TRVStyleTemplate* t = Collection->Add();
        Map->Put(i, t->Index());
        t->SetName(e->Name());
        t->SetQuickAccess(e->QuickAccess());
        t->SetKind(chr ? rvstkText : e->LinkIndex() >= 0 ? rvstkParaText : rvstkPara);
        String symbolFont;
        AssignCharProperties(t->TextStyle(), e->CharProps(), symbolFont);
        TRVBorderStyle bs; TRVStyleLength bw, biw; TRVColor bc; std::unique_ptr<TRVRect> offs;
        GetParaBorder(e->ParaProps(), bs, bw, biw, bc, offs);
        // Style sheet paragraphs have no list marker. Without clearing the index a template would
        // take its first indent from the marker read last, so it is set to -1 and put back after
        // the call.
        const Integer savedMarker = LastMarkerIndex;
        LastMarkerIndex = -1;
        AssignParaProperties(t->ParaStyle(), e->ParaProps(), bs, bw, biw, bc, offs.get());
        LastMarkerIndex = savedMarker;
    }
    // 2. Parents, next styles and the templates of linked character styles. A based-on chain
    // that loops is cut where it closes.
    for (Integer i = 0; i < n; ++i) {
        TCustomRVRTFStyleSheetEntry* e = sheet->Items(i);
        const bool linkedChar = e->StyleType() == rtf_sst_Char && e->LinkIndex() >= 0;
        if (linkedChar) {
            Integer link = e->LinkIndex();
            // Needs the first pass to be complete, as the linked paragraph style may stand later
            // in the sheet than the character style.
            if (link < n && sheet->Items(link)->StyleType() == rtf_sst_Par) Map->Put(i, Map->Get(link));
            continue;
        }
        const Integer ti = Map->Get(i);
        if (ti < 0) continue;
        TRVStyleTemplate* t = Collection->Items(ti);
        const Integer based = e->BasedOnIndex();
        // Ignores a style based on itself, on an index outside the sheet or on an entry that got
        // no template.
        if (based >= 0 && based < n && based != i && Map->Get(based) >= 0) {
            TRVStyleTemplate* parent = Collection->Items(Map->Get(based));
            if (!t->IsAncestorFor(parent)) {
                // A text template based on one that also holds paragraph properties becomes a
                // paragraph and text template before the parent is set. The third pass then
                // computes paragraph properties for it too.
                if (t->Kind() == rvstkText && parent->Kind() != rvstkText) t->SetKind(rvstkParaText);
                try {
                    t->SetParentId(parent->Id());
                } catch (const ERodoVudaError&) {
                    // a kind the parent cannot take: no parent
                }
            }
        }
        const Integer next = e->NextIndex();
        if (next >= 0 && next < n && next != i && Map->Get(next) >= 0)
            t->SetNextId(Collection->Items(Map->Get(next))->Id());
    }
    // 3. The properties each template defines.
    for (Integer k = 0; k < Collection->Count(); ++k) {
        TRVStyleTemplate* t = Collection->Items(k);
        // With a parent, just the differences count as defined and the rest is inherited. A child
        // of size 24 in bold whose parent has size 24 and is not bold defines the bold style but
        // not the size.
        if (TRVStyleTemplate* parent = t->Parent()) {
            t->SetValidParaProperties(t->Kind() == rvstkText
                                          ? TRVParaInfoProperties()
                                          : t->ParaStyle()->CalculateModifiedProperties(parent->ParaStyle(),
                                                RVAllParaInfoProperties()));
            t->SetValidTextProperties(
                t->TextStyle()->CalculateModifiedProperties(parent->TextStyle(), RVAllFontInfoProperties()));
        } else {
            t->SetValidParaProperties(t->Kind() == rvstkText
                                          ? TRVParaInfoProperties()
                                          : t->ParaStyle()->CalculateModifiedProperties2(RVAllParaInfoProperties()));
            TRVFontInfoProperties text = t->TextStyle()->CalculateModifiedProperties2(RVAllFontInfoProperties());
            // For a character style without a parent, size 24 and the font Times New Roman are
            // taken as not defined by the style, so applying it does not force them on text of
            // another size or font.
            if (t->Kind() == rvstkText) {
                if (t->TextStyle()->SizeDouble() == 24) text.Exclude(rvfiSize);
                if (rtl::LowerCase(t->TextStyle()->FontName()) == u"times new roman") text.Exclude(rvfiFontName);
            }
            t->SetValidTextProperties(text);
        }
    }
}

void TRVRTFReaderProperties::HandleStyleSheet() {
    // Runs once for each style sheet of the file and does nothing more without a template map.
    // Before any content the file's templates replace those of the document and the styles start
    // afresh; with content present they are merged and existing styles stay.
    FParaStyleTemplate = FRTFParaStyleTemplate = nullptr;
    if (!FStyleTemplateMap) return;
    TRVStyleTemplateCollection* docTemplates = FRVStyle->StyleTemplates();
    if (FStyleSheetRead) throw ERVImportError("RTF must have a single style sheet");
    // The document's styles are replaced only before the first item: a style sheet that a
    // damaged file places after text is merged instead, so the items read keep their styles
    // (also those waiting in the cells of a table that is still open).
    if (InsertFlag || !FirstTime || RVData->ItemCount() > 0 || !SubDataList.empty() || LastRowForNewTable) {
        FStyleSheetRead = true;
        FRTFStyleTemplates = new TRVStyleTemplateCollection(FRVStyle);
        FStyleTemplateToTemplateMap = std::make_unique<TRVIntegerList>();
        BuildStyleTemplates(FRTFStyleTemplates, FStyleTemplateMap.get());
        // The merge fills a second map, from the file's template index to the document's.
        // EntryTemplates follows both maps, and FRTFStyleTemplates is kept because target
        // formatting needs the file's original templates.
        docTemplates->MergeWith(FRTFStyleTemplates, FStyleTemplateToTemplateMap.get());
        return;
    }
    FStyleSheetRead = true;
    BuildStyleTemplates(docTemplates, FStyleTemplateMap.get());
    auto resetStyles = [](TRVStyle* style) {
        // One default text style and one default paragraph style are added straight after
        // clearing, since other code here uses index 0 without searching, for instance for table
        // text.
        style->TextStyles()->Clear();
        style->ParaStyles()->Clear();
        style->TextStyles()->Add();
        style->ParaStyles()->Add();
    };
    resetStyles(FRVStyle);
    if (TRVStyleTemplate* normal = docTemplates->NormalStyleTemplate()) {
        // Style 0 of both kinds takes on the Normal template, and the text style is bound to it as
        // its paragraph template, so text without formatting follows the file's Normal style.
        TRVStyleTemplate::ApplyToParaStyle(normal, FRVStyle->ParaStyles()->Items(0));
        TRVStyleTemplate::ApplyToTextStyle(nullptr, FRVStyle->TextStyles()->Items(0), normal);
        FRVStyle->TextStyles()->Items(0)->SetParaStyleTemplateId(normal->Id());
    }
    RVData->AfterAddStyle(FRVStyle->TextStyles()->Items(0));
    RVData->AfterAddStyle(FRVStyle->ParaStyles()->Items(0));
    // The remembered indexes refer to the collections just emptied. Keeping FEmptyPara would give
    // table paragraphs a style that may no longer exist.
    FLastTextStyle = FLastParaStyle = -1;
    FEmptyPara = -1;
    for (Integer k = rtf_hf_Header; k <= rtf_hf_FooterF; ++k) {
        TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(k));
        TRVStyle* hs = hf ? hf->GetRVStyle() : nullptr;
        // A header or footer that shares the main style object must be skipped: clearing it would
        // destroy the very styles that are copied from below.
        if (!hs || hs == FRVStyle) continue;
        hs->TextStyles()->Clear();
        hs->ParaStyles()->Clear();
        hs->TextStyles()->Add()->Assign(FRVStyle->TextStyles()->Items(0));
        hs->ParaStyles()->Add()->Assign(FRVStyle->ParaStyles()->Items(0));
        hf->AfterAddStyle(hs->TextStyles()->Items(0));
        hf->AfterAddStyle(hs->ParaStyles()->Items(0));
    }
}

TRVRTFReaderProperties::TEntryTemplates TRVRTFReaderProperties::EntryTemplates(Integer Entry,
    TRVStyleTemplateCollection* DocTemplates) const {
    // Follows a style sheet entry to its templates. After a merge, entry 4 might lead to file
    // template 2 and that to document template 7: File is then the file's 2 and Doc the document's
    // 7. Without a merge the first map points into the document directly and File stays unset.
    // Index can be valid while Doc is null, so callers that read Doc's id test it.
    // FStyleTemplateMap must exist.
    TEntryTemplates r;
    r.Index = Entry >= 0 && Entry < FStyleTemplateMap->Count() ? FStyleTemplateMap->Get(Entry) : -1;
    if (r.Index < 0) return r;
    if (FRTFStyleTemplates) {
        r.File = FRTFStyleTemplates->Items(r.Index);
        const Integer di = r.Index < FStyleTemplateToTemplateMap->Count() ? FStyleTemplateToTemplateMap->Get(r.Index) : -1;
        r.Doc = di >= 0 && di < DocTemplates->Count() ? DocTemplates->Items(di) : nullptr;
    } else if (r.Index < DocTemplates->Count()) {
        r.Doc = DocTemplates->Items(r.Index);
    }
    return r;
}

void TRVRTFReaderProperties::ParaStyleTemplateStep(TParaInfo* Style) {
    // Both fields are set anew for each paragraph and remain for its runs, where
    // TextStyleTemplateStep reads them. Clearing them first keeps a paragraph without a template
    // from passing on those of the one before.
    FRTFParaStyleTemplate = FParaStyleTemplate = nullptr;
    TRVDataRootProperties* props = RVData->GetRootProperties();
    TRVStyleTemplateCollection* docTemplates = FRVStyle->StyleTemplates();
    const bool targetFormatting = props && props->StyleTemplateInsertMode == rvstimUseTargetFormatting;
    if (FStyleTemplateMap) {
        const TEntryTemplates mapped = EntryTemplates(Reader->CurParaProps()->StyleSheetIndex(), docTemplates);
        if (mapped.Index >= 0) {
            if (FRTFStyleTemplates) {
                FRTFParaStyleTemplate = mapped.File;
                FParaStyleTemplate = mapped.Doc;
                if (targetFormatting) {
                    // With target formatting the file's template is used to work out what the
                    // paragraph itself modifies, then the document's template is applied. The
                    // order matters, because applying the template first would change the values
                    // being compared.
                    TRVStyleTemplate::UpdateModifiedParaStyleProperties(mapped.File, Style);
                    TRVStyleTemplate::ApplyToParaStyle(mapped.Doc, Style);
                } else if (mapped.Doc) {
                    Style->SetStyleTemplateId(mapped.Doc->Id());
                }
            } else if (mapped.Doc) {
                FParaStyleTemplate = mapped.Doc;
                Style->SetStyleTemplateId(mapped.Doc->Id());
            }
        }
        // Reached with no template id when the entry had no template, or none that could be
        // assigned. The paragraph then falls back to Normal, in the document and, after a merge,
        // in the file's templates as well.
        if (Style->StyleTemplateId() <= 0) {
            FRTFParaStyleTemplate = FRTFStyleTemplates ? FRTFStyleTemplates->NormalStyleTemplate() : nullptr;
            FParaStyleTemplate = docTemplates->NormalStyleTemplate();
            if (InsertFlag && targetFormatting) {
                TRVStyleTemplate::UpdateModifiedParaStyleProperties(FRTFParaStyleTemplate, Style);
                TRVStyleTemplate::ApplyToParaStyle(FParaStyleTemplate, Style);
            } else if (FParaStyleTemplate) {
                Style->SetStyleTemplateId(FParaStyleTemplate->Id());
            }
        }
        return;
    }
    // Without a map the file's style sheet is not used, but a document that works with templates
    // still gets its paragraphs bound to its own Normal template.
    if (props && props->UseStyleTemplates) {
        if (TRVStyleTemplate* normal = docTemplates->NormalStyleTemplate()) {
            FParaStyleTemplate = normal;
            FRTFParaStyleTemplate = FRTFStyleTemplates ? FRTFStyleTemplates->NormalStyleTemplate() : nullptr;
            Style->SetStyleTemplateId(normal->Id());
        }
    }
}

void TRVRTFReaderProperties::TextStyleTemplateStep(TFontInfo* Style, Integer ParaNo) {
    // Binds a text style to the template of its character style and to the template of its
    // paragraph. It relies on the fields left by ParaStyleTemplateStep for the current paragraph.
    TRVDataRootProperties* props = RVData->GetRootProperties();
    TRVStyleTemplateCollection* docTemplates = FRVStyle->StyleTemplates();
    const bool targetFormatting = props && props->StyleTemplateInsertMode == rvstimUseTargetFormatting;
    if (FStyleTemplateMap) {
        const TEntryTemplates mapped = EntryTemplates(Reader->CurCharProps()->StyleSheetIndex(), docTemplates);
        if (mapped.Index >= 0) {
            if (FRTFStyleTemplates && targetFormatting) {
                TRVStyleTemplate::UpdateModifiedTextStyleProperties(mapped.File, Style, FRTFParaStyleTemplate);
                TRVStyleTemplate::ApplyToTextStyle(mapped.Doc, Style, FParaStyleTemplate);
            } else if (mapped.Doc) {
                Style->SetStyleTemplateId(mapped.Doc->Id());
            }
        } else if (InsertFlag && targetFormatting) {
            // A run without a character style still has to be freed of the formatting it owes to
            // the file's paragraph template before it takes on the document's.
            TRVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, Style, FRTFParaStyleTemplate);
            TRVStyleTemplate::ApplyToTextStyle(nullptr, Style, FParaStyleTemplate);
        }
    } else {
        // Returns before the paragraph link below is set, so without templates a text style
        // carries no trace of its paragraph and can be shared between paragraphs. The text style
        // cache depends on this.
        if (!props || !props->UseStyleTemplates) return;
        // The file's own styles are not mapped here, so links take the document's template of this
        // name if there is one.
        if (Style->Jump())
            if (TRVStyleTemplate* h = docTemplates->FindItemByName(u"Hyperlink")) Style->SetStyleTemplateId(h->Id());
    }
    // The template id is read from the finished paragraph style, not from FParaStyleTemplate, so
    // it is right in the modes where that field was not set for this paragraph. An index outside
    // the collection leaves the link untouched.
    if (ParaNo >= 0 && ParaNo < FRVStyle->ParaStyles()->Count())
        Style->SetParaStyleTemplateId(FRVStyle->ParaStyles()->Items(ParaNo)->StyleTemplateId());
}
