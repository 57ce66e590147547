// Field items whose text the printed page computes: the page number (-208) and the page count
// (-209). On screen they show a placeholder ("{p}", "{P}"); RVF keeps their numbering style.
#pragma once

#include "document/fmxRVLabelItem.h"

enum TRVPageNumberType : Byte {
    rvpntDefault, rvpntDecimal, rvpntDecimalDash, rvpntLowerAlpha, rvpntUpperAlpha, rvpntLowerRoman, rvpntUpperRoman
};

// The base of label items whose text is computed while printing.
class TCustomRVFieldItemInfo : public TRVLabelItemInfo {
public:
    using TRVLabelItemInfo::TRVLabelItemInfo;
    String ClassName() const override { return u"TCustomRVFieldItemInfo"; }
};

class TCustomRVPageNumberItemInfo : public TCustomRVFieldItemInfo {
public:
    using TCustomRVFieldItemInfo::TCustomRVFieldItemInfo;
    String ClassName() const override { return u"TCustomRVPageNumberItemInfo"; }

    // The label's own text is used for measuring, and each computed print text is stored back.
    bool AlwaysUseText = false;
    TRVPageNumberType NumberType = rvpntDefault;

    // The text of N in NumberType (letters and Roman numerals of N <= 0 are decimal; an unknown
    // type gives the empty text).
    TRVUnicodeString GetNumberText(Integer N) const;
    // The text printed on a page: the page number or the page count (AlwaysUseText stores it).
    virtual TRVUnicodeString GetTextForPrinting(Integer DispPageNo, Integer PageCount) = 0;
    // The label's printing text: the text of the page number the printing passes.
    TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli, Integer PageCount,
        Integer PageNo) override {
        (void)ARVData; (void)dli;
        return GetTextForPrinting(PageNo, PageCount);
    }

    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    // A page-number source gives its NumberType (not AlwaysUseText); then the label's.
    void Assign(const rtl::TPersistent* Source) override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    // Extra property 600 is NumberType.
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const override;
    // RVF: "pagenumbertype" after the label's lines when NumberType is not the default.
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
};

class TRVPageNumberItemInfo : public TCustomRVPageNumberItemInfo {
public:
    // Create: the placeholder text in text style 0.
    explicit TRVPageNumberItemInfo(TCustomRVData* ARVData);
    // CreateEx.
    TRVPageNumberItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo);
    RV_ITEM_CLASS(TRVPageNumberItemInfo)
    using TCustomRVPageNumberItemInfo::GetTextForPrinting;
    TRVUnicodeString GetTextForPrinting(Integer DispPageNo, Integer PageCount) override;
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;
};

class TRVPageCountItemInfo : public TCustomRVPageNumberItemInfo {
public:
    explicit TRVPageCountItemInfo(TCustomRVData* ARVData);
    TRVPageCountItemInfo(TCustomRVData* ARVData, TRVPageNumberType ANumberType, Integer ATextStyleNo);
    RV_ITEM_CLASS(TRVPageCountItemInfo)
    using TCustomRVPageNumberItemInfo::GetTextForPrinting;
    TRVUnicodeString GetTextForPrinting(Integer DispPageNo, Integer PageCount) override;
    TRVUnicodeString GetTextForPrintMeasuring(TCustomRVData* ARVData) override;
};

// The placeholders shown on screen.
inline constexpr char16_t RVPageNumberPlaceholder[] = u"{p}";
inline constexpr char16_t RVPageCountPlaceholder[] = u"{P}";

// Start-up row 13: the item factory gets (and at the end loses) both classes.
void fmxRVFieldItemsInitialization();
void fmxRVFieldItemsFinalization();
