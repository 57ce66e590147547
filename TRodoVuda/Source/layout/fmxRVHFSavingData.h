// Header and footer documents prepared for an RTF (or DOCX) save: RTF keeps one style sheet, one
// font table and one list table per file, so a header or footer that uses another style sheet
// than the main document is copied into a hidden control sharing the main style sheet; the
// styles the copy added are removed again after the save.
#pragma once

#include <array>
#include <memory>

#include "rtl/Classes.h"

class TCustomRVData;
class TCustomRodoVuda;
class TRVStyle;

class TRVHFSavingData : public rtl::TObject {
public:
    TRVHFSavingData();
    // Frees the temporary controls.
    ~TRVHFSavingData() override;
    String ClassName() const override { return u"TRVHFSavingData"; }

    // Kind index: 0 header, 1 footer, 2 first-page header, 3 first-page footer, 4 even-pages
    // header, 5 even-pages footer. False for an index outside 0..5.
    bool SetRVDataByIndex(Integer RVDataIndex, TCustomRVData* RVData);
    bool GetRVDataByIndex(Integer RVDataIndex, TCustomRVData*& rvd) const;
    bool SetRVByIndex(Integer RVDataIndex, TCustomRodoVuda* rv);
    bool GetRVByIndex(Integer RVDataIndex, TCustomRodoVuda*& rv) const;
    // Prepares one kind: checks the style templates, copies a document with another style
    // sheet into a hidden control that uses rvMain's style sheet (nothing for a null document),
    // and records the document to write.
    void ProcessRVData(Integer RVDataIndex, TCustomRVData* rvd, TCustomRodoVuda* rvMain);
    // Remembers the numbers of text, paragraph and list styles; Restore removes the styles added
    // since from the end of each collection.
    void StoreStylesCount(TRVStyle* ARVStyle);
    void RestoreStylesCount(TRVStyle* ARVStyle);
    // ERodoVudaError "Headers/footers must use StyleTemplates of the main document" or
    // "Headers/footers and main document have mismatched values of UseStyleTemplates and/or
    // StyleTemplateInsertMode"; nothing for a null document.
    void CheckStyleTemplates(TCustomRVData* rvd, TCustomRodoVuda* rvMain);

    // The temporary controls (null when no copy was needed) and the documents to write.
    TCustomRodoVuda *rvH = nullptr, *rvF = nullptr, *rvH_1 = nullptr, *rvF_1 = nullptr, *rvH_E = nullptr,
                    *rvF_E = nullptr;
    TCustomRVData *rvdH = nullptr, *rvdF = nullptr, *rvdH_1 = nullptr, *rvdF_1 = nullptr, *rvdH_E = nullptr,
                  *rvdF_E = nullptr;
    Integer TextStylesCount = 0, ParaStylesCount = 0, ListStylesCount = 0;

private:
    TCustomRodoVuda** RVSlot(Integer Index);
    TCustomRVData** RVDataSlot(Integer Index);
};
