// Page-number (-208) and page-count (-209) fields: labels that show a placeholder on screen and,
// when a page is printed, previewed or exported, the displayed number of that page or the total
// page count, in one of several numbering styles. Saved to RVF with their numbering style, to RTF
// as PAGE / NUMPAGES fields and to DOCX as simple fields.
#pragma once

#include "document/fmxRVLabelItem.h"

// Numbering styles of page fields (ordinals as stored in RVF).
enum TRVPageNumberType : Byte {
    rvpntDefault, rvpntDecimal, rvpntDecimalDash, rvpntLowerAlpha, rvpntUpperAlpha, rvpntLowerRoman, rvpntUpperRoman
};

// Integer property of page fields: the numbering style.
inline constexpr Integer rvepPageNumberType = 600;

// The switch of a PAGE / NUMPAGES instruction for NumberType: empty for the default, else Prefix
// followed by the switch name.
TRVAnsiString RVGetPageNumberFieldSwitch(TRVPageNumberType NumberType, const TRVAnsiString& Prefix);

// The base of field items whose text is computed while printing.
class TCustomRVFieldItemInfo : public TRVLabelItemInfo {
public:
    using TRVLabelItemInfo::TRVLabelItemInfo;
};

class TCustomRVPageNumberItemInfo : public TCustomRVFieldItemInfo {
public:
    using TCustomRVFieldItemInfo::TCustomRVFieldItemInfo;

    // With AlwaysUseText the label's own text is measured, and each printed text is stored back
    // into the label.
    bool AlwaysUseText = false;
    TRVPageNumberType NumberType = rvpntDefault;

    // The text of N in NumberType; letters and Roman numerals of N <= 0 are decimal; a value
    // outside the enumeration gives the empty text.
    TRVUnicodeString GetNumberText(Integer N) const;

    void Assign(const rtl::TPersistent* Source) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;

    // 600: NumberType (a change asks for a normal reformat).
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const override;

    // RVF: "pagenumbertype=<ordinal>" after the label's lines, unless the type is the default.
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;

    // DOCX: w:fldSimple around the run (the instruction from GetOOXMLInstruction).
    void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;

    // The printed text: the number PrintedNumber picks, in NumberType (stored into the label
    // with AlwaysUseText).
    TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo) override;
    // The label's text with AlwaysUseText, else MeasuringText.
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;
    // RTF: a FieldName field with ExportedText as its result; DOCX: ExportedText as the run's text.
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;

protected:
    // A field of style number AStyleNo showing Placeholder in text style 0; with ATextStyleNo
    // and ANumberType, in that text style, numbered as that type.
    TCustomRVPageNumberItemInfo(TCustomRVData* ARVData, Integer AStyleNo, const char16_t* Placeholder);
    TCustomRVPageNumberItemInfo(TCustomRVData* ARVData, Integer AStyleNo, const char16_t* Placeholder,
        TRVPageNumberType ANumberType, Integer ATextStyleNo);
    // "PAGE" or "NUMPAGES".
    virtual TRVAnsiString FieldName() const = 0;
    // The number a printed page shows.
    virtual Integer PrintedNumber(Integer PageCount, Integer PageNo) const = 0;
    // The text measured for the printed width.
    virtual TRVUnicodeString MeasuringText() const = 0;
    // The field's result in exported files.
    virtual TRVUnicodeString ExportedText() const = 0;
    // Applies AlwaysUseText to a computed print text.
    TRVUnicodeString StorePrintText(const TRVUnicodeString& S);
};

class TRVPageNumberItemInfo : public TCustomRVPageNumberItemInfo {
public:
    // Create: the placeholder "{p}" in text style 0.
    explicit TRVPageNumberItemInfo(TCustomRVData* ARVData)
        : TCustomRVPageNumberItemInfo(ARVData, rvsPageNumber, u"{p}") {}
    // CreateEx: the placeholder in ATextStyleNo, numbered as ANumberType.
    TRVPageNumberItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo)
        : TCustomRVPageNumberItemInfo(ARVData, rvsPageNumber, u"{p}", ANumberType, ATextStyleNo) {}
    RV_ITEM_CLASS(TRVPageNumberItemInfo)

protected:
    TRVAnsiString FieldName() const override { return "PAGE"; }
    // The displayed number of the page (PageNo is already the displayed number).
    Integer PrintedNumber(Integer, Integer PageNo) const override { return PageNo; }
    TRVUnicodeString MeasuringText() const override { return GetNumberText(14); }
    TRVUnicodeString ExportedText() const override { return GetNumberText(1); }
};

class TRVPageCountItemInfo : public TCustomRVPageNumberItemInfo {
public:
    // Create: the placeholder "{P}" in text style 0.
    explicit TRVPageCountItemInfo(TCustomRVData* ARVData)
        : TCustomRVPageNumberItemInfo(ARVData, rvsPageCount, u"{P}") {}
    TRVPageCountItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo)
        : TCustomRVPageNumberItemInfo(ARVData, rvsPageCount, u"{P}", ANumberType, ATextStyleNo) {}
    RV_ITEM_CLASS(TRVPageCountItemInfo)

protected:
    TRVAnsiString FieldName() const override { return "NUMPAGES"; }
    Integer PrintedNumber(Integer PageCount, Integer) const override { return PageCount; }
    TRVUnicodeString MeasuringText() const override { return u"00"; }
    // The count is not known in an exported file: "?".
    TRVUnicodeString ExportedText() const override { return u"?"; }
};

// Start-up and shutdown: registers (unregisters) -208 and -209 with the item factory.
void fmxRVFieldItemsInitialization();
void fmxRVFieldItemsFinalization();
