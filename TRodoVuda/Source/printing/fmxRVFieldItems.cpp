/*
 * Provides label items whose printed text is worked out for each page: a number becomes decimal,
 * letter or Roman text in the item's numbering style. The base class holds the conversion and
 * carries the style through copying, the undo list, property access and RVF. The two concrete
 * items differ in which number they pass to it and in the sample text that stands for it while
 * measuring. With AlwaysUseText the computed text also replaces the label's own text, which is
 * then what measuring uses. Both classes must be registered with the item factory at start-up and
 * are taken out at shutdown.
 */
#include "printing/fmxRVFieldItems.h"

#include "document/fmxCRVData.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"

namespace {
// The integer property methods below all test this id; RVF stores the same setting by name, as
// "pagenumbertype".
constexpr Integer PageNumberTypeProp = 600;
}  // namespace

// Default and decimal give the same text and differ only in that the default is not written to
// RVF. The dash style takes any number, so 5 gives "- 5 -" and 0 gives "- 0 -".
TRVUnicodeString TCustomRVPageNumberItemInfo::GetNumberText(Integer N) const {
    switch (NumberType) {
    case rvpntDefault:
    case rvpntDecimal: return rtl::IntToStr(N);
    case rvpntDecimalDash: return u"- " + rtl::IntToStr(N) + u" -";
    case rvpntLowerAlpha: return N <= 0 ? rtl::IntToStr(N) : rtl::LowerCase(RVIntToAlpha(N));
    case rvpntUpperAlpha: return N <= 0 ? rtl::IntToStr(N) : RVIntToAlpha(N);
    case rvpntLowerRoman: return N <= 0 ? rtl::IntToStr(N) : rtl::LowerCase(RVIntToRoman(N));
    case rvpntUpperRoman: return N <= 0 ? rtl::IntToStr(N) : RVIntToRoman(N);
    }
    // Reached when NumberType lies beyond the enumeration, which both property setters can store.
    return {};
}

bool TCustomRVPageNumberItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    if (Prop == rvbpIsPrintField) return true;
    return TCustomRVFieldItemInfo::GetBoolValue(Prop);
}

bool TCustomRVPageNumberItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    // The printed text is measured apart from the placeholder, through GetTextForPrintMeasuring.
    if (Prop == rvbpHasPrintingWidth) return true;
    return TCustomRVFieldItemInfo::GetBoolValueEx(Prop, RVStyle);
}

void TCustomRVPageNumberItemInfo::Assign(const rtl::TPersistent* Source) {
    // A source of another class leaves NumberType as it was; the inherited Assign runs either way.
    if (auto* src = dynamic_cast<const TCustomRVPageNumberItemInfo*>(Source)) NumberType = src->NumberType;
    TCustomRVFieldItemInfo::Assign(Source);
}

void TCustomRVPageNumberItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData,
    rtl::TObject* AContainerUndoItem) {
    TCustomRVFieldItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    // Pairs with DoOnAddSpecialItem in MovingFromUndoList, so the document hears of the item
    // leaving and coming back.
    if (ARVData) ARVData->DoOnDeleteSpecialItem(this, false);
}

void TCustomRVPageNumberItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TCustomRVFieldItemInfo::MovingFromUndoList(ItemNo, ARVData);
    if (ARVData) ARVData->DoOnAddSpecialItem(ItemNo);
}

bool TCustomRVPageNumberItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    if (Prop == PageNumberTypeProp) {
        Value = NumberType;
        return true;
    }
    return TCustomRVFieldItemInfo::GetExtraIntPropertyEx(Prop, Value);
}

bool TCustomRVPageNumberItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop == PageNumberTypeProp) {
        // Stored as given: a value beyond the enumeration shows as the empty text.
        NumberType = static_cast<TRVPageNumberType>(static_cast<Byte>(Value));
        return true;
    }
    return TCustomRVFieldItemInfo::SetExtraIntPropertyEx(Prop, Value);
}

TRVReformatType TCustomRVPageNumberItemInfo::GetExtraIntPropertyReformat(Integer Prop) const {
    // A new style can change the text that GetTextForPrintMeasuring returns, and with it the
    // item's width.
    if (Prop == PageNumberTypeProp) return rvrfNormal;
    return TCustomRVFieldItemInfo::GetExtraIntPropertyReformat(Prop);
}

Integer TCustomRVPageNumberItemInfo::GetRVFExtraPropertyCount() const {
    // Must count exactly what SaveRVFExtraProperties writes, so both test the same condition.
    return TCustomRVFieldItemInfo::GetRVFExtraPropertyCount() + (NumberType != rvpntDefault ? 1 : 0);
}

void TCustomRVPageNumberItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TCustomRVFieldItemInfo::SaveRVFExtraProperties(Stream);
    if (NumberType != rvpntDefault) RVWriteCustomIntProperty(Stream, "pagenumbertype", NumberType);
}

bool TCustomRVPageNumberItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName,
    const TRVUnicodeString& Value) {
    if (PropName == "pagenumbertype") {
        // Only the low byte of the parsed number is kept: 2 selects the dash style, and so does
        // 258.
        NumberType = static_cast<TRVPageNumberType>(static_cast<Byte>(RVStrToIntRaw(rtl::ToUTF8(Value))));
        return true;
    }
    return TCustomRVFieldItemInfo::SetExtraCustomProperty(PropName, Value);
}

// ---------------------------------------------------------------- page number

TRVPageNumberItemInfo::TRVPageNumberItemInfo(TCustomRVData* ARVData) : TCustomRVPageNumberItemInfo(ARVData) {
    SetText(RVPageNumberPlaceholder);
    // The key under which fmxRVFieldItemsInitialization registers this class.
    StyleNo = rvsPageNumber;
}

TRVPageNumberItemInfo::TRVPageNumberItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType,
    Integer ATextStyleNo)
    : TCustomRVPageNumberItemInfo(ARVData, ATextStyleNo, RVPageNumberPlaceholder) {
    StyleNo = rvsPageNumber;
    NumberType = ANumberType;
}

TRVUnicodeString TRVPageNumberItemInfo::GetTextForPrinting(Integer DispPageNo, Integer PageCount) {
    (void)PageCount;
    TRVUnicodeString r = GetNumberText(DispPageNo);
    // Replaces the placeholder, so after printing the label holds the number of the page computed
    // last.
    if (AlwaysUseText) SetText(r);
    return r;
}

TRVUnicodeString TRVPageNumberItemInfo::GetTextForPrintMeasuring(TCustomRVData* ARVData) {
    if (AlwaysUseText) return TCustomRVPageNumberItemInfo::GetTextForPrintMeasuring(ARVData);
    // Measuring receives no page number, so a sample is formatted in the current style: "14" in
    // decimal, "- 14 -" with dashes.
    return GetNumberText(14);
}

// ---------------------------------------------------------------- page count

TRVPageCountItemInfo::TRVPageCountItemInfo(TCustomRVData* ARVData) : TCustomRVPageNumberItemInfo(ARVData) {
    SetText(RVPageCountPlaceholder);
    StyleNo = rvsPageCount;
}

TRVPageCountItemInfo::TRVPageCountItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType,
    Integer ATextStyleNo)
    : TCustomRVPageNumberItemInfo(ARVData, ATextStyleNo, RVPageCountPlaceholder) {
    StyleNo = rvsPageCount;
    NumberType = ANumberType;
}

TRVUnicodeString TRVPageCountItemInfo::GetTextForPrinting(Integer DispPageNo, Integer PageCount) {
    (void)DispPageNo;
    TRVUnicodeString r = GetNumberText(PageCount);
    if (AlwaysUseText) SetText(r);
    return r;
}

TRVUnicodeString TRVPageCountItemInfo::GetTextForPrintMeasuring(TCustomRVData* ARVData) {
    if (AlwaysUseText) return TCustomRVPageNumberItemInfo::GetTextForPrintMeasuring(ARVData);
    // Measuring receives no page count either; a fixed two-digit text gives the width, whatever
    // NumberType is.
    return u"00";
}

void fmxRVFieldItemsInitialization() {
    RVRegisterItemClass(rvsPageNumber, RVItemClassOf<TRVPageNumberItemInfo>());
    RVRegisterItemClass(rvsPageCount, RVItemClassOf<TRVPageCountItemInfo>());
}

void fmxRVFieldItemsFinalization() {
    // Without a factory there is nothing to unregister.
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        f->UnregisterItemClass(RVItemClassOf<TRVPageNumberItemInfo>());
        f->UnregisterItemClass(RVItemClassOf<TRVPageCountItemInfo>());
    }
}
