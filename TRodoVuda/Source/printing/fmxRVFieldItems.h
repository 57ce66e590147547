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

protected:
    // "PAGE" or "NUMPAGES".
    virtual TRVAnsiString FieldName() const = 0;
    // Applies AlwaysUseText to a computed print text.
    TRVUnicodeString StorePrintText(const TRVUnicodeString& S);
};

class TRVPageNumberItemInfo : public TCustomRVPageNumberItemInfo {
public:
    // Create: the placeholder "{p}" in text style 0.
    explicit TRVPageNumberItemInfo(TCustomRVData* ARVData);
    // CreateEx: the placeholder in ATextStyleNo, numbered as ANumberType.
    TRVPageNumberItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo);
    RV_ITEM_CLASS(TRVPageNumberItemInfo)

    // The displayed number of the page (PageNo is already the displayed number).
    TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo) override;
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;

protected:
    TRVAnsiString FieldName() const override { return "PAGE"; }
};

class TRVPageCountItemInfo : public TCustomRVPageNumberItemInfo {
public:
    // Create: the placeholder "{P}" in text style 0.
    explicit TRVPageCountItemInfo(TCustomRVData* ARVData);
    TRVPageCountItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo);
    RV_ITEM_CLASS(TRVPageCountItemInfo)

    TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo) override;
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;

protected:
    TRVAnsiString FieldName() const override { return "NUMPAGES"; }
};

// Start-up and shutdown: registers (unregisters) -208 and -209 with the item factory.
void fmxRVFieldItemsInitialization();
void fmxRVFieldItemsFinalization();
