// Deleting the styles no item uses and renumbering every reference to the styles that stay, and
// converting item lengths when the style sheet's units change.
//
// Marking fills one used flag per style (TRVDeleteUnusedStylesData); the closure over the
// references between styles (BaseStyleNo, NextStyleNo, NextParaNo, DefStyleNo) keeps what a used
// style needs. The conversion turns the flags into shifts, deletes the unused styles and
// renumbers the references between the styles; each item then renumbers its own references.

#include <algorithm>
#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"

namespace {

// The references a closure follows from one style: its base style, and its next style
// (text styles) or next paragraph style (paragraph styles).
struct StyleRefs {
    static std::vector<Integer> Of(TCustomRVInfo* Info) {
        std::vector<Integer> refs{Info->BaseStyleNo()};
        if (auto* f = dynamic_cast<TFontInfo*>(Info)) refs.push_back(f->NextStyleNo());
        else if (auto* p = dynamic_cast<TParaInfo*>(Info)) refs.push_back(p->NextParaNo());
        return refs;
    }
    // Sets reference k (0: base, 1: next) of Info.
    static void Set(TCustomRVInfo* Info, size_t k, Integer Value) {
        if (k == 0) {
            Info->SetBaseStyleNo(Value);
        } else if (auto* f = dynamic_cast<TFontInfo*>(Info)) {
            f->SetNextStyleNo(Value);
        } else if (auto* p = dynamic_cast<TParaInfo*>(Info)) {
            p->SetNextParaNo(Value);
        }
    }
};

// Marks, from every used style, the styles it refers to, once each and without recursion; a
// reference at or beyond the end of the collection becomes -1.
void MarkClosure(TCustomRVInfos* Styles, TRVIntegerList& Used) {
    const Integer n = std::min(Styles->Count(), Used.Count());
    std::vector<Integer> pending;
    pending.reserve(static_cast<size_t>(n));
    for (Integer i = 0; i < n; ++i)
        if (Used[i] != 0) pending.push_back(i);
    while (!pending.empty()) {
        Integer i = pending.back();
        pending.pop_back();
        TCustomRVInfo* info = Styles->Info(i);
        std::vector<Integer> refs = StyleRefs::Of(info);
        for (size_t k = 0; k < refs.size(); ++k) {
            Integer r = refs[k];
            if (r >= Styles->Count()) {
                StyleRefs::Set(info, k, -1);
            } else if (r >= 0 && r < n && Used[r] == 0) {
                Used.Put(r, 1);
                pending.push_back(r);
            }
        }
    }
}

// Turns flags into shifts: a used entry becomes 1 + the number of unused entries before it.
void FlagsToShifts(TRVIntegerList& Used) {
    Integer v = 1;
    for (Integer i = 0; i < Used.Count(); ++i) {
        if (Used[i] != 0) Used.Put(i, v);
        else ++v;
    }
}

// Frees the styles whose entry is 0, from the last to the first.
void DeleteUnused(TCustomRVInfos* Styles, const TRVIntegerList& Used) {
    for (Integer i = std::min(Styles->Count(), Used.Count()) - 1; i >= 0; --i)
        if (Used[i] == 0) Styles->Delete(i);
}

void RenumberReferences(TCustomRVInfos* Styles, const TRVIntegerList& Used) {
    for (Integer i = 0; i < Styles->Count(); ++i) {
        TCustomRVInfo* info = Styles->Info(i);
        std::vector<Integer> refs = StyleRefs::Of(info);
        for (size_t k = 0; k < refs.size(); ++k)
            if (refs[k] >= 0) StyleRefs::Set(info, k, TRVDeleteUnusedStylesData::Renumbered(Used, refs[k]));
    }
}

}  // namespace

// ---------------------------------------------------------------- TRVDeleteUnusedStylesData

void TRVDeleteUnusedStylesData::Init(TRVStyle* ARVStyle) {
    if (FInitialized || !ARVStyle) return;
    auto fill = [](TRVIntegerList& List, TCustomRVInfos* Styles, bool Deleting) {
        List.Clear();
        List.SetCapacity(Styles->Count());
        for (Integer i = 0; i < Styles->Count(); ++i)
            List.Add(!Deleting || Styles->Info(i)->Standard() ? 1 : 0);
    };
    fill(FUsedTextStyles, ARVStyle->TextStyles(), FTextStyles);
    fill(FUsedParaStyles, ARVStyle->ParaStyles(), FParaStyles);
    fill(FUsedListStyles, ARVStyle->ListStyles(), FListStyles);
    FInitialized = true;
}

void TRVDeleteUnusedStylesData::MarkUsed(TRVIntegerList& List, Integer Index) {
    if (Index >= 0 && Index < List.Count()) List.Put(Index, 1);
}

Integer TRVDeleteUnusedStylesData::Renumbered(const TRVIntegerList& List, Integer Index) {
    if (Index < 0 || Index >= List.Count()) return -1;
    Integer entry = List[Index];
    // A reference to a deleted style (never marked) points at no style rather than a wrong one.
    if (entry == 0) return -1;
    return Index - entry + 1;
}

void TRVDeleteUnusedStylesData::ConvertFlagsToShifts(TRVStyle* ARVStyle) {
    if (FConvertedToShifts || !ARVStyle || !FInitialized) return;
    FConvertedToShifts = true;
    // Text styles first: the paragraph styles' DefStyleNo is renumbered with their shifts.
    if (FTextStyles) {
        TFontInfos* styles = ARVStyle->TextStyles();
        styles->BeginUpdate();
        FlagsToShifts(FUsedTextStyles);
        DeleteUnused(styles, FUsedTextStyles);
        RenumberReferences(styles, FUsedTextStyles);
        styles->EndUpdate();
    }
    if (FParaStyles || FTextStyles) {
        TParaInfos* styles = ARVStyle->ParaStyles();
        styles->BeginUpdate();
        if (FParaStyles) {
            FlagsToShifts(FUsedParaStyles);
            DeleteUnused(styles, FUsedParaStyles);
            RenumberReferences(styles, FUsedParaStyles);
        }
        if (FTextStyles)
            for (Integer i = 0; i < styles->Count(); ++i) {
                TParaInfo* p = styles->GetItem(i);
                if (p->DefStyleNo() >= 0) p->SetDefStyleNo(Renumbered(FUsedTextStyles, p->DefStyleNo()));
            }
        styles->EndUpdate();
    }
    if (FListStyles) {
        TRVListInfos* styles = ARVStyle->ListStyles();
        styles->BeginUpdate();
        FlagsToShifts(FUsedListStyles);
        DeleteUnused(styles, FUsedListStyles);
        RenumberReferences(styles, FUsedListStyles);
        styles->EndUpdate();
    }
}

// ---------------------------------------------------------------- items

void TCustomRVItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    TRVDeleteUnusedStylesData::MarkUsed(Data->UsedParaStyles(), ParaNo);
    TRVDeleteUnusedStylesData::MarkUsed(Data->UsedTextStyles(), AssociatedTextStyleNo());
    ForEachSubDocument([Data](TCustomRVData* doc) { doc->GetRVData()->DoMarkStylesInUse(Data); });
}

void TCustomRVItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
    const TRVIntegerList& paras = Data->UsedParaStyles();
    if (ParaNo >= 0 && ParaNo < paras.Count()) ParaNo = std::max(0, TRVDeleteUnusedStylesData::Renumbered(paras, ParaNo));
    Integer t = AssociatedTextStyleNo();
    if (t >= 0 && t < Data->UsedTextStyles().Count())
        SetAssociatedTextStyleNo(TRVDeleteUnusedStylesData::Renumbered(Data->UsedTextStyles(), t));
    ForEachSubDocument([Data](TCustomRVData* doc) { doc->GetRVData()->DoUpdateStyles(Data); });
}

void TCustomRVItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    (void)RVStyle;  // each sub-document converts with its own style sheet
    ForEachSubDocument([&](TCustomRVData* doc) { doc->ConvertToDifferentUnits(OldUnits, NewUnits, Recursive); });
}

void TRVTextItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    TCustomRVItemInfo::MarkStylesInUse(Data);
    TRVDeleteUnusedStylesData::MarkUsed(Data->UsedTextStyles(), StyleNo);
}

void TRVTextItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
    TCustomRVItemInfo::UpdateStyles(Data);
    const TRVIntegerList& texts = Data->UsedTextStyles();
    if (StyleNo >= 0 && StyleNo < texts.Count()) StyleNo = std::max(0, TRVDeleteUnusedStylesData::Renumbered(texts, StyleNo));
}

// ---------------------------------------------------------------- TCustomRVData

void TCustomRVData::DoMarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->MarkStylesInUse(Data);
}

void TCustomRVData::DoUpdateStyles(TRVDeleteUnusedStylesData* Data) {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->UpdateStyles(Data);
}

void TCustomRVData::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    Data->Init(style);
    DoMarkStylesInUse(Data);
    if (Data->ParaStyles()) MarkClosure(style->ParaStyles(), Data->UsedParaStyles());
    if (Data->TextStyles()) {
        // Every used paragraph style keeps its default text style.
        TParaInfos* paras = style->ParaStyles();
        const TRVIntegerList& usedParas = Data->UsedParaStyles();
        for (Integer i = 0; i < paras->Count() && i < usedParas.Count(); ++i)
            if (usedParas[i] != 0) TRVDeleteUnusedStylesData::MarkUsed(Data->UsedTextStyles(), paras->GetItem(i)->DefStyleNo());
        MarkClosure(style->TextStyles(), Data->UsedTextStyles());
    }
    if (Data->ListStyles()) MarkClosure(style->ListStyles(), Data->UsedListStyles());
}

void TCustomRVData::DeleteMarkedStyles(TRVDeleteUnusedStylesData* Data) {
    Data->ConvertFlagsToShifts(GetRVStyle());
    DoUpdateStyles(Data);
    // The markers' list numbers changed: the marker list forgets what it kept of them.
    if (TRVMarkerList* markers = GetMarkers(false)) markers->InvalidateFrom(0);
    AfterDeleteStyles(Data);
}

void TCustomRVData::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
    auto data = std::make_unique<TRVDeleteUnusedStylesData>(TextStyles, ParaStyles, ListStyles);
    MarkStylesInUse(data.get());
    DeleteMarkedStyles(data.get());
}

void TCustomRVData::ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool ConvertItems) {
    if (!ConvertItems) return;
    TCustomRVData* data = GetRVData();
    TRVStyle* style = GetRVStyle();
    for (Integer i = 0; i < data->ItemCount(); ++i) data->GetItem(i)->ConvertToDifferentUnits(style, OldUnits, NewUnits, true);
}
