// Page-number and page-count fields: number texts, print texts, numbered property, RVF, RTF and
// DOCX output, registration.
#include "document/fmxRVFieldItems.h"

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

namespace {

// Accepts the ordinals 0 to 6. It guards numbers read from RVF; SetExtraIntPropertyEx does not use
// it.
bool ValidNumberType(Integer V) { return V >= rvpntDefault && V <= rvpntUpperRoman; }

}  // namespace

// The letter case of the name selects the case of the output: roman gives iv, ROMAN gives IV. A
// value outside the enumeration gives the empty string, as the default does. Callers pass the
// prefix with the escaping their format needs, so RTF and DOCX share the names.
TRVAnsiString RVGetPageNumberFieldSwitch(TRVPageNumberType NumberType, const TRVAnsiString& Prefix) {
    const char* name = nullptr;
    switch (NumberType) {
    case rvpntDecimal: name = "Arabic"; break;
    case rvpntDecimalDash: name = "ArabicDash"; break;
    case rvpntLowerAlpha: name = "alphabetic"; break;
    case rvpntUpperAlpha: name = "ALPHABETIC"; break;
    case rvpntLowerRoman: name = "roman"; break;
    case rvpntUpperRoman: name = "ROMAN"; break;
    default: return {};
    }
    return Prefix + name;
}

// ---------------------------------------------------------------- TCustomRVPageNumberItemInfo

TRVUnicodeString TCustomRVPageNumberItemInfo::GetNumberText(Integer N) const {
    // The helpers return capitals, and the lower-case styles convert their result. The number 14
    // becomes 14 in the decimal style, "- 14 -" with dashes and xiv in lower-case Roman.
    switch (NumberType) {
    case rvpntDefault: case rvpntDecimal: return rtl::IntToStr(N);
    case rvpntDecimalDash: return u"- " + rtl::IntToStr(N) + u" -";
    case rvpntLowerAlpha: return rtl::AnsiLowerCase(RVIntToAlpha(N));
    case rvpntUpperAlpha: return RVIntToAlpha(N);
    case rvpntLowerRoman: return rtl::AnsiLowerCase(RVIntToRoman(N));
    case rvpntUpperRoman: return RVIntToRoman(N);
    default: return {};
    }
}

// S is returned in either case. The label is set only if its text differs, so printing the same
// number again does not touch it.
TRVUnicodeString TCustomRVPageNumberItemInfo::StorePrintText(const TRVUnicodeString& S) {
    if (AlwaysUseText && S != Text()) SetText(S);
    return S;
}

// The cast is to the shared base, so a page-count field can take its numbering from a page-number
// field and the reverse. Any other source leaves NumberType alone and goes to the inherited
// Assign.
void TCustomRVPageNumberItemInfo::Assign(const rtl::TPersistent* Source) {
    // AlwaysUseText belongs to the item's owner and is not copied.
    if (auto* src = dynamic_cast<const TCustomRVPageNumberItemInfo*>(Source)) NumberType = src->NumberType;
    TCustomRVFieldItemInfo::Assign(Source);
}

bool TCustomRVPageNumberItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    if (Prop == rvbpIsPrintField) return true;
    return TCustomRVFieldItemInfo::GetBoolValue(Prop);
}

bool TCustomRVPageNumberItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    if (Prop == rvbpHasPrintingWidth) return true;
    return TCustomRVFieldItemInfo::GetBoolValueEx(Prop, RVStyle);
}

// A field that moves to the undo list leaves the document without being destroyed, so the document
// is told here; MovingFromUndoList reports the return. Without ARVData there is nobody to tell.
void TCustomRVPageNumberItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData,
    rtl::TObject* AContainerUndoItem) {
    TCustomRVFieldItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    if (ARVData) ARVData->DoOnDeleteSpecialItem(this, false);
}

void TCustomRVPageNumberItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TCustomRVFieldItemInfo::MovingFromUndoList(ItemNo, ARVData);
    if (ARVData) ARVData->DoOnAddSpecialItem(ItemNo);
}

bool TCustomRVPageNumberItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    if (Prop == rvepPageNumberType) {
        Value = NumberType;
        return true;
    }
    return TCustomRVFieldItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

// A value of 7 is kept as 7, while -1 and 300 both become 255; each of them gives an empty text
// and no field switch. RVF loading differs: SetExtraCustomProperty turns such numbers into the
// default.
bool TCustomRVPageNumberItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop == rvepPageNumberType) {
        // Stored as given; a value beyond the enumeration prints as the empty text (one beyond
        // the byte's range is kept as the largest byte, which is beyond it too).
        NumberType = static_cast<TRVPageNumberType>(Value >= 0 && Value <= 255 ? Value : 255);
        Changed();
        return true;
    }
    return TCustomRVFieldItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

TRVReformatType TCustomRVPageNumberItemInfo::GetExtraIntPropertyReformat(Integer Prop) const {
    if (Prop == rvepPageNumberType) return rvrfNormal;
    return TCustomRVFieldItemInfo::GetExtraIntPropertyReformat(Prop);
}

// The count has to match the lines SaveRVFExtraProperties writes, so both test NumberType against
// the default in the same way.
Integer TCustomRVPageNumberItemInfo::GetRVFExtraPropertyCount() const {
    return TCustomRVFieldItemInfo::GetRVFExtraPropertyCount() + (NumberType != rvpntDefault ? 1 : 0);
}

// The inherited properties come first, then the ordinal: lower-case Roman is written as 5.
void TCustomRVPageNumberItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TCustomRVFieldItemInfo::SaveRVFExtraProperties(Stream);
    if (NumberType != rvpntDefault) RVWriteCustomIntProperty(Stream, "pagenumbertype", NumberType);
}

bool TCustomRVPageNumberItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName,
    const TRVUnicodeString& Value) {
    if (PropName == "pagenumbertype") {
        // The parse comes before the assignment, so malformed input raises with NumberType
        // unchanged. A well-formed 9 lies outside the enumeration and ends as rvpntDefault.
        const Integer v = RVStrToIntRaw(rtl::ToUTF8(Value));  // raises on malformed input
        // A number from a file outside the enumeration takes the default.
        NumberType = ValidNumberType(v) ? static_cast<TRVPageNumberType>(v) : rvpntDefault;
        return true;
    }
    return TCustomRVFieldItemInfo::SetExtraCustomProperty(PropName, Value);
}

// Opens an element that SaveOOXMLAfterRun closes, so the two calls have to come in pairs around
// the run. For a page number in lower-case Roman the instruction holds PAGE, then \* roman, then
// \* MERGEFORMAT; with the default type the middle part is absent.
void TCustomRVPageNumberItemInfo::SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    RVWriteAnsiString(Stream, "<w:fldSimple w:instr=\" " + FieldName() + " " +
                                  RVGetPageNumberFieldSwitch(NumberType, " \\* ") + " \\* MERGEFORMAT \">");
}

void TCustomRVPageNumberItemInfo::SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    RVWriteAnsiString(Stream, "</w:fldSimple>");
}

TCustomRVPageNumberItemInfo::TCustomRVPageNumberItemInfo(TCustomRVData* ARVData, Integer AStyleNo,
    const char16_t* Placeholder)
    : TCustomRVFieldItemInfo(ARVData) {
    SetText(Placeholder);
    StyleNo = AStyleNo;
}

// AStyleNo is the item type, such as rvsPageNumber, and goes to StyleNo; the text style that
// formats the placeholder is ATextStyleNo and goes to the base constructor.
TCustomRVPageNumberItemInfo::TCustomRVPageNumberItemInfo(TCustomRVData* ARVData, Integer AStyleNo,
    const char16_t* Placeholder, TRVPageNumberType ANumberType, Integer ATextStyleNo)
    : TCustomRVFieldItemInfo(ARVData, ATextStyleNo, Placeholder) {
    StyleNo = AStyleNo;
    NumberType = ANumberType;
}

// The derived class picks the number, GetNumberText formats it, and StorePrintText keeps it in the
// label if asked. On page 3 of 12 in upper-case Roman, a page number prints III and a page count
// XII.
TRVUnicodeString TCustomRVPageNumberItemInfo::GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli,
    Integer PageCount, Integer PageNo) {
    (void)ARVData; (void)dli;
    return StorePrintText(GetNumberText(PrintedNumber(PageCount, PageNo)));
}

// The width is measured with a sample, not with the number of a real page: a page number measures
// 14 in its own style (XIV in upper-case Roman), a page count measures 00 in every style.
TRVUnicodeString TCustomRVPageNumberItemInfo::GetTextForPrintMeasuring(TCustomRVData* ARVData) {
    if (AlwaysUseText) return TCustomRVFieldItemInfo::GetTextForPrintMeasuring(ARVData);
    return MeasuringText();
}

void TCustomRVPageNumberItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    Integer ALevel, TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo; (void)ALevel; (void)SavingData; (void)DocType;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVDataRootProperties* props = ARVData ? ARVData->GetRootProperties() : nullptr;
    // Without a document or its root properties, Unicode duplicates are written; without a style
    // sheet the code page is 0.
    const bool duplicate = !props || props->RTFOptions.Contains(rvrtfDuplicateUnicode);
    const bool hidden = Hidden || HiddenParent;
    TRVAnsiString out;
    // A hidden field gets a group of its own around it, so the hidden attribute ends with the
    // field. The brace is closed by the same test below.
    if (hidden) out += "{\\v";
    // A backslash in RTF text has to be escaped, so the switches are written with two backslashes
    // and a reader sees \* in the instruction. The last three braces close the result text, the
    // result group and the field.
    out += "{\\field\\fldedit{\\*\\fldinst {" + FieldName() + " " +
           RVGetPageNumberFieldSwitch(NumberType, " \\\\* ") + " \\\\* MERGEFORMAT }}{\\fldrslt {" +
           RVEncodeRTFText(ExportedText(), style ? style->DefCodePage() : 0, duplicate) + "}}}";
    if (hidden) out += "}";
    RVWriteAnsiString(Stream, out);
}

// Writes the text inside the run that the fldSimple element surrounds: the number 1 in the field's
// style for a page number, a question mark for a page count.
void TCustomRVPageNumberItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    RVWriteAnsiString(Stream, "<w:t>" + RVEncodeOOXMLStr(ExportedText()) + "</w:t>");
}

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVFieldItemsInitialization() {
    RVRegisterItemClass(rvsPageNumber, RVItemClassOf<TRVPageNumberItemInfo>());
    RVRegisterItemClass(rvsPageCount, RVItemClassOf<TRVPageCountItemInfo>());
}

RTL_STARTUP_CODE void fmxRVFieldItemsFinalization() {
    // Asks for a factory that exists already, so that shutdown does not create one just to
    // unregister from it.
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        f->UnregisterItemClass(RVItemClassOf<TRVPageNumberItemInfo>());
        f->UnregisterItemClass(RVItemClassOf<TRVPageCountItemInfo>());
    }
}
