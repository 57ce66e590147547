// Output fragments of text and paragraph styles: the CSS declarations, RTF control words and
// WordprocessingML property elements that the format writers assemble into their output.
#include <cmath>

#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "foundation/fmxRVStrFuncs.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

// Builds style text in three ways. The CSS writers compare a style with an optional base and write
// what differs, or a fuller set when there is no base. The RTF writers take no base and append
// control words to one string. The OOXML writers return elements for the properties named in the
// caller's set, so a value that is off can still override an inherited one. Font sizes are held in
// half-points, and other lengths are converted through a TRVStyle when one is at hand. Several
// word tables are indexed by enum value, so their order must follow the enum.
Integer RoundHalfEven(long double v) {
    // Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    v = std::nearbyint(v);
    // NaN and the infinities become 0; the two range tests below then clamp the rest, because
    // casting an out-of-range value to an integer is undefined.
    if (!std::isfinite(v)) return 0;
    if (v > 2147483647.0L) return 2147483647;
    if (v < -2147483648.0L) return -2147483647 - 1;
    return static_cast<Integer>(v);
}

// Writes declarations with the prefix rule shared by every CSS fragment: the prefix starts as
// Indent on multi-line output and empty otherwise, and is Indent after the first declaration.
class TCSSDeclWriter {
public:
    // Indent is copied into the object, while the stream is only pointed to and must outlive the
    // writer.
    TCSSDeclWriter(TStream* AStream, bool AMultiline, const TRVAnsiString& AIndent)
        : Stream(AStream), Multiline(AMultiline), Indent(AIndent), Prefix(AMultiline ? AIndent : TRVAnsiString()) {}
    void Write(const TRVAnsiString& Decl) {
        // With a null stream the text is dropped, but the prefix still moves on as if the
        // declaration had been written.
        if (Stream) RVWriteAnsiStringLn(Stream, Prefix + Decl, Multiline);
        Prefix = Indent;
    }

private:
    TStream* Stream;
    bool Multiline;
    TRVAnsiString Indent;
    TRVAnsiString Prefix;
};

// Sizes are compared with a tolerance because the 2/3 scaling of sub- and superscripts leaves
// fractions that need not match exactly. A 12 pt superscript and an 8 pt normal font count as the
// same size.
bool SameFontSize(long double a, long double b) { return std::fabs(a - b) < 0.01L; }

}  // namespace

// ================================================================ text styles

TRVAnsiString TCustomRVFontInfo::GetCSSTextSizeStr() const {
    // The stored size is in half-points, so 24 means 12 pt; as a subscript or superscript it comes
    // out as 12 * 2 / 3 = 8 pt.
    long double pt = static_cast<long double>(FSizeDouble) / 2;
    if (FSubSuperScriptType != rvsssNormal) pt = pt * 2 / 3;
    return RVGetCSSPointSize(pt);
}

namespace {

// Repeats the calculation of GetCSSTextSizeStr but returns the number, so that SaveCSSToStream can
// compare a style with its base. The two must stay in step, or a size could be judged equal and
// yet print differently.
long double CSSPointSize(const TCustomRVFontInfo* F) {
    long double pt = static_cast<long double>(F->SizeDouble()) / 2;
    if (F->SubSuperScriptType() != rvsssNormal) pt = pt * 2 / 3;
    return pt;
}

// An explicit subscript or superscript type wins over VShift. Of VShift just the sign counts here,
// so the amount of the shift is lost in CSS. An empty result means the text sits on the baseline.
TRVAnsiString CSSVerticalAlign(const TCustomRVFontInfo* F) {
    if (F->SubSuperScriptType() == rvsssSubscript) return "sub";
    if (F->SubSuperScriptType() == rvsssSuperScript) return "super";
    if (F->VShift() > 0) return "super";
    if (F->VShift() < 0) return "sub";
    return TRVAnsiString();
}

// An underline that CSS text-decoration cannot show (kind or colour) is written as a bottom border.
bool UnderlineAsBorder(const TCustomRVFontInfo* F) {
    // A plain underline with no colour of its own and no hover colour stays a text decoration; a
    // hover colour alone is enough to turn it into a border.
    return F->Style().Contains(fmx::fsUnderline) &&
           (F->UnderlineType() != rvutNormal || F->UnderlineColor() != rvclNone ||
               F->HoverUnderlineColor() != rvclNone);
}

// Joins the lines that apply, for example "underline line-through". An underline drawn by
// CSSBorderBottom is left out so that it does not appear twice. The result is never empty: "none"
// stands for no line, which also lets a style cancel its base's decoration.
TRVAnsiString CSSTextDecoration(const TCustomRVFontInfo* F) {
    TRVAnsiString v;
    if (F->Style().Contains(fmx::fsUnderline) && !UnderlineAsBorder(F)) RVAppendWithSpaceA(v, "underline");
    if (F->Style().Contains(fmx::fsStrikeOut)) RVAppendWithSpaceA(v, "line-through");
    if (F->StyleEx().Contains(rvfsOverline)) RVAppendWithSpaceA(v, "overline");
    return v.empty() ? TRVAnsiString("none") : v;
}

// Returns an empty string when the underline is not drawn as a border. Otherwise the declaration
// has no closing semicolon, which SaveCSSToStream adds after comparing it with the base's.
TRVAnsiString CSSBorderBottom(const TCustomRVFontInfo* F) {
    if (!UnderlineAsBorder(F)) return TRVAnsiString();
    Integer w = RoundHalfEven(RVGetUnderlineWidth(F->FontSize()));
    TRVAnsiString v;
    switch (F->UnderlineType()) {
        // Thick kinds take twice the rounded width: a width of 1 gives "solid 2px". The product is
        // made in Int64 so that doubling a large width cannot overflow.
        case rvutThick: v = "solid " + RVIntToStrA(Int64(w) * 2) + "px"; break;
        // No width is given for the double line, so the CSS initial border width applies.
        case rvutDouble: v = "double"; break;
        case rvutDotted: v = "dotted " + RVIntToStrA(w) + "px"; break;
        case rvutThickDotted: v = "dotted " + RVIntToStrA(Int64(w) * 2) + "px"; break;
        // CSS has no dash-dot border style, so the long-dash and dash-dot kinds are all reduced to
        // "dashed".
        case rvutDashed: case rvutLongDashed: case rvutDashDotted: case rvutDashDotDotted:
            v = "dashed " + RVIntToStrA(w) + "px"; break;
        case rvutThickDashed: case rvutThickLongDashed: case rvutThickDashDotted: case rvutThickDashDotDotted:
            v = "dashed " + RVIntToStrA(Int64(w) * 2) + "px"; break;
        // A normal underline gets here when a colour, and not its kind, made it a border.
        default: v = "solid " + RVIntToStrA(w) + "px"; break;
    }
    // With no colour in the declaration, CSS draws the border in the text colour of the element.
    if (F->UnderlineColor() != rvclNone) v += " " + RVGetCSSColor(F->UnderlineColor());
    return "border-bottom: " + v;
}

// Written in place of the font's own name when the style has a symbol charset.
const char* const SymbolFontFamily = "Symbola, 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif";

}  // namespace

// With a base style, a declaration is written where the effective value differs from the base's.
// Without one, size, font, slant, weight, colour and decoration are stated even at ordinary
// values, while direction, spacing and capitals appear when they are set.
void TCustomRVFontInfo::SaveCSSToStream(TStream* Stream, const TCustomRVFontInfo* BaseStyle, bool Multiline,
    bool Jump, TRVHTMLEncoding Encoding, const TRVAnsiString& Indent) const {
    TCSSDeclWriter w(Stream, Multiline, Indent);
    const TCustomRVFontInfo* B = BaseStyle;
    const bool hidden = FOptions.Contains(rvteoHidden);

    // Effective sizes are compared, not the stored ones, so a change between normal and
    // superscript writes a new size even when the stored size is the same.
    if (!B || !SameFontSize(CSSPointSize(this), CSSPointSize(B))) w.Write("font-size: " + GetCSSTextSizeStr() + ";");
    if (hidden && !(B && B->Options().Contains(rvteoHidden))) w.Write("display: none;");
    if (B ? FBiDiMode != B->BiDiMode() : FBiDiMode != rvbdUnspecified)
        w.Write(" direction: " + RVGetCSSDirection(FBiDiMode) + ";");
    // Font names are compared without regard to case, so "Arial" and "arial" do not produce a
    // declaration.
    if (!B || !SameText(FFontName, B->FontName())) {
        TRVAnsiString family = IsSymbolCharset()
                                   ? TRVAnsiString(SymbolFontFamily)
                                   : RVUnicodeToUTF8OrAnsi(RVGetCSSFontFamily(FFontName), Encoding == rvhtmleUTF8);
        w.Write("font-family: " + family + ";");
    }
    const bool italic = FStyle.Contains(fmx::fsItalic), bold = FStyle.Contains(fmx::fsBold);
    if (!B || italic != B->Style().Contains(fmx::fsItalic))
        w.Write(TRVAnsiString("font-style: ") + (italic ? "italic" : "normal") + ";");
    if (!B || bold != B->Style().Contains(fmx::fsBold))
        w.Write(TRVAnsiString("font-weight: ") + (bold ? "bold" : "normal") + ";");
    if (!B || FColor != B->Color()) w.Write("color: " + RVGetCSSColor(FColor) + ";");
    if (B ? FCharSpacing != B->CharSpacing() : FCharSpacing != 0) {
        // A style that belongs to no TRVStyle has no unit conversion to use, so the raw number is
        // written as pixels.
        const TRVStyle* rvs = GetRVStyle();
        w.Write("letter-spacing: " + (rvs ? rvs->GetCSSSize(FCharSpacing) : RVIntToStrA(FCharSpacing) + "px") + ";");
    }
    const bool caps = FStyleEx.Contains(rvfsAllCaps);
    const bool baseCaps = B && B->StyleEx().Contains(rvfsAllCaps);
    // When the base has capitals and this style does not, the reset must be written out, or the
    // base's uppercase would remain in effect. Small capitals below follow the same pattern.
    if (caps && !baseCaps) w.Write("text-transform: uppercase;");
    else if (!caps && baseCaps) w.Write("text-transform: none;");
    const bool smallCaps = FStyleEx.Contains(rvfsSmallCaps);
    const bool baseSmallCaps = B && B->StyleEx().Contains(rvfsSmallCaps);
    if (smallCaps && !baseSmallCaps) w.Write("font-variant: small-caps;");
    else if (!smallCaps && baseSmallCaps) w.Write("font-variant: normal;");
    // Without a base, multi-line output leaves out an rvclNone background, while single-line
    // output still states it.
    if (B ? FBackColor != B->BackColor() : (FBackColor != rvclNone || !Multiline))
        w.Write("background-color: " + RVGetCSSColor(FBackColor) + ";");
    const TRVAnsiString va = CSSVerticalAlign(this);
    if (B ? va != CSSVerticalAlign(B) : !va.empty()) w.Write("vertical-align: " + va + ";");
    const TRVAnsiString td = CSSTextDecoration(this);
    // With Jump set, a decoration other than "none" is repeated even when the base already has the
    // same one.
    if (!B || td != CSSTextDecoration(B) || (Jump && td != "none")) w.Write("text-decoration: " + td + ";");
    const TRVAnsiString bb = CSSBorderBottom(this);
    if (!bb.empty() && (!B || bb != CSSBorderBottom(B))) w.Write(bb + ";");
}

// The string ends without a delimiter, for example in "\fs24". In RTF a digit straight after it
// would be read as part of the number, so text that follows needs a space or another control word
// in front of it.
void TCustomRVFontInfo::SaveRTFToStream(TStream* Stream, const TRVIntegerList* StyleToFont,
    TCustomRVRTFTables* RTFTables, const TRVStyle* ARVStyle, bool InheritedStyle) const {
    (void)StyleToFont;
    // Indexed by FUnderlineType, so the words must keep the order of the enum, from the normal
    // underline to rvutThickDashDotDotted.
    static const char* const UnderlineWords[] = {"ul", "ulth", "uldb", "uld", "ulthd", "uldash", "ulthdash",
        "ulldash", "ulthldash", "uldashd", "ulthdashd", "uldashdd", "ulthdashdd"};
    TRVAnsiString s;
    if (FStyle.Contains(fmx::fsBold)) s += "\\b";
    if (FStyle.Contains(fmx::fsItalic)) s += "\\i";
    if (FStyle.Contains(fmx::fsUnderline)) {
        s += "\\";
        // A kind beyond the end of the table falls back to the plain "ul".
        s += UnderlineWords[FUnderlineType <= rvutThickDashDotDotted ? FUnderlineType : 0];
        // RTF names a colour by its index in the document's colour table, so without RTFTables the
        // underline colour is left out. The background and text colours below depend on the tables
        // in the same way.
        if (FUnderlineColor != rvclNone && RTFTables) s += "\\ulc" + RVIntToStrA(RTFTables->GetColorIndex(FUnderlineColor));
    }
    if (FStyle.Contains(fmx::fsStrikeOut)) s += "\\strike";
    if (FSubSuperScriptType == rvsssSubscript) s += "\\sub";
    else if (FSubSuperScriptType == rvsssSuperScript) s += "\\super";
    if (FVShift != 0) {
        Integer v = RoundHalfEven(std::fabs((long double)FVShift) * std::fabs((long double)FSizeDouble) / 100);
        s += (FVShift > 0 ? "\\up" : "\\dn") + RVIntToStrA(v);
    }
    if (FCharScale != 100) s += "\\charscalex" + RVIntToStrA(FCharScale);
    // The spacing can be turned into twips only by a TRVStyle, so without one it is left out and
    // not written in the wrong unit.
    if (FCharSpacing != 0 && ARVStyle) s += "\\expndtw" + RVIntToStrA(ARVStyle->GetAsTwips(FCharSpacing));
    if (FStyleEx.Contains(rvfsAllCaps)) s += "\\caps";
    if (FStyleEx.Contains(rvfsSmallCaps)) s += "\\scaps";
    if (FBiDiMode == rvbdLeftToRight) s += "\\ltrch";
    else if (FBiDiMode == rvbdRightToLeft) s += "\\rtlch";
    if (FCharset != 1) {
        Integer lang = RVCharsetToLanguage(FCharset);
        // A result of 0 is taken as no language for this charset, and nothing is written.
        if (lang != 0) s += "\\lang" + RVIntToStrA(lang);
    }
    if (FOptions.Contains(rvteoHidden)) s += "\\v";
    // Both protections are required: a style that blocks just modifying or just deleting is not
    // marked.
    if (FProtection.Contains(rvprModifyProtect) && FProtection.Contains(rvprDeleteProtect)) s += "\\protect";
    // \fs counts half-points, as the stored size does, so no conversion is needed: 21 is 10.5 pt.
    // An inherited style leaves out a size of 20, which is 10 pt.
    if (!(InheritedStyle && FSizeDouble == 20)) s += "\\fs" + RVIntToStrA(RoundHalfEven(FSizeDouble));
    if (RTFTables) {
        if (FBackColor != rvclNone) s += "\\chcbpat" + RVIntToStrA(RTFTables->GetColorIndex(FBackColor));
        // Black is treated as the default text colour and gets no \cf.
        if (FColor != rvclBlack) s += "\\cf" + RVIntToStrA(RTFTables->GetColorIndex(FColor));
    }
    if (Stream) RVWriteAnsiString(Stream, s);
}

// Properties decides which elements appear, and the style's values decide what they say. A
// property that is named but off is mostly written as an explicit off, "none" or "baseline", since
// a missing element would let the inherited value show through.
TRVAnsiString TCustomRVFontInfo::GetOOXMLStr(const TRVStyle* ARVStyle, const TRVFontInfoProperties& Properties) const {
    // Indexed by FUnderlineType with the same bound and fallback as the RTF words, so a new
    // underline kind needs an entry in both tables.
    static const char* const UnderlineValues[] = {"single", "thick", "double", "dotted", "dottedHeavy", "dash",
        "dashedHeavy", "dashLong", "dashLongHeavy", "dotDash", "dashDotHeavy", "dotDotDash", "dashDotDotHeavy"};
    const auto& P = Properties;
    TRVAnsiString s;
    if (P.Contains(rvfiFontName)) s += RVGetOOXMLFontsTag(FFontName);
    if (P.Contains(rvfiBold)) s += RVGetOOXMLOnOffTag("b", FStyle.Contains(fmx::fsBold));
    if (P.Contains(rvfiItalic)) s += RVGetOOXMLOnOffTag("i", FStyle.Contains(fmx::fsItalic));
    if (P.Contains(rvfiStrikeout)) s += RVGetOOXMLOnOffTag("strike", FStyle.Contains(fmx::fsStrikeOut));
    // Starts with a space because it is appended as an attribute, either to an element that
    // already has w:val or to one of its own.
    const TRVAnsiString ucolor = " w:color=\"" + RVGetOOXMLColor(FUnderlineColor, true) + "\"";
    if (P.Contains(rvfiUnderline)) {
        if (FStyle.Contains(fmx::fsUnderline)) {
            s += TRVAnsiString("<w:u w:val=\"") +
                 UnderlineValues[FUnderlineType <= rvutThickDashDotDotted ? FUnderlineType : 0] + "\"";
            if (P.Contains(rvfiUnderlineColor)) s += ucolor;
            s += "/>";
        } else {
            // States that there is no underline; the colour is left out since there is no line for
            // it to apply to.
            s += RVGetOOXMLValTag("u", "none");
        }
    } else if (P.Contains(rvfiUnderlineColor)) {
        // The colour changes but the underline itself does not, so w:val is left out and the kind
        // of line is still inherited.
        s += "<w:u" + ucolor + "/>";
    }
    if (P.Contains(rvfiAllCaps)) s += RVGetOOXMLOnOffTag("caps", FStyleEx.Contains(rvfsAllCaps));
    // Written only where set: the element is new to what this writer wrote before.
    if (P.Contains(rvfiAllCaps) && FStyleEx.Contains(rvfsSmallCaps)) s += RVGetOOXMLOnOffTag("smallCaps", true);
    if (P.Contains(rvfiSubSuperScriptType))
        s += RVGetOOXMLValTag("vertAlign", FSubSuperScriptType == rvsssSubscript     ? "subscript"
                                           : FSubSuperScriptType == rvsssSuperScript ? "superscript"
                                                                                      : "baseline");
    // The size of complex-script text (Hebrew, Arabic, ...) too, which readers otherwise take as
    // 10 points.
    if (P.Contains(rvfiSize)) {
        // w:sz counts half-points, so the stored size is used as it is, without its sign: 23
        // stands for 11.5 pt.
        const Integer sz = RoundHalfEven(std::fabs((long double)FSizeDouble));
        s += RVGetOOXMLIntValTag("sz", sz) + RVGetOOXMLIntValTag("szCs", sz);
    }
    if (P.Contains(rvfiCharScale)) s += RVGetOOXMLIntValTag("w", FCharScale);
    if (P.Contains(rvfiCharSpacing))
        s += RVGetOOXMLIntValTag("spacing", ARVStyle ? ARVStyle->GetAsTwips(FCharSpacing) : FCharSpacing);
    // One signed value in half-points covers both directions, where RTF needs two words. Size 24
    // with a shift of -50 gives -12, which lowers the text by 6 pt.
    if (P.Contains(rvfiVShift))
        s += RVGetOOXMLIntValTag(
            "position", RoundHalfEven((long double)FVShift * std::fabs((long double)FSizeDouble) / 100));
    if (P.Contains(rvfiColor)) s += RVGetOOXMLColorValTag("color", FColor);
    // The "clear" pattern draws nothing over the shading, so what shows is the fill colour.
    if (P.Contains(rvfiBackColor))
        s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + RVGetOOXMLColor(FBackColor, true) + "\"/>";
    // An unspecified direction is written as off, the same as left-to-right.
    if (P.Contains(rvfiBiDiMode)) s += RVGetOOXMLOnOffTag("rtl", FBiDiMode == rvbdRightToLeft);
    return s;
}

// ================================================================ paragraph styles

namespace {

// A border needs both a line style and a colour to count as drawn. The RTF writer, the CSS writer
// and CSSPadding share this test.
bool BorderDrawn(const TRVBorder* B) { return B->Style() != rvbNone && B->Color() != rvclNone; }

bool SideVisible(const TRVBorder* B, TRVSide Side) {
    const TRVBooleanRect* v = B->VisibleBorders();
    switch (Side) {
        case rvsdLeft: return v->Left();
        case rvsdTop: return v->Top();
        case rvsdRight: return v->Right();
        default: return v->Bottom();
    }
}

// The "thick" line of a thick-inside border faces the text on the left and top sides; the
// thick-outside border is the mirror image.
bool ThickFirstOnSide(TRVBorderStyle Style, bool LeftOrTop) {
    // Meant for the two thick styles; anything other than rvbThickInside is handled as
    // thick-outside. Thick-inside gives true on the left and top and false on the right and
    // bottom, and thick-outside gives the reverse.
    return Style == rvbThickInside ? LeftOrTop : !LeftOrTop;
}

// Both the RTF and the OOXML writers double the border width for these two styles.
bool IsThick(TRVBorderStyle Style) { return Style == rvbThickInside || Style == rvbThickOutside; }

// Only the first character of the leader counts. An empty leader gives no control word, and a
// character without a word of its own becomes dots.
TRVAnsiString RTFTabLeader(const String& Leader) {
    if (Leader.empty()) return TRVAnsiString();
    switch (Leader[0]) {
        case u'-': return "\\tlhyph";
        case u'=': return "\\tleq";
        case u'_': return "\\tlul";
        case 0x00B7: return "\\tlmdot";
        default: return "\\tldot";
    }
}

// Leader must not be empty, because its first character is read without a test; the caller checks
// this before it asks for the attribute.
const char* OOXMLTabLeader(const String& Leader) {
    switch (Leader[0]) {
        case u'-': return "hyphen";
        case u'=': return "heavy";
        case u'_': return "underscore";
        case 0x00B7: return "middleDot";
        default: return "dot";
    }
}

const char* OOXMLTabAlign(TRVTabAlign A) {
    switch (A) {
        case rvtaRight: return "right";
        case rvtaCenter: return "center";
        case rvtaDecimal: return "decimal";
        default: return "left";
    }
}

// Lengths for the four sides of a paragraph, zero until set. The member-wise comparison lets
// SaveCSSToStream skip padding or margins that equal the base's.
struct TSides {
    TRVStyleLength Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TSides&) const = default;
};

// The paragraph's own direction wins, and MainBiDiMode fills in when it is unspecified. If both
// are unspecified the paragraph counts as left-to-right.
bool EffectiveRTL(const TCustomRVParaInfo* P, TRVBiDiMode MainBiDiMode) {
    TRVBiDiMode m = P->BiDiMode() == rvbdUnspecified ? MainBiDiMode : P->BiDiMode();
    return m == rvbdRightToLeft;
}

// The CSS padding of a style: border offsets of a drawn border, raised to the background's
// offsets, plus a hanging indent on the start side.
TSides CSSPadding(const TCustomRVParaInfo* P, TRVBiDiMode MainBiDiMode) {
    TSides r;
    // A missing style has zero padding, so the caller can ask for a base that is null.
    if (!P) return r;
    if (BorderDrawn(P->Border())) {
        const TRVRect* o = P->Border()->BorderOffsets();
        r = {o->Left(), o->Top(), o->Right(), o->Bottom()};
    }
    if (P->Background()->Color() != rvclNone) {
        const TRVRect* o = P->Background()->BorderOffsets();
        r.Left = std::max(r.Left, o->Left());
        r.Top = std::max(r.Top, o->Top());
        r.Right = std::max(r.Right, o->Right());
        r.Bottom = std::max(r.Bottom, o->Bottom());
    }
    // A negative first indent pulls the first line back, so padding makes room for it on the side
    // where lines start. With a border offset of 5, a background offset of 8 and a first indent of
    // -20, the left padding of a left-to-right paragraph is 8 + 20 = 28.
    if (P->FirstIndent() < 0) {
        // The sign is changed in Int64 for the test because the lowest 32-bit value has no
        // positive counterpart; that case is capped at the maximum.
        TRVStyleLength h = -(Int64)P->FirstIndent() > 2147483647 ? 2147483647 : -P->FirstIndent();
        TRVStyleLength& side = EffectiveRTL(P, MainBiDiMode) ? r.Right : r.Left;
        side = static_cast<TRVStyleLength>(std::min<Int64>(Int64(side) + h, 2147483647));
    }
    // CSS does not accept negative padding, and one bad value would make the browser drop the
    // whole declaration.
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::max(r.Right, 0);
    r.Bottom = std::max(r.Bottom, 0);
    return r;
}

// Brings a wide intermediate result back into the length range: negative values become 0 and large
// ones stop at the 32-bit maximum.
TRVStyleLength ClampLength(Int64 v) {
    return static_cast<TRVStyleLength>(std::clamp<Int64>(v, 0, 2147483647));
}

// The margin is what is left of an indent or space once padding and border width are taken off, so
// that the text still starts at its indent. A left indent of 40 with padding 28 and border width 2
// leaves 10. When padding and border use up more than the indent, the margin is 0. Pad must come
// from CSSPadding for the same style.
TSides CSSMargin(const TCustomRVParaInfo* P, const TSides& Pad) {
    TSides r;
    if (!P) return r;
    Int64 W = P->Border()->Color() != rvclNone ? P->Border()->GetTotalWidth() : 0;
    r.Left = ClampLength(Int64(P->LeftIndent()) - Pad.Left - W);
    r.Right = ClampLength(Int64(P->RightIndent()) - Pad.Right - W);
    r.Top = ClampLength(Int64(P->SpaceBefore()) - Pad.Top - W);
    r.Bottom = ClampLength(Int64(P->SpaceAfter()) - Pad.Bottom - W);
    return r;
}

}  // namespace

void TCustomRVParaInfo::SaveRTFToStream(TStream* Stream, TCustomRVRTFTables* RTFTables,
    TRVStyleLength MinAllowedTabPos, const TRVAnsiString& FILIText, const TRVStyle* ARVStyle) const {
    // Without a TRVStyle, lengths pass through as though they were twips already. The Int64 result
    // also lets a value be negated or doubled below without overflow.
    auto tw = [ARVStyle](TRVStyleLength v) -> Int64 { return ARVStyle ? ARVStyle->GetAsTwips(v) : v; };
    TRVAnsiString s;
    if (FBiDiMode == rvbdLeftToRight) s += "\\ltrpar";
    else if (FBiDiMode == rvbdRightToLeft) s += "\\rtlpar";
    switch (FLineSpacingType) {
        case rvlsPercent:
            // With \slmult1 the value is a multiple of a single line, which is 240: spacing of 150
            // percent gives 360. At 100 percent nothing is written.
            if (FLineSpacing != 100) s += "\\sl" + RVIntToStrA(Int64(FLineSpacing) * 240 / 100) + "\\slmult1";
            break;
        // The sign of \sl carries the rule: a positive value is a minimum line height, and the
        // negative one in the next case is an exact height.
        case rvlsLineHeightAtLeast: s += "\\sl" + RVIntToStrA(tw(FLineSpacing)) + "\\slmult0"; break;
        case rvlsLineHeightExact: s += "\\sl" + RVIntToStrA(-tw(FLineSpacing)) + "\\slmult0"; break;
        default: break;
    }
    if (FOptions.Contains(rvpaoKeepLinesTogether)) s += "\\keep";
    if (FOptions.Contains(rvpaoKeepWithNext)) s += "\\keepn";
    if (FOptions.Contains(rvpaoWidowOrphanControl)) s += "\\widctlpar";
    if (FOptions.Contains(rvpaoContextualSpacing)) s += "\\contextualspace";
    // Text supplied by the caller replaces both the first-line and the left indent, so it has to
    // contain whatever indents are wanted. The right indent is still written further down.
    if (!FILIText.empty()) s += FILIText;
    else s += "\\fi" + RVIntToStrA(tw(FFirstIndent)) + "\\li" + RVIntToStrA(tw(FLeftIndent));
    for (Integer i = 0; i < FTabs->Count(); ++i) {
        const TRVTabInfo* t = FTabs->Items(i);
        // Stops at or before the minimum position are simply left out here, where GetOOXMLStr
        // writes them as cleared.
        if (t->Position() <= MinAllowedTabPos) continue;
        switch (t->Align()) {
            case rvtaRight: s += "\\tqr"; break;
            case rvtaCenter: s += "\\tqc"; break;
            case rvtaDecimal: s += "\\tqdec"; break;
            default: break;
        }
        // The alignment and leader words describe the \tx that follows them, so the position must
        // come last for each stop.
        s += RTFTabLeader(t->Leader());
        s += "\\tx" + RVIntToStrA(tw(t->Position()));
    }
    static const char AlignLetters[] = {'l', 'r', 'c', 'j', 'd'};
    s += "\\q";
    // The letters follow the order of the alignment enum, and a value past rvaDistribute is
    // written as left.
    s += AlignLetters[FAlignment <= rvaDistribute ? FAlignment : 0];
    s += "\\ri" + RVIntToStrA(tw(FRightIndent));
    // RTF outline levels start at 0, so level 1 is written as 0.
    if (IsHeading(9)) s += "\\outlinelevel" + RVIntToStrA(FOutlineLevel - 1);
    if (FBackground->Color() != rvclNone && RTFTables)
        s += "\\cbpat" + RVIntToStrA(RTFTables->GetColorIndex(FBackground->Color()));
    if (BorderDrawn(FBorder.get())) {
        s += "\\brdrbtw";
        const TRVBorderStyle st = FBorder->Style();
        // The thick styles are written with twice the stored width, as they are in GetOOXMLStr.
        const Int64 width = IsThick(st) ? tw(FBorder->Width()) * 2 : tw(FBorder->Width());
        // Colour and width are the same for the visible sides, so their words are built once;
        // without a colour table the border refers to index 0.
        const TRVAnsiString colorWords =
            "\\brdrcf" + RVIntToStrA(RTFTables ? RTFTables->GetColorIndex(FBorder->Color()) : 0) + "\\brdrw" + RVIntToStrA(width);
        const TRVRect* off = FBorder->BorderOffsets();
        const struct { TRVSide Side; const char* Word; TRVStyleLength Offset; } sides[] = {
            {rvsdLeft, "\\brdrl\\brsp", off->Left()}, {rvsdTop, "\\brdrt\\brsp", off->Top()},
            {rvsdRight, "\\brdrr\\brsp", off->Right()}, {rvsdBottom, "\\brdrb\\brsp", off->Bottom()}};
        for (const auto& sd : sides) {
            if (!SideVisible(FBorder.get(), sd.Side)) continue;
            s += sd.Word + RVIntToStrA(tw(sd.Offset));
            switch (st) {
                case rvbSingle: s += "\\brdrs"; break;
                case rvbDouble: s += "\\brdrdb"; break;
                case rvbTriple: s += "\\brdrtriple"; break;
                // BorderDrawn has already ruled out rvbNone, so the two thick styles are what
                // remains, and their line order depends on the side.
                default:
                    s += ThickFirstOnSide(st, sd.Side == rvsdLeft || sd.Side == rvsdTop) ? "\\brdrthtnmg"
                                                                                        : "\\brdrtnthmg";
            }
            s += colorWords;
        }
    }
    // Takes the spacing outside the border from the style's own methods, whereas CSSMargin starts
    // from the full spacing and subtracts padding and border width itself.
    s += "\\sb" + RVIntToStrA(tw(GetSpaceBeforeOutsideBorder())) + "\\sa" + RVIntToStrA(tw(GetSpaceAfterOutsideBorder()));
    if (Stream) RVWriteAnsiString(Stream, s);
}

// Properties selects the elements and attributes to write. ParentTabs holds the tab stops of the
// parent style, if any, so that those missing from this style can be cancelled.
TRVAnsiString TCustomRVParaInfo::GetOOXMLStr(const TRVStyle* ARVStyle, TRVStyleLength MinAllowedTabPos,
    const TRVTabInfos* ParentTabs, const TRVParaInfoProperties& Properties) const {
    auto tw = [ARVStyle](TRVStyleLength v) -> Int64 { return ARVStyle ? ARVStyle->GetAsTwips(v) : v; };
    // Adds the quotes around a number, so the attribute text in front of it ends at the equals
    // sign.
    auto q = [](Int64 v) { return "\"" + RVIntToStrA(v) + "\""; };
    const auto& P = Properties;
    TRVAnsiString s;
    // The elements in the order of the schema's paragraph properties (a caller that adds the
    // paragraph's own page break or numbering asks for the parts before them on their own).
    if (P.Contains(rvpiKeepWithNext)) s += RVGetOOXMLOnOffTag("keepNext", FOptions.Contains(rvpaoKeepWithNext));
    if (P.Contains(rvpiKeepLinesTogether))
        s += RVGetOOXMLOnOffTag("keepLines", FOptions.Contains(rvpaoKeepLinesTogether));
    if (P.Contains(rvpiWidowOrphanControl))
        s += RVGetOOXMLOnOffTag("widowControl", FOptions.Contains(rvpaoWidowOrphanControl));
    // Border block: top, left, bottom, right, between.
    {
        const TRVBorder* B = FBorder.get();
        // A change of line style, width or colour concerns the whole border, so it writes every
        // side. A change of one offset writes just the side it belongs to.
        const bool anyMain = P.Contains(rvpiBorder_Style) || P.Contains(rvpiBorder_Width) ||
                             P.Contains(rvpiBorder_Color);
        const TRVRect* off = B->BorderOffsets();
        auto sideValue = [B](bool Visible, bool TopOrLeft) -> TRVAnsiString {
            // A side that is not visible is still written, as "none", which removes a line
            // inherited from a parent style.
            if (!Visible || B->Style() == rvbNone) return "none";
            switch (B->Style()) {
                case rvbSingle: return "single";
                case rvbDouble: return "double";
                case rvbTriple: return "triple";
                default: return ThickFirstOnSide(B->Style(), TopOrLeft) ? "thickThinMediumGap" : "thinThickMediumGap";
            }
        };
        auto element = [&](const char* Name, bool OffsetMember, bool Visible, bool TopOrLeft,
                           TRVStyleLength Offset) -> TRVAnsiString {
            if (!anyMain && !OffsetMember) return TRVAnsiString();
            TRVAnsiString e = TRVAnsiString("<w:") + Name + " w:val=\"" + sideValue(Visible, TopOrLeft) + "\"";
            if (P.Contains(rvpiBorder_Width)) {
                long double emu = ARVStyle ? ARVStyle->GetAsEMU(B->Width()) : B->Width();
                if (IsThick(B->Style())) emu *= 2;
                // w:sz counts eighths of a point, and a point is 12700 EMU. A width of 9525 EMU,
                // or 0.75 pt, gives 9525 * 8 / 12700 = 6, and a thick style doubles it to 12.
                e += " w:sz=" + q(RoundHalfEven(emu * 8 / 12700));
            }
            // w:space is in whole points and a point is 20 twips, so 90 twips become 4 after the
            // fraction is cut. A negative offset becomes 0.
            if (OffsetMember) e += " w:space=" + q(std::max<Int64>(tw(Offset) / 20, 0));
            if (P.Contains(rvpiBorder_Color)) e += " w:color=\"" + RVGetOOXMLColor(B->Color(), true) + "\"";
            return e + "/>";
        };
        const bool vt = B->VisibleBorders()->Top(), vb = B->VisibleBorders()->Bottom();
        TRVAnsiString blk;
        blk += element("top", P.Contains(rvpiBorder_BO_Top), vt, true, off->Top());
        blk += element("left", P.Contains(rvpiBorder_BO_Left), B->VisibleBorders()->Left(), true, off->Left());
        blk += element("bottom", P.Contains(rvpiBorder_BO_Bottom), vb, false, off->Bottom());
        blk += element("right", P.Contains(rvpiBorder_BO_Right), B->VisibleBorders()->Right(), false, off->Right());
        // The line between paragraphs shows when the top or the bottom border does. It takes its
        // offset and thick-line order from the top if that is visible, and from the bottom
        // otherwise.
        blk += element("between", P.Contains(rvpiCustom), vt || vb, vt, vt ? off->Top() : off->Bottom());
        // The wrapper is left out when no side was asked for, so an inherited border stays
        // untouched.
        if (!blk.empty()) s += "<w:pBdr>" + blk + "</w:pBdr>";
    }

    if (P.Contains(rvpiBackground_Color))
        s += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + RVGetOOXMLColor(FBackground->Color(), true) + "\"/>";

    if (P.Contains(rvpiTabs)) {
        TRVAnsiString blk;
        // A "clear" stop removes one that the paragraph would otherwise inherit at the same
        // position.
        auto clearTab = [&](const TRVTabInfo* t) { blk += "<w:tab w:val=\"clear\" w:pos=" + q(tw(t->Position())) + "/>"; };
        auto normalTab = [&](const TRVTabInfo* t) {
            blk += TRVAnsiString("<w:tab w:val=\"") + OOXMLTabAlign(t->Align()) + "\" w:pos=" + q(tw(t->Position()));
            if (!t->Leader().empty()) blk += TRVAnsiString(" w:leader=\"") + OOXMLTabLeader(t->Leader()) + "\"";
            blk += "/>";
        };
        if (!ParentTabs) {
            for (Integer i = 0; i < FTabs->Count(); ++i) {
                const TRVTabInfo* t = FTabs->Items(i);
                if (t->Position() <= MinAllowedTabPos) clearTab(t);
                else normalTab(t);
            }
        } else {
            // Works on a merged list so that the parent's stops are visited too. With parent stops
            // at 100 and 200, own stops at 200 and 300 and a lower minimum, 100 is cleared while
            // 200 and 300 are written as normal stops.
            TRVTabInfos all;
            all.Assign(ParentTabs);
            all.AddFrom(*FTabs);
            for (Integer i = 0; i < all.Count(); ++i) {
                const TRVTabInfo* t = all.Items(i);
                // A stop stays when it lies past the minimum and this style has one at that
                // position; the rest of the merged list is cleared.
                if (t->Position() > MinAllowedTabPos && FTabs->Find(t->Position()) >= 0) normalTab(t);
                else clearTab(t);
            }
        }
        if (!blk.empty()) s += "<w:tabs>" + blk + "</w:tabs>";
    }
    if (P.Contains(rvpiBiDiMode)) s += RVGetOOXMLOnOffTag("bidi", FBiDiMode == rvbdRightToLeft);
    // Spacing before, after and between lines are attributes of one element, so the element is
    // opened if any of them was asked for.
    if (P.Contains(rvpiSpaceBefore) || P.Contains(rvpiSpaceAfter) || P.Contains(rvpiLineSpacing) ||
        P.Contains(rvpiLineSpacingType)) {
        s += "<w:spacing";
        if (P.Contains(rvpiSpaceBefore)) s += " w:before=" + q(tw(GetSpaceBeforeOutsideBorder()));
        if (P.Contains(rvpiSpaceAfter)) s += " w:after=" + q(tw(GetSpaceAfterOutsideBorder()));
        if (P.Contains(rvpiLineSpacing) || P.Contains(rvpiLineSpacingType)) {
            switch (FLineSpacingType) {
                case rvlsPercent:
                    // Under the "auto" rule the value is in 240ths of a line, so 150 percent gives
                    // 360.
                    s += " w:lineRule=\"auto\" w:line=" + q(Int64(FLineSpacing) * 240 / 100);
                    break;
                case rvlsLineHeightAtLeast: s += " w:lineRule=\"atLeast\" w:line=" + q(tw(FLineSpacing)); break;
                // The rule attribute marks the height as exact, so the value keeps its sign here,
                // unlike the negated \sl in RTF.
                case rvlsLineHeightExact: s += " w:lineRule=\"exact\" w:line=" + q(tw(FLineSpacing)); break;
                default: break;
            }
        }
        s += "/>";
    }
    if (P.Contains(rvpiLeftIndent) || P.Contains(rvpiRightIndent) || P.Contains(rvpiFirstIndent)) {
        s += "<w:ind";
        if (P.Contains(rvpiLeftIndent)) s += " w:left=" + q(tw(FLeftIndent));
        if (P.Contains(rvpiRightIndent)) s += " w:right=" + q(tw(FRightIndent));
        if (P.Contains(rvpiFirstIndent)) {
            // A hanging indent is an attribute of its own with a positive size: a first indent of
            // -300 twips is written as w:hanging 300.
            if (FFirstIndent < 0) s += " w:hanging=" + q(-tw(FFirstIndent));
            else s += " w:firstLine=" + q(tw(FFirstIndent));
        }
        s += "/>";
    }
    if (P.Contains(rvpiContextualSpacing))
        s += RVGetOOXMLOnOffTag("contextualSpacing", FOptions.Contains(rvpaoContextualSpacing));
    // Under w:bidi readers take "left" as the paragraph's leading edge (the right margin) and
    // "right" as its trailing edge, and a missing w:jc as "left": the page's sides of a
    // right-to-left paragraph are written exchanged, and written whenever the direction is, since
    // the direction changes what an inherited w:jc means.
    if (P.Contains(rvpiAlignment) || P.Contains(rvpiBiDiMode)) {
        static const char* const words[] = {"left", "right", "center", "both", "distribute"};
        TRVAlignment al = FAlignment <= rvaDistribute ? FAlignment : rvaLeft;
        // Centred, justified and distributed text has no side to exchange. An unspecified
        // direction is left alone as well.
        if (FBiDiMode == rvbdRightToLeft && (al == rvaLeft || al == rvaRight)) al = al == rvaLeft ? rvaRight : rvaLeft;
        s += RVGetOOXMLValTag("jc", words[al]);
    }
    // Levels start at 0 in the file. A paragraph that is not a heading writes nothing, even when
    // the property was asked for.
    if (P.Contains(rvpiOutlineLevel) && IsHeading(9)) s += RVGetOOXMLIntValTag("outlineLvl", FOutlineLevel - 1);
    return s;
}

// Compares with BaseStyle as the text version does. IgnoreLeftAlignment matters only without a
// base. IgnoreStartIndents leaves out the first-line indent and the margin on the side where lines
// start, for a caller that sets these in another way.
void TCustomRVParaInfo::SaveCSSToStream(TStream* Stream, const TCustomRVParaInfo* BaseStyle, bool Multiline,
    bool IgnoreLeftAlignment, bool IgnoreStartIndents, TRVBiDiMode MainBiDiMode, const TRVAnsiString& Indent) const {
    TCSSDeclWriter w(Stream, Multiline, Indent);
    const TCustomRVParaInfo* B = BaseStyle;
    const TRVStyle* rvs = GetRVStyle();
    // Borrows the base's TRVStyle for unit conversion when this style has none; if neither has
    // one, lengths are written as pixels.
    if (!rvs && B) rvs = B->GetRVStyle();
    auto css = [rvs](TRVStyleLength v) { return rvs ? rvs->GetCSSSize(v) : RVIntToStrA(v) + "px"; };

    // Justified and distributed text share the CSS word "justify", and text-justify below tells
    // them apart.
    static const char* const AlignWords[] = {"left", "right", "center", "justify", "justify"};
    const TRVAlignment al = FAlignment <= rvaDistribute ? FAlignment : rvaLeft;
    if (B ? al != B->Alignment() : !(IgnoreLeftAlignment && al == rvaLeft)) {
        w.Write(TRVAnsiString("text-align: ") + AlignWords[al] + ";");
        // Written against a base because the base may be distributed, and its inter-character
        // spacing would otherwise stay in effect.
        if (al == rvaJustify && B) w.Write("text-justify: inter-word;");
        if (al == rvaDistribute) w.Write("text-justify: inter-character;");
    }
    // The last line has an alignment of its own only in justified or distributed text, so it is
    // stated when that alignment is new or the last-line setting changed.
    if ((al == rvaJustify || al == rvaDistribute) &&
        (!B || B->Alignment() != al || B->LastLineAlignment() != FLastLineAlignment)) {
        static const char* const LastWords[] = {"auto", "left", "right", "center", "justify"};
        w.Write(TRVAnsiString("text-align-last: ") +
                LastWords[FLastLineAlignment <= rvllaJustify ? FLastLineAlignment : 0] + ";");
    }
    if (B ? FBiDiMode != B->BiDiMode() : FBiDiMode != rvbdUnspecified)
        w.Write("direction: " + RVGetCSSDirection(FBiDiMode) + ";");
    if (!IgnoreStartIndents && (!B || FFirstIndent != B->FirstIndent()))
        w.Write("text-indent: " + css(FFirstIndent) + ";");

    const bool lsDiffers = B && (B->LineSpacingType() != FLineSpacingType || B->LineSpacing() != FLineSpacing);
    switch (FLineSpacingType) {
        case rvlsPercent:
            if (B ? lsDiffers : FLineSpacing != 100) {
                // The percentage is scaled by 1.2 and held in whole hundredths: 100 gives 120,
                // written as "1.20", and 150 gives "1.80".
                Int64 v = Int64(FLineSpacing) * 12 / 10;
                Int64 a = v < 0 ? -v : v;
                TRVAnsiString frac = RVIntToStrA(a % 100);
                // A single-digit fraction needs its leading zero: spacing of 85 gives 102, which
                // must read "1.02" and not "1.2".
                if (frac.size() < 2) frac = "0" + frac;
                w.Write("line-height: " + TRVAnsiString(v < 0 ? "-" : "") + RVIntToStrA(a / 100) + "." + frac + ";");
            }
            break;
        // The CSS line-height property has no "at least" form, so the minimum and the exact height
        // produce the same declaration.
        case rvlsLineHeightAtLeast:
        case rvlsLineHeightExact:
            if (!B || lsDiffers) w.Write("line-height: " + css(FLineSpacing) + ";");
            break;
        default: break;
    }

    // Options: with a base style, only those that differ from it.
    auto option = [&](TRVParaOption O, std::initializer_list<const char*> On, std::initializer_list<const char*> Off) {
        // baseHas is false without a base, so the Off list is written only to undo an option that
        // the base has.
        const bool has = FOptions.Contains(O), baseHas = B && B->Options().Contains(O);
        if (B && has == baseHas) return;
        if (has) for (const char* d : On) w.Write(d);
        else if (baseHas) for (const char* d : Off) w.Write(d);
    };
    option(rvpaoNoWrap, {"white-space: nowrap;"}, {"white-space: normal;"});
    option(rvpaoKeepLinesTogether, {"break-inside: avoid;"}, {"break-inside: auto;"});
    option(rvpaoKeepWithNext, {"break-after: avoid;"}, {"break-after: auto;"});
    option(rvpaoWidowOrphanControl, {"widows: 2;", "orphans: 2;"}, {"widows: 1;", "orphans: 1;"});

    const TRVBorder* Bd = FBorder.get();
    if (BorderDrawn(Bd)) {
        // A difference in any part of the border restates the whole of it. The style shorthand
        // sets all four sides, so a side that the base had hidden comes back unless it is hidden
        // again below.
        if (!B || !Bd->IsEqual(*B->Border())) {
            w.Write("border-color: " + RVGetCSSColor(Bd->Color()) + ";");
            // Triple and thick borders have no direct CSS counterpart and are shown as double
            // lines.
            w.Write(TRVAnsiString("border-style: ") + (Bd->Style() == rvbSingle ? "solid" : "double") + ";");
            w.Write("border-width: " + css(Bd->GetTotalWidth()) + ";");
            // The hidden sides must follow the shorthands above, which would otherwise switch them
            // on again.
            if (!Bd->VisibleBorders()->Top()) w.Write("border-top: none;");
            if (!Bd->VisibleBorders()->Right()) w.Write("border-right: none;");
            if (!Bd->VisibleBorders()->Bottom()) w.Write("border-bottom: none;");
            if (!Bd->VisibleBorders()->Left()) w.Write("border-left: none;");
        }
    } else if (B && BorderDrawn(B->Border())) {
        w.Write("border: none;");
    }

    const TRVColor bg = FBackground->Color();
    if (B ? bg != B->Background()->Color() : bg != rvclNone) w.Write("background: " + RVGetCSSColor(bg) + ";");
    // Must come after the background shorthand, which resets the background colour and would wipe
    // out the opacity.
    if (bg != rvclNone &&
        (B ? FBackground->Opacity() != B->Background()->Opacity() : FBackground->Opacity() != 100000))
        w.Write("background-color: " + RVGetCSSColorWithOpacity(bg, FBackground->Opacity()) + ";");

    // Padding is worked out first because CSSMargin subtracts it, and each margin must use the
    // padding of its own style.
    const TSides pad = CSSPadding(this, MainBiDiMode), basePad = CSSPadding(B, MainBiDiMode);
    if (!B || !(pad == basePad))
        w.Write("padding: " + css(pad.Top) + " " + css(pad.Right) + " " + css(pad.Bottom) + " " + css(pad.Left) + ";");
    const TSides mar = CSSMargin(this, pad), baseMar = CSSMargin(B, basePad);
    if (!B || !(mar == baseMar)) {
        // The margin shorthand would also set the start side, so the other three are written one
        // by one. That side is the right in a right-to-left paragraph and the left otherwise.
        if (IgnoreStartIndents) {
            const bool rtl = EffectiveRTL(this, MainBiDiMode);
            if (rtl) w.Write("margin-left: " + css(mar.Left) + ";");
            w.Write("margin-top: " + css(mar.Top) + ";");
            if (!rtl) w.Write("margin-right: " + css(mar.Right) + ";");
            w.Write("margin-bottom: " + css(mar.Bottom) + ";");
        } else {
            w.Write("margin: " + css(mar.Top) + " " + css(mar.Right) + " " + css(mar.Bottom) + " " + css(mar.Left) + ";");
        }
    }
}
