// The DOCX reader's fields (simple and complex fields with their field stack, the field
// processors, collected results), hyperlinks, and the objects found in runs: DrawingML pictures
// and text boxes, VML pictures, horizontal lines and text boxes.
#include <algorithm>
#include <string_view>

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_word/fmxRVDocXReader.h"
#include "rtl/Failures.h"

namespace {

using S = TRVUnicodeString;
// The SVG element is looked up by namespace and local name, unlike the children that drawingChild
// finds by their prefixed names.
constexpr std::string_view SvgNS = "http://schemas.microsoft.com/office/drawing/2016/SVG/main";

using namespace RVDocXNodes;
// Children of the drawing vocabularies are found by their qualified names.
inline TRVXMLNode drawingChild(const TRVXMLNode& Node, std::string_view Name) { return child(Node, Name, {}); }

// Changes A to Z alone, so relation ids that differ in the case of other letters stay different
// keys.
S asciiLower(S Text) {
    for (char16_t& c : Text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return Text;
}

// A field code upper-cased, without leading blanks and control characters.
S normalizedCode(const S& Code) {
    size_t i = 0;
    while (i < Code.size() && Code[i] <= u' ') ++i;
    // For a code of nothing but blanks, i equals the size here and substr gives an empty string
    // instead of throwing.
    S r = Code.substr(i);
    for (char16_t& c : r)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    return r;
}

// Expects the result of normalizedCode, since the comparison is with upper-case words at the very
// start. PAGEREF needs its own test because it does not begin with REF.
bool isHypertextCode(const S& Normalized) {
    return startsWith(Normalized, u"HYPERLINK") || startsWith(Normalized, u"REF") || startsWith(Normalized, u"PAGEREF");
}

// Works on the half-open range from b to e. The second loop stops at b, so a text of blanks alone
// ends with b equal to e and gives an empty string.
S trimmed(const S& Text) {
    size_t b = 0, e = Text.size();
    while (b < e && Text[b] <= u' ') ++b;
    while (e > b && Text[e - 1] <= u' ') --e;
    return Text.substr(b, e - b);
}

// A length of a VML style in EMU; false when absent or not a length.
bool styleLength(const TRVStringList* Style, const char16_t* Name, Integer& EMU) {
    // A null style list counts as a style without the length, so callers can pass the list without
    // testing it first.
    return Style && RVParseCSSLength(Style->GetUnicodeValue(Name), EMU);
}

TRVColor cssColor(const S& Text) {
    fmx::TAlphaColor color = 0;
    // The colour is set back to 0 after a failed parse, so a half-parsed text leaves no stray
    // value behind.
    if (!RVParseCSSColor(Text, color)) color = 0;
    return color;
}

}  // namespace

// ---------------------------------------------------------------- the field stack

Integer TRVDocXReader::GetCurFieldState() const {
    // The last entry of FFields is the innermost open field. Its integer object holds the state,
    // and 0 is returned when the stack is empty.
    const Integer n = FFields->Count();
    return n == 0 ? 0 : FFields->GetIntObject(n - 1);
}

String TRVDocXReader::GetCurFieldCode() {
    const Integer n = FFields->Count();
    return n == 0 ? String() : FFields->GetUnicodeString(n - 1);
}

// FHypertextFieldAt runs parallel to FFields. Each entry holds the index of the nearest hypertext
// field at that level or below it in the stack, or -1, so the last entry answers without a search.
bool TRVDocXReader::IsCurHypertext() { return !FHypertextFieldAt.empty() && FHypertextFieldAt.back() >= 0; }

bool TRVDocXReader::GetCurHypertextFieldCode(String& Code) {
    Code.clear();
    if (!IsCurHypertext()) return false;
    // The code may belong to an outer field: text inside a PAGE field nested in a HYPERLINK still
    // gets the code of the HYPERLINK.
    Code = trimmed(FFields->GetUnicodeString(FHypertextFieldAt.back()));
    return true;
}

// Works as GetCurHypertextFieldCode does, through the parallel index of merge fields, but returns
// the code with its blanks untouched.
bool TRVDocXReader::GetCurMergeFieldCode(String& Code) {
    Code.clear();
    if (FMergeFieldAt.empty() || FMergeFieldAt.back() < 0) return false;
    Code = FFields->GetUnicodeString(FMergeFieldAt.back());
    return true;
}

// Brings both index vectors in line with FFields and must run after each change of the stack or of
// the top code. Only the top entry is computed, because the entries below depend on fields that
// have not changed. With HYPERLINK, PAGE and MERGEFIELD on the stack, the hypertext entries are 0,
// 0, 0 and the merge entries are -1, -1, 2.
void TRVDocXReader::IndexInnermostField() {
    const Integer n = FFields->Count();
    FHypertextFieldAt.resize(size_t(n), -1);
    FMergeFieldAt.resize(size_t(n), -1);
    if (n == 0) return;
    // The field kind is decided by the code's start.
    const S& full = FFields->GetUnicodeString(n - 1);
    // Leading blanks are skipped before the cut to 16 characters, or a code with many of them
    // would lose its keyword. Sixteen is enough for the longest keyword tested, MERGEFIELD with 10
    // letters, and keeps the cost constant while the code grows run by run.
    size_t lead = 0;
    while (lead < full.size() && full[lead] <= u' ') ++lead;
    const S code = normalizedCode(full.substr(lead, 16));
    // A field of another kind takes over the entry of the field around it, which is how an outer
    // link stays in force inside nested fields.
    FHypertextFieldAt[size_t(n - 1)] = isHypertextCode(code) ? n - 1 : n > 1 ? FHypertextFieldAt[size_t(n - 2)] : -1;
    FMergeFieldAt[size_t(n - 1)] = startsWith(code, u"MERGEFIELD") ? n - 1 : n > 1 ? FMergeFieldAt[size_t(n - 2)] : -1;
}

// Code may be empty, as it is for a complex field at its begin mark. The field then counts as
// neither kind until AppendToFieldCode supplies its keyword, and takes over the entries of the
// level below.
void TRVDocXReader::PushField(const String& Code, Integer State) {
    FFields->AddUnicodeStringWithInt(Code, State);
    IndexInnermostField();
}

void TRVDocXReader::AppendToFieldCode(const String& Text) {
    const Integer n = FFields->Count();
    // An instruction is a short command; one spread over a huge number of runs stops growing
    // at this length, so that gathering it stays linear.
    constexpr size_t MaxFieldCode = 32768;
    // The length is tested before the text is added, so the last piece accepted can pass the
    // limit: 32700 characters plus a piece of 100 give 32800, and later pieces are dropped whole.
    if (n == 0 || FFields->GetUnicodeString(n - 1).size() >= MaxFieldCode) return;
    FFields->SetUnicodeString(n - 1, FFields->GetUnicodeString(n - 1) + Text);
    // The kind can change with each piece: "HYPER" followed by "LINK" is recognized only after the
    // second one.
    IndexInnermostField();
}

// Count is the number of fields to keep, not the number to remove. Readers note the stack's size
// before they push and pass it back here, which removes whatever was opened since. A negative
// value empties the stack, and a value above the present size removes nothing.
void TRVDocXReader::CutFields(Integer Count) {
    while (FFields->Count() > std::max<Integer>(Count, 0)) FFields->Delete(FFields->Count() - 1);
    IndexInnermostField();
}

// Target "page", bookmark "top" and tooltip "Go" give HYPERLINK "page" \l "top" \o "Go". With
// neither target nor bookmark the result is empty, even if there is a tooltip, and callers take
// that as no link to push.
String TRVDocXReader::MakeHyperlinkFieldCode(const String& Target, const String& Bookmark, const String& Tooltip) {
    if (Target.empty() && Bookmark.empty()) return {};
    String code = u"HYPERLINK";
    if (!Target.empty()) code += u" \"" + Target + u"\"";
    if (!Bookmark.empty()) code += u" \\l \"" + Bookmark + u"\"";
    if (!Tooltip.empty()) code += u" \\o \"" + Tooltip + u"\"";
    return code;
}

String TRVDocXReader::MakeHyperlinkFieldCodeFromRelation(const String& RelId, const String& Bookmark,
                                                         const String& Tooltip) {
    // An id that is not found gives an empty target, so a link that has just a bookmark still
    // becomes a field.
    return MakeHyperlinkFieldCode(LookupRelation(FCurrentHyperlinks, RelId), Bookmark, Tooltip);
}

TRVUnicodeString TRVDocXReader::LookupRelation(const TRVStringList* List, const TRVUnicodeString& Id) {
    if (!List || Id.empty()) return {};
    // One index per list, built on its first look-up after the list was read (the first entry
    // of an id wins, ids compared without letter case), so that a document with many links or
    // pictures reads in linear time.
    auto [it, added] = FRelationIndex.try_emplace(List);
    // The index is keyed by the list's address and filled once. Entries added to a list after its
    // first look-up are not found while that index exists, so a list has to be complete before it
    // is used here.
    if (added)
        for (Integer i = 0; i < List->Count(); ++i)
            it->second.try_emplace(asciiLower(List->GetUnicodeName(i)), List->GetUnicodeValueFromIndex(i));
    auto found = it->second.find(asciiLower(Id));
    // An unknown id gives an empty string, the same as an empty id or a null list, so callers need
    // a single test for a missing target.
    return found == it->second.end() ? S() : found->second;
}

// ---------------------------------------------------------------- field processors

bool TRVDocXReader::ProcessSymbolField(TRVRTFPosition& Position) {
    // The -1 means that the field names no size. The size and an empty font name are tested below,
    // so the run's own values stay in force when the field leaves them out.
    Integer code = 0, sizeDouble = -1;
    bool isUnicode = false;
    String fontName;
    try {
        if (!ParseSymbolField(code, isUnicode, sizeDouble, fontName)) return false;
    } catch (...) {
        // When InputFailureOnly returns, a code that could not be parsed makes the field
        // unhandled, and ReadFieldChar then marks its stored result to be shown.
        rtl::InputFailureOnly();
        return false;
    }
    S text;
    if (isUnicode) {
        // Surrogates, D800 to DFFF, are halves of UTF-16 pairs and not characters, and 10FFFF is
        // the last code point. Other values outside the range, zero included, leave the field
        // unhandled.
        if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        text = RVCodePointToUnicode(static_cast<Cardinal>(code));
    } else if (code >= 0 && code <= 255) {
        // Without the Unicode switch the code is one byte of ANSI text, so 183 is converted while
        // 300 is refused.
        text = RVAnsiToUnicode(0, TRVAnsiString(1, static_cast<char>(code)));
    } else {
        return false;
    }
    // This record is shared with the text that follows the field, so the three values changed for
    // the symbol are saved first and put back afterwards.
    TRVRTFCharProperties* chars = FCurCharProperties.get();
    const Integer savedSize = chars->SizeDoubleNormal();
    const String savedName = chars->FontNameDef();
    const bool savedCS = chars->IsCS();
    // The character is shown in the field's font and size, which live in the normal (not the
    // complex-script) values of the record.
    chars->SetIsCS(false);
    if (sizeDouble > 0) chars->SetSizeDoubleNormal(sizeDouble);
    if (!fontName.empty()) chars->SetFontNameDef(fontName);
    // Used on both ways out, so the symbol's font does not leak into later text even when NewText
    // throws.
    auto restore = [&] {
        chars->SetSizeDoubleNormal(savedSize);
        chars->SetFontNameDef(savedName);
        chars->SetIsCS(savedCS);
    };
    try {
        NewText(text, Position);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return true;
}

bool TRVDocXReader::ProcessSeqField(TRVRTFPosition& Position) {
    String name;
    TRVRTFSeqType type;
    bool reset = false;
    Integer start = 0;
    // The type has no value until the parser succeeds, so it must not be read before this test.
    if (!ParseSeqField(name, type, reset, start)) return false;
    return DoNewSeq(Position, name, type, reset, start);
}

bool TRVDocXReader::ProcessPageField(TRVRTFPosition& Position) {
    bool isPageNumber = false;
    TRVRTFPageNumberType type;
    if (!ParsePageField(isPageNumber, type)) return false;
    // One parser serves both kinds of field, and isPageNumber picks between the current page's
    // number and the number of pages.
    return isPageNumber ? DoNewPageNumber(Position, type) : DoNewPageCount(Position, type);
}

bool TRVDocXReader::ProcessDocPropertyPagesField(TRVRTFPosition& Position) {
    if (!IsDocPropertyPagesField()) return false;
    // No number format is parsed for this field, so the count is inserted as decimal.
    return DoNewPageCount(Position, rtf_pntDecimal);
}

// Asks the application about the field before its result is read: OnField gets the code, an empty
// result and true. Skip reports the field as handled. Collecting returns false on purpose, because
// the result must still be read to be gathered, and EndCollectedField makes the second call, with
// false and the text.
bool TRVDocXReader::ProcessCustomField(TRVRTFPosition& Position) {
    if (!OnField) return false;
    TRVRTFFieldResultMode mode = rtf_frm_Insert;
    OnField(this, GetCurFieldCode(), String(), Position, true, mode);
    switch (mode) {
        case rtf_frm_Skip: return true;
        case rtf_frm_CollectText:
            FCollectingText = true;
            // Makes the first piece of collected text resolve its run's formatting, in
            // ReadCollectedRun.
            FCollectingTextFirst = true;
            FCollectedText.clear();
            return false;
        default: return false;
    }
}

// Closes what ProcessCustomField started. The mode set by the handler in this second call is not
// used, and the collecting state is cleared even if no handler is assigned, so later runs are read
// normally again.
void TRVDocXReader::EndCollectedField(const String& Code, TRVRTFPosition& Position) {
    if (OnField) {
        TRVRTFFieldResultMode mode = rtf_frm_Insert;
        const String result = FCollectedText;
        OnField(this, Code, result, Position, false, mode);
    }
    FCollectingText = false;
    FCollectingTextFirst = false;
    FCollectedText.clear();
}

// ---------------------------------------------------------------- complex and simple fields

void TRVDocXReader::ReadFieldChar(const TRVXMLNode& FldChar, const TRVXMLNode&, TRVRTFPosition& Position) {
    // A complex field passes through the stack in steps: begin pushes an empty code, instruction
    // text is appended to it, separate processes the field and records how its result is treated,
    // and end removes it.
    const S type = attr(FldChar, "w:fldCharType");
    const Integer state = GetCurFieldState();
    if (type == u"begin") {
        // A field begun inside a handled or skipped one is itself skipped. Its separate and end
        // marks then process nothing, but it still takes a level, so that its end does not remove
        // the outer field.
        PushField({}, state == fsHandled || state == fsSkipped ? fsSkipped : fsInstruction);
    } else if (type == u"separate") {
        // Ignores a second separate mark, and one that belongs to a skipped field, so a field is
        // not processed twice.
        if (state != fsInstruction) return;
        // The level is noted before processing, and the state goes to that level only if it still
        // exists, because the stack may change while the field is processed.
        const Integer index = FFields->Count() - 1;
        const bool handled = ProcessField(Position);
        if (index < FFields->Count()) FFields->SetIntObject(index, handled ? fsHandled : fsResultShown);
    } else if (type == u"end") {
        // An end with no open field ends nothing.
        if (FFields->Count() == 0) return;
        // A field that ends without a separate mark has no stored result and has not been
        // processed yet, so this is done now.
        if (state == fsInstruction) {
            // Starts from the paragraph's character formatting, so the inserted result does not
            // take over what the last run of the field left in the record.
            FCurCharProperties->Assign(FParaCharProperties.get());
            // The code is copied while the field is surely on top of the stack, since ProcessField
            // may change it.
            const String code = GetCurFieldCode();
            ProcessField(Position);
            // No result text can follow, so a handler that asked for collecting gets its closing
            // call at once.
            if (FCollectingText) EndCollectedField(code, Position);
        }
        CutFields(FFields->Count() - 1);
    }
}

// Reads a run while the result of a custom field is being gathered: text goes to FCollectedText
// instead of into the document.
void TRVDocXReader::ReadCollectedRun(const TRVXMLNode& R, TRVRTFPosition& Position) {
    if (GetCurFieldState() == fsResultShown)
        if (TRVXMLNode fldChar = child(R, "w:fldChar"); fldChar && attr(fldChar, "w:fldCharType") == u"end") {
            // The code is read from the top of the stack, so the handler must be called before the
            // field is removed. A simple field has another state and is closed by ReadSimpleField
            // instead.
            EndCollectedField(GetCurFieldCode(), Position);
            CutFields(FFields->Count() - 1);
            return;
        }
    for (TRVXMLNode c = RVGetXMLFirstChild(R); c; c = c.NextSibling()) {
        if (!isElement(c)) continue;
        const std::string_view name = qname(c);
        if (name == "w:t" || name == "w:tab" || name == "w:ptab" || name == "w:noBreakHyphen" ||
            name == "w:softHyphen") {
            // Formatting is resolved for the first run with text and left alone for later ones, so
            // the collected text has one formatting, that of its beginning.
            if (FCollectingTextFirst) {
                ReadRun_ResolveRunProperties(R);
                FCollectingTextFirst = false;
            }
            // Marks that are elements in the file become characters: U+2011 for the non-breaking
            // hyphen, U+00AD for the soft hyphen and a tab for both kinds of tab.
            if (name == "w:t") FCollectedText += RVGetXMLText(c);
            else if (name == "w:noBreakHyphen") FCollectedText += u"\u2011";
            else if (name == "w:softHyphen") FCollectedText += u"\u00AD";
            else FCollectedText += u"\t";
        } else if (name == "mc:AlternateContent") {
            ReadAlternateContent(c, Position);
        }
        // Reading a child can end the collecting. The rest of the run is then left out instead of
        // being added to a text already handed over.
        if (!FCollectingText) return;
    }
}

// A simple field holds its code in an attribute and its result as child content, so it is opened,
// processed and closed within this one call.
void TRVDocXReader::ReadSimpleField(const TRVXMLNode& Node, TRVRTFPosition& Position) {
    const Integer count = FFields->Count();
    const S instr = attr(Node, "w:instr");
    if (!instr.empty()) PushField(instr, fsResultAsContent);
    try {
        // True means that the field has produced its own output, or is to be skipped, so the
        // stored content must not be read as well. False shows that content, or gathers it when
        // the handler asked for the text.
        if (!ProcessField(Position)) {
            ReadParagraphContent(Node, Position);
            if (FCollectingText) EndCollectedField(instr, Position);
        }
    } catch (...) {
        // Removes the fields opened since the start before passing the failure on, so an outer
        // reader that catches it finds its own field on top.
        CutFields(count);
        throw;
    }
    CutFields(count);
}

void TRVDocXReader::ReadHyperlink(const TRVXMLNode& Node, TRVRTFPosition& Position) {
    const Integer count = FFields->Count();
    // The element is turned into the code of an equivalent HYPERLINK field, so links of both forms
    // are found through the same field stack. With an empty code nothing is pushed and the content
    // is read as plain text.
    const S code = MakeHyperlinkFieldCodeFromRelation(attr(Node, "r:id"), attr(Node, "w:anchor"), attr(Node, "w:tooltip"));
    if (!code.empty()) PushField(code, fsResultAsContent);
    try {
        ReadParagraphContent(Node, Position);
    } catch (...) {
        CutFields(count);
        throw;
    }
    CutFields(count);
}

// ---------------------------------------------------------------- pictures

std::unique_ptr<TRVGraphicFM> TRVDocXReader::LoadPackagePicture(const TRVUnicodeString& Target) {
    // Target is taken relative to the word folder: "media/image1.png" is looked up as
    // "word/media/image1.png". Null is returned when there is no archive, no target, no such part
    // or no loadable picture, and callers then insert nothing.
    if (!FZip || Target.empty()) return nullptr;
    try {
        // Only parts of the package: the name is looked up in the archive, never on disk.
        std::unique_ptr<TRVMemoryStream> stream =
            FZip->ExtractFile(RVNormalizeOOXMLPartName(RVUnicodeToUTF8(u"word/" + Target)));
        if (!stream) return nullptr;
        // The loader reads from the current position, so the stream is rewound first.
        stream->SetPosition(0);
        return RVGetGraphicHandler()->LoadFromStream(stream.get());
    } catch (...) {
        rtl::InputFailureOnly();
        return nullptr;
    }
}

void TRVDocXReader::ReadDrawing(const TRVXMLNode& Drawing, TRVRTFPosition& Position) {
    TRVXMLNode anchor = drawingChild(Drawing, "wp:inline");
    if (!anchor) anchor = drawingChild(Drawing, "wp:anchor");
    if (!anchor) return;
    // These chained look-ups rely on an empty node giving an empty child, so a missing level ends
    // in a failed test below.
    TRVXMLNode data = drawingChild(drawingChild(anchor, "a:graphic"), "a:graphicData");
    // A picture is tried before a text box, and a drawing that holds neither is passed over.
    if (drawingChild(data, "pic:pic")) ReadDrawingPicture(anchor, Position);
    else if (drawingChild(drawingChild(data, "wps:wsp"), "wps:txbx")) ReadDrawingTextBox(anchor, Position);
}

void TRVDocXReader::ReadDrawingPicture(const TRVXMLNode& Anchor, TRVRTFPosition& Position) {
    if (!OnNewPicture) return;
    auto pict = std::make_unique<TRVRTFPicture>();
    pict->SetShpPict(true);
    // The picture's own link may be pushed as a field below. It has to stay open until
    // OnNewPicture has been called and is then cut back to this count.
    const Integer count = FFields->Count();
    try {
        pict->SetMarginLeftEMU(RVGetOOXMLIntAttr(Anchor, "distL", 0));
        pict->SetMarginTopEMU(RVGetOOXMLIntAttr(Anchor, "distT", 0));
        pict->SetMarginRightEMU(RVGetOOXMLIntAttr(Anchor, "distR", 0));
        pict->SetMarginBottomEMU(RVGetOOXMLIntAttr(Anchor, "distB", 0));
        TRVXMLNode extent = drawingChild(Anchor, "wp:extent");
        // An inch has 914400 EMU and 1440 twips, so dividing by 635 converts one to the other. A
        // cx of 914400 becomes 1440, and anything under 635 becomes 0.
        const Integer w = RVGetOOXMLIntAttr(extent, "cx", 0) / 635, h = RVGetOOXMLIntAttr(extent, "cy", 0) / 635;
        pict->SetPicWGoalTw(w);
        pict->SetPicHGoalTw(h);
        // The suggested size is set only when both sides are known, since one side alone does not
        // give a size.
        if (w != 0 && h != 0) {
            pict->SetSuggestedWidthTw(w);
            pict->SetSuggestedHeightTw(h);
        }
        if (TRVXMLNode docPr = drawingChild(Anchor, "wp:docPr")) {
            pict->SetAltText(attr(docPr, "descr"));
            if (TRVXMLNode link = drawingChild(docPr, "a:hlinkClick")) {
                const S code = MakeHyperlinkFieldCodeFromRelation(attr(link, "r:id"), {}, attr(link, "tooltip"));
                if (!code.empty()) PushField(code, fsResultAsContent);
            }
        }
        // Inline is the default, and only an anchored picture aligned left or right departs from
        // it. A centred one stays inline.
        pict->SetAlignH(rtf_pa_Inline);
        if (qname(Anchor) == "wp:anchor")
            if (TRVXMLNode align = drawingChild(drawingChild(Anchor, "wp:positionH"), "wp:align")) {
                const S a = RVGetXMLText(align);
                if (a == u"left") pict->SetAlignH(rtf_pa_Left);
                else if (a == u"right") pict->SetAlignH(rtf_pa_Right);
            }
        TRVXMLNode pic = drawingChild(drawingChild(drawingChild(Anchor, "a:graphic"), "a:graphicData"), "pic:pic");
        // The picture's own description is a fallback for a drawing whose docPr gives none.
        if (pict->AltText().empty()) pict->SetAltText(attr(drawingChild(drawingChild(pic, "pic:nvPicPr"), "pic:cNvPr"), "descr"));
        TRVXMLNode spPr = drawingChild(pic, "pic:spPr");
        pict->SetBackgroundColor(
            RVParseOOXMLHexColor(attr(drawingChild(drawingChild(spPr, "a:solidFill"), "a:srgbClr"), "val"), 0));
        TRVXMLNode ln = drawingChild(spPr, "a:ln");
        // Negative widths are raised to 0 before the cast, because as an unsigned number they
        // would become huge.
        const Integer lineWidth = std::max<Integer>(RVGetOOXMLIntAttr(ln, "w", 0), 0);
        pict->SetBorderWidthEMU(static_cast<Cardinal>(lineWidth));
        if (lineWidth != 0)
            pict->SetBorderColor(RVParseOOXMLHexColor(attr(drawingChild(drawingChild(ln, "a:solidFill"), "a:srgbClr"), "val"), 0));
        TRVXMLNode blip = drawingChild(drawingChild(pic, "pic:blipFill"), "a:blip");
        S target;
        if (blip && RVGetGraphicHandler()->GetGraphicClassByType(rvgtSVG)) {
            // The SVG of a picture that also has a raster form, when SVG pictures can be shown.
            for (TRVXMLNode ext = RVGetXMLFirstChild(drawingChild(blip, "a:extLst")); ext; ext = ext.NextSibling()) {
                if (!isElement(ext)) continue;
                if (TRVXMLNode svg = RVFindXMLChildA(ext, "svgBlip", SvgNS)) {
                    target = LookupRelation(FCurrentImages, attr(svg, "r:embed"));
                    break;
                }
            }
        }
        // Reached with an empty target when there is no SVG form, when SVG cannot be shown or when
        // its relation is missing. The ordinary embedded picture is used then.
        if (target.empty() && blip) target = LookupRelation(FCurrentImages, attr(blip, "r:embed"));
        std::unique_ptr<TRVGraphicFM> graphic = LoadPackagePicture(target);
        if (graphic) {
            bool inserted = false;
            // Ownership of the graphic passes to the handler here, so it must not be used
            // afterwards. The position changes only if the handler reports that the picture was
            // inserted.
            OnNewPicture(this, pict.get(), std::move(graphic), Position, String(), inserted);
            if (inserted) Position = rtf_ts_ContinuePara;
        }
    } catch (...) {
        CutFields(count);
        throw;
    }
    CutFields(count);
}

void TRVDocXReader::ReadTextBoxContent(const TRVXMLNode& Content) {
    ReadSubDocument(FTextBoxDepth, [&] { ReadBlockContent(Content, false); });
}

// Reads nested content as if it stood alone. The formatting, table style, conditional flags and
// paragraph context are saved, Read runs with Depth one higher, and all of it is put back whether
// Read returns or throws.
void TRVDocXReader::ReadSubDocument(Integer& Depth, const std::function<void()>& Read) {
    TRVDocXState state;
    state.Store(FormattingRefs());
    TRVOOXMLTableStyle* savedStyle = FCurTableStyle;
    const TRVOOXMLCnfStyle savedFlags = FCurCnfStyle;
    const Integer savedContext = FParaCharsContext;
    // A box inside a table cell must not take the style or conditional formatting of that
    // surrounding table.
    FCurTableStyle = nullptr;
    FCurCnfStyle = {};
    ++Depth;
    auto restore = [&] {
        --Depth;
        FCurTableStyle = savedStyle;
        FCurCnfStyle = savedFlags;
        state.Restore(FormattingRefs());
        FParaCharsContext = savedContext;
    };
    try {
        Read();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TRVDocXReader::ReadDrawingTextBox(const TRVXMLNode& Anchor, TRVRTFPosition& Position) {
    if (!OnTextBox) return;
    auto box = std::make_unique<TRVRTFTextBox>();
    RVReadDrawingHorizontalPosition(Anchor, box.get());
    RVReadDrawingVerticalPosition(Anchor, box.get());
    RVReadDrawingExtent(Anchor, box.get());
    // An absent behindDoc places the box above the text, and an absent layoutInCell keeps it
    // relative to the cell, because only "1" and "0" select the other choice.
    box->BoxPosition()->SetPositionInText(attr(Anchor, "behindDoc") == u"1" ? rvrtfpitBelowText : rvrtfpitAboveText);
    box->BoxPosition()->SetRelativeToCell(attr(Anchor, "layoutInCell") != u"0");
    TRVXMLNode wsp = drawingChild(drawingChild(drawingChild(Anchor, "a:graphic"), "a:graphicData"), "wps:wsp");
    RVReadDrawingShapeProperties(drawingChild(wsp, "wps:spPr"), box.get(), FColorSchemeMapping.get());
    RVReadDrawingBodyProperties(drawingChild(wsp, "wps:bodyPr"), box.get());
    // The box must be filled in before this call. End follows with the same object even when
    // reading the content fails, so the handler can pair the two. A failure in Start itself raises
    // no End.
    OnTextBox(this, rtf_tbe_Start, Position, box.get());
    try {
        if (TRVXMLNode content = child(drawingChild(wsp, "wps:txbx"), "w:txbxContent")) ReadTextBoxContent(content);
    } catch (...) {
        OnTextBox(this, rtf_tbe_End, Position, box.get());
        throw;
    }
    OnTextBox(this, rtf_tbe_End, Position, box.get());
    Position = rtf_ts_ContinuePara;
}

// ---------------------------------------------------------------- VML

void TRVDocXReader::ReadVMLPict(const TRVXMLNode& Pict, TRVRTFPosition& Position) {
    // A rectangle that is not a horizontal line falls through to the search for a shape.
    if (TRVXMLNode rect = drawingChild(Pict, "v:rect"))
        if (ReadVMLHorizontalLine(rect)) {
            // What follows the line begins a new paragraph, whereas a picture or text box
            // continues the current one.
            Position = rtf_ts_NewPara;
            return;
        }
    TRVXMLNode shape = drawingChild(Pict, "v:shape");
    if (!shape) return;
    if (drawingChild(shape, "v:imagedata")) ReadVMLPicture(shape, Position);
    else if (drawingChild(shape, "v:textbox")) ReadVMLTextBox(shape, Position);
}

bool TRVDocXReader::ReadVMLHorizontalLine(const TRVXMLNode& Rect) {
    if (attr(Rect, "o:hr") != u"t") return false;
    // Without a handler the rectangle still counts as a line, so the caller does not go on to look
    // for a shape.
    if (!OnNewHorizontalLine) return true;
    // Word may write a bracketed index after the colour, so just the first word is parsed.
    const TRVColor color = cssColor(RVGetFirstWord(attr(Rect, "fillcolor")));
    // Shading is on unless it is switched off, so a missing attribute gives a three-dimensional
    // line.
    const bool threeD = attr(Rect, "o:hrnoshade") != u"t";
    std::unique_ptr<TRVStringList> style;
    RVParseVMLStyle(attr(Rect, "style"), style);
    Integer width = 9525;  // one pixel at 96 per inch
    Integer h;
    // The height of the rectangle is the thickness of the line: 1.5pt gives 19050 EMU.
    if (styleLength(style.get(), u"height", h)) width = h;
    OnNewHorizontalLine(this, color, threeD, width);
    return true;
}

void TRVDocXReader::ReadVMLPicture(const TRVXMLNode& Shape, TRVRTFPosition& Position) {
    if (!OnNewPicture) return;
    auto pict = std::make_unique<TRVRTFPicture>();
    pict->SetShpPict(true);
    const Integer count = FFields->Count();
    try {
        TRVXMLNode imageData = drawingChild(Shape, "v:imagedata");
        std::unique_ptr<TRVGraphicFM> graphic;
        String fileName;
        // A linked picture: loaded as the reader base loads included pictures.
        const S linked = LookupRelation(FCurrentImages, attr(imageData, "r:href"));
        if (!linked.empty()) {
            // GetIncludePicture takes no path argument, so the linked name is supplied as the code
            // of a temporary field. That field is removed before the picture's own link is pushed.
            PushField(u"INCLUDEPICTURE \"" + linked + u"\"", fsIncludePicture);
            bool invalid = false;
            GetIncludePicture(graphic, invalid, fileName);
            // An unusable linked picture is dropped here, so the embedded copy is tried next.
            if (invalid) graphic.reset();
            CutFields(count);
        }
        if (!graphic) graphic = LoadPackagePicture(LookupRelation(FCurrentImages, attr(imageData, "r:id")));
        if (graphic) {
            std::unique_ptr<TRVStringList> style;
            RVParseVMLStyle(attr(Shape, "style"), style);
            Integer w = 0, h = 0;
            // The style lengths come back in EMU and are stored in twips: 72pt is 914400 EMU, and
            // divided by 635 that is 1440. A side that is missing keeps the record's value.
            if (styleLength(style.get(), u"width", w)) pict->SetPicWGoalTw(w / 635);
            if (styleLength(style.get(), u"height", h)) pict->SetPicHGoalTw(h / 635);
            if (pict->PicWGoalTw() != 0 && pict->PicHGoalTw() != 0) {
                pict->SetSuggestedWidthTw(pict->PicWGoalTw());
                pict->SetSuggestedHeightTw(pict->PicHGoalTw());
            }
            const S align = style ? style->GetUnicodeValue(u"mso-position-horizontal") : S();
            if (align == u"left") pict->SetAlignH(rtf_pa_Left);
            else if (align == u"right") pict->SetAlignH(rtf_pa_Right);
            // Fill and outline must be switched on with "t" for a picture, while ReadVMLTextBox
            // takes them as on unless they are "f".
            if (attr(Shape, "filled") == u"t") pict->SetBackgroundColor(cssColor(RVGetFirstWord(attr(Shape, "fillcolor"))));
            if (attr(Shape, "stroked") == u"t") {
                pict->SetBorderColor(cssColor(RVGetFirstWord(attr(Shape, "strokecolor"))));
                Integer weight;
                if (RVParseCSSLength(attr(Shape, "strokeweight"), weight))
                    pict->SetBorderWidthEMU(static_cast<Cardinal>(std::max<Integer>(weight, 0)));
            }
            pict->SetAltText(attr(Shape, "alt"));
            // The href attribute holds the target itself, so no relation is looked up, unlike in
            // ReadDrawingPicture. The field stays open during OnNewPicture and is cut after it.
            const S code = MakeHyperlinkFieldCode(attr(Shape, "href"), {}, attr(Shape, "title"));
            if (!code.empty()) PushField(code, fsResultAsContent);
            bool inserted = false;
            OnNewPicture(this, pict.get(), std::move(graphic), Position, fileName, inserted);
            if (inserted) Position = rtf_ts_ContinuePara;
        }
    } catch (...) {
        CutFields(count);
        throw;
    }
    CutFields(count);
}

void TRVDocXReader::ReadVMLTextBox(const TRVXMLNode& Shape, TRVRTFPosition& Position) {
    if (!OnTextBox) return;
    TRVXMLNode textBox = drawingChild(Shape, "v:textbox");
    if (!textBox) return;
    auto box = std::make_unique<TRVRTFTextBox>();
    TRVRTFBoxProperties* props = box->BoxProperties();
    TRVRTFBoxPosition* pos = box->BoxPosition();
    props->SetColor(attr(Shape, "filled") != u"f" ? cssColor(attr(Shape, "fillcolor")) : 0);
    if (attr(Shape, "stroked") != u"f") {
        props->SetBorderType(RVParseVMLLineStyle(attr(Shape, "linestyle")));
        props->SetBorderColor(cssColor(attr(Shape, "strokecolor")));
        Integer weight;
        // A missing or unreadable weight leaves the border width that the new box already has.
        if (RVParseCSSLength(attr(Shape, "strokeweight"), weight)) props->SetBorderWidthEMU(weight);
    } else {
        props->SetBorderType(rvrtfbbtNone);
    }
    if (attr(Shape, "o:allowincell") == u"f") pos->SetRelativeToCell(false);
    std::unique_ptr<TRVStringList> style;
    RVParseVMLStyle(attr(Shape, "style"), style);
    RVReadVMLHorizontalPosition(style.get(), box.get());
    RVReadVMLVerticalPosition(style.get(), box.get());
    const Integer z = style ? RVStrToIntDefW(style->GetUnicodeValue(u"z-index"), 0) : 0;
    // A missing z-index counts as 0, so the box goes below the text, as it does for -1. From 1
    // upwards it goes above.
    pos->SetPositionInText(z < 1 ? rvrtfpitBelowText : rvrtfpitAboveText);
    RVReadVMLSize(style.get(), box.get());
    if (style) {
        const S anchor = style->GetUnicodeValue(u"v-text-anchor");
        if (!anchor.empty()) props->SetVAlign(RVParseVMLTextAnchor(anchor));
    }
    std::unique_ptr<TRVStringList> boxStyle;
    RVParseVMLStyle(attr(textBox, "style"), boxStyle);
    if (boxStyle && boxStyle->GetUnicodeValue(u"mso-fit-shape-to-text") == u"t") props->SetHeightType(rvrtfbhtAuto);
    // The inset: left, top, right, bottom, separated by commas; a part left out keeps its value.
    const S inset = attr(textBox, "inset");
    if (!inset.empty()) {
        size_t start = 0;
        // Allowing start to equal the size lets a trailing comma give an empty last part. For
        // "10pt,,5pt" the left padding becomes 127000 EMU, the empty second part leaves the top
        // alone, the right becomes 63500, and then start passes the end, so the bottom is kept.
        // Parts after the fourth are ignored.
        for (Integer k = 0; k < 4 && start <= inset.size(); ++k) {
            size_t end = inset.find(u',', start);
            if (end == S::npos) end = inset.size();
            Integer emu;
            if (RVParseCSSLength(trimmed(inset.substr(start, end - start)), emu)) {
                switch (k) {
                    case 0: props->SetPaddingLeftEMU(emu); break;
                    case 1: props->SetPaddingTopEMU(emu); break;
                    case 2: props->SetPaddingRightEMU(emu); break;
                    default: props->SetPaddingBottomEMU(emu); break;
                }
            }
            start = end + 1;
        }
    }
    // The position, size, border and padding are all set by now, since the handler receives the
    // box here, before its content is read. As in ReadDrawingTextBox, End follows even if the
    // content fails.
    OnTextBox(this, rtf_tbe_Start, Position, box.get());
    try {
        if (TRVXMLNode content = child(textBox, "w:txbxContent")) ReadTextBoxContent(content);
    } catch (...) {
        OnTextBox(this, rtf_tbe_End, Position, box.get());
        throw;
    }
    OnTextBox(this, rtf_tbe_End, Position, box.get());
    Position = rtf_ts_ContinuePara;
}
