// The style sheet as files: all settings, styles and templates as one INI section, and the CSS
// of every text, paragraph and list style for the HTML writer.
#include <algorithm>

#include "style/fmxRVHtmlSave.h"
#include "foundation/fmxRVFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

// The colour settings saved to INI, in the order written, with their keys. "SelOpacity" follows
// "ISelTextColor".
struct TColorKey {
    // Property read through GetColorProperty when saving and set through SetColorProperty when
    // loading.
    TRVStyleColorProperty Prop;
    const char16_t* Key;
};
// SaveToINI and LoadFromINI both loop over this table and ColorKeysAfterOpacity, so a row added to
// either is written and read back without further code. Renaming a key means that colour is no
// longer found in files saved earlier.
constexpr TColorKey ColorKeysBeforeOpacity[] = {
    {rvscpBackgroundColor, u"Color"},         {rvscpHoverColor, u"HoverColor"},
    {rvscpCurrentItemColor, u"CurItemColor"}, {rvscpSelColor, u"SelColor"},
    {rvscpSelTextColor, u"SelTextColor"},     {rvscpInactiveSelColor, u"ISelColor"},
    {rvscpInactiveSelTextColor, u"ISelTextColor"},
};
constexpr TColorKey ColorKeysAfterOpacity[] = {
    {rvscpCheckpointColor, u"CheckpointColor"},     {rvscpCheckpointEvColor, u"CheckpointEvColor"},
    {rvscpPageBreakColor, u"PageBreakColor"},       {rvscpSoftPageBreakColor, u"SoftPageBreakColor"},
    {rvscpLiveSpellingColor, u"LiveSpellingColor"}, {rvscpFloatingLineColor, u"FloatLineColor"},
    {rvscpSpecialCharactersColor, u"SpecCharColor"},
};

// The INI default of a colour: the sheet's default, except for the background colour.
TRVColor IniColorDefault(TRVStyleColorProperty Prop) {
    // Saving and loading both pass this value as the default. If the two sides used different
    // values, a key absent from the file could load as another colour than the one saved.
    return Prop == rvscpBackgroundColor ? TRVColor(0xFFFFFFFF) : TRVStylePropertyStorage::GetDefaultColorValue(Prop);
}

// An enumeration read from a file: its ordinal when inside 0..Max, else the default.
template <class E>
E ReadEnum(TCustomIniFile* ini, const String& Section, const String& Key, E Default, E Max) {
    // The number is checked as an Integer before the cast, so no out-of-range enumeration value is
    // ever formed: -1 and Max + 1 give Default, while Max itself is accepted. The test sees only
    // the two ends, so E needs ordinals without gaps from 0 to Max.
    Integer v = RVReadIntegerFromINI(ini, Section, Key, Default);
    return v >= 0 && v <= static_cast<Integer>(Max) ? static_cast<E>(v) : Default;
}

// The bottom border that shows the underline of a link under the mouse in its hover colour:
// the pattern and width of the style's underline kind.
TRVAnsiString HoverUnderlineBorder(const TCustomRVFontInfo* F) {
    // The width comes from the font size and is rounded to whole pixels before doubling. A width
    // that rounds to 1 gives "1px" for the plain kinds and "2px" for the thick ones.
    const Int64 w = RVRoundToInteger(RVGetUnderlineWidth(F->FontSize()));
    const std::string w1 = std::to_string(w) + "px", w2 = std::to_string(w * 2) + "px";
    TRVAnsiString v;
    switch (F->UnderlineType()) {
        case rvutThick: v = "solid " + w2; break;
        // No width is given here, so CSS falls back on its medium border width, which leaves room
        // for two lines.
        case rvutDouble: v = "double"; break;
        case rvutDotted: v = "dotted " + w1; break;
        case rvutThickDotted: v = "dotted " + w2; break;
        // CSS borders have no dash-dot or long-dash pattern, so all these kinds become plain
        // dashes, and only the width tells the thick ones apart.
        case rvutDashed: case rvutLongDashed: case rvutDashDotted: case rvutDashDotDotted: v = "dashed " + w1; break;
        case rvutThickDashed: case rvutThickLongDashed: case rvutThickDashDotted: case rvutThickDashDotDotted:
            v = "dashed " + w2; break;
        default: v = "solid " + w1; break;
    }
    // The result has no closing semicolon; the caller adds it. The caller also makes sure that the
    // hover underline colour is not rvclNone.
    return "border-bottom: " + v + " " + RVGetCSSColor(F->HoverUnderlineColor());
}

// Cursor numbers may be negative, so the check covers the whole signed 16-bit range and not just 0
// upwards. It comes before the cast: 40000 gives Default instead of being narrowed to some other
// cursor.
TCursor ReadCursor(TCustomIniFile* ini, const String& Section, const String& Key, TCursor Default) {
    Integer v = RVReadIntegerFromINI(ini, Section, Key, Default);
    return v >= -32768 && v <= 32767 ? static_cast<TCursor>(v) : Default;
}

}  // namespace

// ---------------------------------------------------------------- INI

void TRVStyle::SaveToINI(TCustomIniFile* ini, const String& Section) {
    // Clears what an earlier save left, such as entries of styles since deleted, which loading
    // could otherwise pick up. Other sections of the file are not touched.
    ini->EraseSection(Section);
    // The last argument of these writes is the setting's default and has to match the one
    // LoadFromINI passes for the same key.
    RVWriteIntegerToINI(ini, Section, u"Units", Units(), rvstuPixels);
    for (const TColorKey& c : ColorKeysBeforeOpacity)
        RVWriteColorToINI(ini, Section, c.Key, GetColorProperty(c.Prop), IniColorDefault(c.Prop));
    RVWriteIntegerToINI(ini, Section, u"SelOpacity", SelOpacity(), 100000);
    for (const TColorKey& c : ColorKeysAfterOpacity)
        RVWriteColorToINI(ini, Section, c.Key, GetColorProperty(c.Prop), IniColorDefault(c.Prop));
    RVWriteIntegerToINI(ini, Section, u"JumpCursor", JumpCursor(), crHandPoint);
    RVWriteIntegerToINI(ini, Section, u"LineSelectCursor", LineSelectCursor(), crArrow);
    RVWriteBooleanToINI(ini, Section, u"UseSound", UseSound(), true);
    RVWriteIntegerToINI(ini, Section, u"SelectionMode", SelectionMode(), rvsmWord);
    RVWriteIntegerToINI(ini, Section, u"SelectionStyle", SelectionStyle(), rvssItems);
    RVWriteIntegerToINI(ini, Section, u"SpacesInTab", SpacesInTab(), 0);
    RVWriteIntegerToINI(ini, Section, u"DefTabWidth", DefTabWidth(), 48);
    RVWriteIntegerToINI(ini, Section, u"DefCodePage", static_cast<Integer>(DefCodePage()), 0);
    RVWriteColorToINI(ini, Section, u"FieldHighlightColor", GetColorProperty(rvscpFieldHighlightColor),
        IniColorDefault(rvscpFieldHighlightColor));
    RVWriteColorToINI(ini, Section, u"DisabledFontColor", GetColorProperty(rvscpDisabledFontColor),
        IniColorDefault(rvscpDisabledFontColor));
    RVWriteIntegerToINI(ini, Section, u"FieldHighlightType", FieldHighlightType(), rvfhCurrent);
    RVWriteIntegerToINI(ini, Section, u"FootnoteNumbering", GetNumberingTypeProperty(rvsntpFootnote),
        TRVStylePropertyStorage::GetDefaultNumberingTypeValue(rvsntpFootnote));
    RVWriteIntegerToINI(ini, Section, u"EndnoteNumbering", GetNumberingTypeProperty(rvsntpEndnote),
        TRVStylePropertyStorage::GetDefaultNumberingTypeValue(rvsntpEndnote));
    RVWriteIntegerToINI(ini, Section, u"SidenoteNumbering", GetNumberingTypeProperty(rvsntpSidenote),
        TRVStylePropertyStorage::GetDefaultNumberingTypeValue(rvsntpSidenote));
    RVWriteBooleanToINI(ini, Section, u"FootnotePageReset", FootnotePageReset(), true);
    RVWriteIntegerToINI(ini, Section, u"LineWrapMode", LineWrapMode(), rvWrapNormal);
    RVWriteIntegerToINI(ini, Section, u"SelectionHandles", SelectionHandleKind(), rvshkWedge);
    // The four collections write into the same section as the settings above, so their keys must
    // not clash with those or with each other.
    ParaStyles()->SaveToINI(ini, Section);
    TextStyles()->SaveToINI(ini, Section);
    ListStyles()->SaveToINI(ini, Section);
    StyleTemplates()->SaveToINI(ini, Section);
}

// Each setting read here is assigned whether or not its key exists, so a missing key resets the
// setting to its default and does not keep the sheet's current value.
void TRVStyle::LoadFromINI(TCustomIniFile* ini, const String& Section) {
    // Numbers from the file are taken as they are; enumerations outside their range, like values
    // that are not numbers, read as their defaults.
    SetUnits(ReadEnum(ini, Section, u"Units", rvstuPixels, rvstuEMU));
    for (const TColorKey& c : ColorKeysBeforeOpacity)
        SetColorProperty(c.Prop, RVReadColorFromINI(ini, Section, c.Key, IniColorDefault(c.Prop)));
    SetSelOpacity(RVReadIntegerFromINI(ini, Section, u"SelOpacity", 100000));
    for (const TColorKey& c : ColorKeysAfterOpacity)
        SetColorProperty(c.Prop, RVReadColorFromINI(ini, Section, c.Key, IniColorDefault(c.Prop)));
    SetJumpCursor(ReadCursor(ini, Section, u"JumpCursor", crHandPoint));
    SetLineSelectCursor(ReadCursor(ini, Section, u"LineSelectCursor", crArrow));
    SetUseSound(RVReadBooleanFromINI(ini, Section, u"UseSound", true));
    SetSelectionMode(ReadEnum(ini, Section, u"SelectionMode", rvsmWord, rvsmParagraph));
    SetSelectionStyle(ReadEnum(ini, Section, u"SelectionStyle", rvssItems, rvssLines));
    SetSpacesInTab(RVReadIntegerFromINI(ini, Section, u"SpacesInTab", 0));
    SetDefTabWidth(RVReadIntegerFromINI(ini, Section, u"DefTabWidth", 48));
    SetDefCodePage(static_cast<TRVCodePage>(RVReadIntegerFromINI(ini, Section, u"DefCodePage", 0)));
    SetColorProperty(rvscpFieldHighlightColor, RVReadColorFromINI(ini, Section, u"FieldHighlightColor",
        IniColorDefault(rvscpFieldHighlightColor)));
    SetColorProperty(rvscpDisabledFontColor, RVReadColorFromINI(ini, Section, u"DisabledFontColor",
        IniColorDefault(rvscpDisabledFontColor)));
    SetFieldHighlightType(ReadEnum(ini, Section, u"FieldHighlightType", rvfhCurrent, rvfhAlways));
    // The two arrays run in parallel: index i pairs a property with its key, and the keys must be
    // those SaveToINI writes. A further entry needs both arrays and the loop bound changed.
    const TRVStyleNumberingTypeProperty notes[] = {rvsntpFootnote, rvsntpEndnote, rvsntpSidenote};
    const char16_t* noteKeys[] = {u"FootnoteNumbering", u"EndnoteNumbering", u"SidenoteNumbering"};
    for (int i = 0; i < 3; ++i)
        SetNumberingTypeProperty(notes[i], ReadEnum(ini, Section, noteKeys[i],
            TRVStylePropertyStorage::GetDefaultNumberingTypeValue(notes[i]), rvseqUpperRoman));
    SetFootnotePageReset(RVReadBooleanFromINI(ini, Section, u"FootnotePageReset", true));
    // rvWrapNormal is both the default and the highest value accepted, so a larger number reads as
    // rvWrapNormal.
    SetLineWrapMode(ReadEnum(ini, Section, u"LineWrapMode", rvWrapNormal, rvWrapNormal));
    SetSelectionHandleKind(ReadEnum(ini, Section, u"SelectionHandles", rvshkWedge, rvshkCircle));
    ParaStyles()->LoadFromINI(ini, Section);
    // Passes on the JumpCursor set above, so that setting has to be loaded before the text styles.
    TextStyles()->LoadFromINI(ini, Section, JumpCursor());
    ListStyles()->LoadFromINI(ini, Section);
    StyleTemplates()->LoadFromINI(ini, Section);
    // Has to follow the loading of the templates, so that it works on the complete new collection.
    StyleTemplates()->UpdateReferences();
}

void TRVStyle::SaveINI(const String& FileName, const String& Section) {
    TIniFile ini(FileName);
    SaveToINI(&ini, Section);
    // Flushes the writes to disk. Nothing is caught here, so an exception reaches the caller,
    // unlike in SaveCSS.
    ini.UpdateFile();
}

void TRVStyle::LoadINI(const String& FileName, const String& Section) {
    // Read from memory: loading never writes back to the file.
    TMemIniFile ini(FileName);
    LoadFromINI(&ini, Section);
}

// ---------------------------------------------------------------- CSS

void TRVStyle::SaveCSSToStream(TStream* Stream, TRVSaveCSSOptions AOptions, TRVHTMLEncoding Encoding,
    const TRVAnsiString& Indent) {
    const bool ansi = Encoding == rvhtmleANSI;
    // A style name inside a CSS comment: escaped so that it cannot end the comment.
    auto comment = [&](const TCustomRVInfo* S) {
        // Escaping comes first and the conversion to the output encoding second, so the escaping
        // works on the name's own characters.
        return " /* " + RVEncodeOutputString(RVEscapeCSSString(S->StyleName()), ansi, this) + " */";
    };
    // Hover colours are compared and written only after this mapping, so a style and its base are
    // judged by the resulting colours and not by the stored ones.
    auto hoverColor = [&](const TCustomRVFontInfo* F) {
        return GetHoverColorByColor(F->HoverColor());
    };
    // The decoration that the underline hover effect gives a link under the mouse (empty without
    // the effect): an underline, unless the underline is drawn as a border below (a kind or colour
    // that text-decoration cannot show), with the style's other lines.
    auto hoverDecoration = [](const TCustomRVFontInfo* F) {
        TRVAnsiString v;
        if (!F->HoverEffects().Contains(rvheUnderline)) return v;
        bool underline = true;
        // One special setting is enough to choose the border. A normal underline with both colours
        // rvclNone stays a text-decoration.
        bool asBorder = F->UnderlineType() != rvutNormal || F->UnderlineColor() != rvclNone ||
                        F->HoverUnderlineColor() != rvclNone;
        if (underline && !asBorder) RVAppendWithSpaceA(v, "underline");
        // A text-decoration on hover replaces the whole earlier value, so the other lines are
        // repeated or they would vanish under the mouse. A struck-out link with a plain hover
        // underline gives "underline line-through".
        if (F->Style().Contains(fmx::fsStrikeOut)) RVAppendWithSpaceA(v, "line-through");
        if (F->StyleEx().Contains(rvfsOverline)) RVAppendWithSpaceA(v, "overline");
        return v;
    };

    TFontInfos* texts = TextStyles();
    TParaInfos* paras = ParaStyles();
    const bool onlyDiff = AOptions.Contains(rvcssOnlyDifference);
    const bool noDef = AOptions.Contains(rvcssNoDefCSSStyle);

    RVWriteLine(Stream, "/* ========== Text Styles ========== */");
    if (texts->Count() > 0) RVWriteLine(Stream, "hr { color: " + RVGetCSSColor(texts->GetItem(0)->Color()) + "}");
    const TFontInfo* text0 = texts->Count() > 0 ? texts->GetItem(0) : nullptr;
    // Style 0 can stand for the whole page only as plain text: its rule also selects body and
    // table, so a background colour in it would paint the page, and a link style would make all
    // text look like a link.
    const bool text0IsBase = text0 && !text0->Jump() && text0->BackColor() == rvclNone && !noDef;
    for (Integer i = 0; i < texts->Count(); ++i) {
        // Only the rule of style 0 is left out; text0 can still be the base of the styles that
        // follow.
        if (i == 0 && AOptions.Contains(rvcssDefault0Style)) continue;
        const TFontInfo* f = texts->GetItem(i);
        // The base is the style whose properties need no repeating. With rvcssOnlyDifference, a
        // style whose BaseStyleNo is 2 is compared with style 2; with BaseStyleNo -1 it falls back
        // to style 0 if text0IsBase holds. When base stays null the style is written in full.
        const TFontInfo* base = nullptr;
        if (onlyDiff && f->BaseStyleNo() >= 0 && f->BaseStyleNo() < texts->Count())
            base = texts->GetItem(f->BaseStyleNo());
        else if (i > 0 && text0IsBase)
            base = text0;
        const TRVAnsiString c = f->Standard() ? comment(f) : TRVAnsiString();
        // The class name is the style's index, so HTML using this CSS is valid only while the
        // order of the styles stays the same.
        const TRVAnsiString n = std::to_string(i);
        // The selector depends on the style: the page-wide one for a base style 0, both a and span
        // for links, span alone for the rest.
        if (i == 0 && text0IsBase)
            RVWriteLine(Stream, "body, table, span.rvts0" + c);
        else if (f->Jump())
            RVWriteLine(Stream, "a.rvts" + n + ", span.rvts" + n + c);
        else
            RVWriteLine(Stream, "span.rvts" + n + c);
        RVWriteLine(Stream, "{");
        f->SaveCSSToStream(Stream, base, true, f->Jump(), Encoding, Indent);
        RVWriteLine(Stream, "}");

        if (!f->Jump()) continue;
        const TRVColor hc = hoverColor(f);
        // A link with no hover colour, background or effect gets no hover rule at all.
        if (hc == rvclNone && f->HoverBackColor() == rvclNone && f->HoverEffects().Empty()) continue;
        // Decides how the hover rule is shortened. Over a link base, a property is written only
        // where it differs; over any other base or none, a property that is set is written as
        // well. Two links sharing one hover colour thus state it once.
        const bool baseLink = base && base->Jump();
        RVWriteLine(Stream, "a.rvts" + n + ":hover");
        RVWriteLine(Stream, "{");
        if ((!baseLink && hc != rvclNone) || (base && hoverColor(base) != hc))
            RVWriteLine(Stream, Indent + "color: " + RVGetCSSColor(hc) + ";");
        if ((!baseLink && f->HoverBackColor() != rvclNone) || (base && base->HoverBackColor() != f->HoverBackColor()))
            RVWriteLine(Stream, Indent + "background-color: " + RVGetCSSColor(f->HoverBackColor()) + ";");
        const TRVAnsiString deco = hoverDecoration(f);
        // An empty decoration is never written, which is the case when the underline is drawn as a
        // border and the style has no other lines.
        if (((f->HoverEffects().Contains(rvheUnderline) && !baseLink) || (base && hoverDecoration(base) != deco)) &&
            !deco.empty())
            RVWriteLine(Stream, Indent + "text-decoration: " + deco + ";");
        // Completes hoverDecoration: a hover underline colour makes that function leave out
        // "underline", and the line is drawn here instead, also for links that are underlined
        // without the mouse.
        if ((f->Style().Contains(fmx::fsUnderline) || f->HoverEffects().Contains(rvheUnderline)) &&
            f->HoverUnderlineColor() != rvclNone)
            RVWriteLine(Stream, Indent + HoverUnderlineBorder(f) + ";");
        RVWriteLine(Stream, "}");
    }

    RVWriteLine(Stream, "/* ========== Para Styles ========== */");
    for (Integer i = 0; i < paras->Count(); ++i) {
        const TParaInfo* p = paras->GetItem(i);
        const TParaInfo* base = nullptr;
        // Levels 1 to 6 match the HTML headings h1 to h6. A heading element is not matched by the
        // "p,ul,ol" rule, so such a style is written in full and relies on no base.
        if (p->OutlineLevel() >= 1 && p->OutlineLevel() <= 6)
            base = nullptr;
        else if (onlyDiff && p->BaseStyleNo() >= 0 && p->BaseStyleNo() < paras->Count())
            base = paras->GetItem(p->BaseStyleNo());
        else if (i > 0 && !noDef)
            base = paras->GetItem(0);
        const TRVAnsiString c = p->Standard() && !p->StyleName().empty() ? comment(p) : TRVAnsiString();
        // Paragraph style 0 becomes the rule for the elements themselves and gets no class of its
        // own, unless rvcssNoDefCSSStyle is set; then it is written as .rvps0 and no longer serves
        // as the fallback base.
        if (i == 0 && !noDef)
            RVWriteLine(Stream, "p,ul,ol" + c);
        else
            RVWriteLine(Stream, ".rvps" + std::to_string(i) + c);
        RVWriteLine(Stream, "{");
        p->SaveCSSToStream(Stream, base, true, AOptions.Contains(rvcssIgnoreLeftAlignment), false, rvbdUnspecified,
            Indent);
        RVWriteLine(Stream, "}");
    }

    // Local to this call, so whatever the list styles put into it is dropped on return; only the
    // text written to the stream remains.
    TRVHTMLListCSSList bullets;
    ListStyles()->SaveCSSToStream(Stream, &bullets, AOptions, Encoding, "/* ========== Lists ========== */");
}

bool TRVStyle::SaveCSS(const String& FileName, TRVSaveCSSOptions AOptions, TRVHTMLEncoding Encoding) {
    try {
        // The whole sheet is built in memory first, so a failure while generating it leaves an
        // existing file as it was.
        TMemoryStream ms;
        SaveCSSToStream(&ms, AOptions, Encoding, " ");
        // The view does not own the bytes, so ms has to live until the write is finished.
        return WriteFileSafely(FileName,
            std::string_view(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.Size())));
    } catch (...) {
        // Must be called inside the handler, while the exception is still current. False is
        // returned only if this call comes back; callers get the same false when WriteFileSafely
        // reports failure.
        rtl::InputFailureOnly();
        return false;
    }
}
