/*
 * Keeps six control slots and six document slots under the same indexes and fills both through
 * ProcessRVData. A document whose style sheet is another object than the main one is written to a
 * memory stream and read into a new hidden control, whose own document is then recorded; otherwise
 * the document passed in is recorded as it is. Reading may add styles to the main sheet, so
 * StoreStylesCount belongs before the first ProcessRVData and RestoreStylesCount after the
 * recorded documents are written. The controls are owned here, while documents passed in are only
 * pointed to.
 */
#include "layout/fmxRVHFSavingData.h"

#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"
#include "foundation/fmxRVInputError.h"

namespace {

constexpr std::string_view HFStyleTemplatesError = "Headers/footers must use StyleTemplates of the main document";
constexpr std::string_view HFMismatchError =
    "Headers/footers and main document have mismatched values of UseStyleTemplates and/or StyleTemplateInsertMode";

// Deletes from the end, so the indexes of the entries that stay do not change: 15 styles with a
// stored count of 12 lose 14, 13 and 12. A shorter collection stays as it is.
void TrimCollection(rtl::TCollection* C, Integer Count) {
    while (C->Count() > Count && C->Count() > 0) C->Delete(C->Count() - 1);
}

}  // namespace

TRVHFSavingData::TRVHFSavingData() = default;

TRVHFSavingData::~TRVHFSavingData() {
    for (Integer i = 0; i < 6; ++i) {
        TCustomRodoVuda** slot = RVSlot(i);
        delete *slot;
        *slot = nullptr;
    }
}

TCustomRodoVuda** TRVHFSavingData::RVSlot(Integer Index) {
    TCustomRodoVuda** slots[6] = {&rvH, &rvF, &rvH_1, &rvF_1, &rvH_E, &rvF_E};
    return Index >= 0 && Index < 6 ? slots[Index] : nullptr;
}

TCustomRVData** TRVHFSavingData::RVDataSlot(Integer Index) {
    TCustomRVData** slots[6] = {&rvdH, &rvdF, &rvdH_1, &rvdF_1, &rvdH_E, &rvdF_E};
    return Index >= 0 && Index < 6 ? slots[Index] : nullptr;
}

bool TRVHFSavingData::SetRVDataByIndex(Integer RVDataIndex, TCustomRVData* RVData) {
    TCustomRVData** slot = RVDataSlot(RVDataIndex);
    if (!slot) return false;
    *slot = RVData;
    return true;
}

bool TRVHFSavingData::GetRVDataByIndex(Integer RVDataIndex, TCustomRVData*& rvd) const {
    TCustomRVData** slot = const_cast<TRVHFSavingData*>(this)->RVDataSlot(RVDataIndex);
    if (!slot) return false;
    rvd = *slot;
    return true;
}

bool TRVHFSavingData::SetRVByIndex(Integer RVDataIndex, TCustomRodoVuda* rv) {
    TCustomRodoVuda** slot = RVSlot(RVDataIndex);
    if (!slot) return false;
    // The slot owns its control, so a replaced one is freed, but storing the same pointer again
    // must not free it.
    if (*slot != rv) delete *slot;
    *slot = rv;
    return true;
}

bool TRVHFSavingData::GetRVByIndex(Integer RVDataIndex, TCustomRodoVuda*& rv) const {
    TCustomRodoVuda** slot = const_cast<TRVHFSavingData*>(this)->RVSlot(RVDataIndex);
    if (!slot) return false;
    rv = *slot;
    return true;
}

void TRVHFSavingData::StoreStylesCount(TRVStyle* ARVStyle) {
    if (!ARVStyle) return;
    TextStylesCount = ARVStyle->TextStyles()->Count();
    ParaStylesCount = ARVStyle->ParaStyles()->Count();
    ListStylesCount = ARVStyle->ListStyles()->Count();
}

// Needs an earlier StoreStylesCount on the same style sheet: the counts start at 0, and with those
// all three collections would be emptied.
void TRVHFSavingData::RestoreStylesCount(TRVStyle* ARVStyle) {
    if (!ARVStyle) return;
    TrimCollection(ARVStyle->TextStyles(), TextStylesCount);
    TrimCollection(ARVStyle->ParaStyles(), ParaStylesCount);
    TrimCollection(ARVStyle->ListStyles(), ListStylesCount);
}

void TRVHFSavingData::CheckStyleTemplates(TCustomRVData* rvd, TCustomRodoVuda* rvMain) {
    if (!rvd || !rvMain) return;
    TRVStyle* mainStyle = rvMain->Style();
    TRVStyle* style = rvd->GetRVStyle();
    if (rvMain->UseStyleTemplates() && mainStyle && style && style->StyleTemplates() != mainStyle->StyleTemplates())
        throw ERodoVudaInputError(HFStyleTemplatesError);
    TRVDataRootProperties* props = rvd->GetRootProperties();
    // A document without root properties counts as not using style templates, so it passes only
    // when the main document does not use them either.
    const bool use = props && props->UseStyleTemplates;
    if (use != rvMain->UseStyleTemplates()) throw ERodoVudaInputError(HFMismatchError);
}

void TRVHFSavingData::ProcessRVData(Integer RVDataIndex, TCustomRVData* rvd, TCustomRodoVuda* rvMain) {
    // Tested before any work, because a copy made for a bad index would have no slot to own it.
    if (RVDataIndex < 0 || RVDataIndex > 5) return;
    CheckStyleTemplates(rvd, rvMain);
    TCustomRodoVuda* copy = nullptr;
    if (rvd && rvMain && rvd->GetRVStyle() != rvMain->Style()) {
        auto* source = dynamic_cast<TCustomRodoVuda*>(rvd->GetParentControl());
        if (!source) source = rvMain;
        // The unique_ptr frees the half-built control if a later step throws; release gives it up
        // only once it is filled.
        auto rv = std::make_unique<TCustomRodoVuda>();
        rv->SetVisible(false);
        rv->SetStyle(rvMain->Style());
        if (rvMain->Parent()) rv->SetParent(rvMain->Parent());
        rv->SetWidth(rvMain->Width());
        rv->SetOptions(rvd->GetOptions());
        TRVDataRootProperties* props = rvd->GetRootProperties();
        if (props) rv->SetRVFOptions(props->RVFOptions);
        rv->SetRTFOptions(rvMain->RTFOptions());
        rv->SetLeftMargin(rvMain->LeftMargin());
        rv->SetRightMargin(rvMain->RightMargin());
        rv->SetUseStyleTemplates(rvMain->UseStyleTemplates());
        rv->AssignEvents(source);
        // The document goes through RVF with its styles; inserting it maps them into the main
        // style sheet (adding styles where needed).
        TRVMemoryStream stream;
        TRVStyle* style = rvd->GetRVStyle();
        // These settings belong to the caller's document and are changed just for the save, so
        // both the normal path and the catch block put them back.
        const TRVFOptions savedOptions = props ? props->RVFOptions : TRVFOptions{};
        const bool savedNonMain = style ? style->SaveStyleTemplatesForNonMain() : false;
        bool saved = false;
        try {
            if (props) props->RVFOptions = savedOptions + TRVFOptions{rvfoSaveTextStyles, rvfoSaveParaStyles};
            if (style) style->SetSaveStyleTemplatesForNonMain(true);
            saved = rvd->SaveRVFToStream(&stream, false, 0, nullptr, nullptr, true);
        } catch (...) {
            if (props) props->RVFOptions = savedOptions;
            if (style) style->SetSaveStyleTemplatesForNonMain(savedNonMain);
            throw;
        }
        if (props) props->RVFOptions = savedOptions;
        if (style) style->SetSaveStyleTemplatesForNonMain(savedNonMain);
        if (!saved) throw ERodoVudaError("The header or footer could not be copied");
        stream.SetPosition(0);
        if (!rv->InsertRVFFromStream(&stream, 0)) throw ERodoVudaError("The header or footer could not be copied");
        if (rv->RVData->NeedFormatForRTFSaving()) rv->Format();
        copy = rv.release();
    }
    // With no copy this still clears the slot and frees the control of an earlier call. The
    // document slot is set right after, so it does not keep pointing into that control.
    SetRVByIndex(RVDataIndex, copy);
    SetRVDataByIndex(RVDataIndex, copy ? static_cast<TCustomRVData*>(copy->RVData.get()) : rvd);
}
