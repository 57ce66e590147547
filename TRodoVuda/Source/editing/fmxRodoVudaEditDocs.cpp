// The editor's saving: the writers of the root editor's document run with the hyperlink list
// built, so that hyperlinks are written as a viewer writes them.
#include "editing/fmxRodoVudaEdit.h"

#include "rtl/Failures.h"

namespace {

// Builds the hyperlink list of the root editor's document for the scope and clears it again on
// every path; other editor documents are left alone.
class TRVJumpsForSaving {
public:
    explicit TRVJumpsForSaving(TRVEditRVData& AData) : FData(AData), FActive(AData.GetFlags().Contains(rvflRootEditor)) {
        if (FActive) FData.BuildJumpsInfo(false);
    }
    ~TRVJumpsForSaving() {
        if (!FActive) return;
        try {
            FData.ClearJumpsInfo();
        } catch (...) {
            rtl::UnexpectedError();
            // Clearing the list repaints and moves the caret; saving has already answered.
        }
    }
    TRVJumpsForSaving(const TRVJumpsForSaving&) = delete;
    TRVJumpsForSaving& operator=(const TRVJumpsForSaving&) = delete;

private:
    TRVEditRVData& FData;
    bool FActive;
};

}  // namespace

bool TRVEditRVData::SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
    TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool CompleteDocument,
    bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
    TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter) {
    TRVJumpsForSaving jumps(*this);
    return TRodoVudaRVData::SaveRTFToStream(Stream, SelectionOnly, Level, Color, Background, SavingData, DocType,
        CompleteDocument, HiddenParent, Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader,
        EvenPagesFooter);
}

bool TRVEditRVData::SaveHTMLToStreamEx(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    TRVJumpsForSaving jumps(*this);
    return TRodoVudaRVData::SaveHTMLToStreamEx(Stream, Color, Part, SavingData, Background);
}

bool TRVEditRVData::SaveHTMLToStream(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
    TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) {
    TRVJumpsForSaving jumps(*this);
    return TRodoVudaRVData::SaveHTMLToStream(Stream, Color, Part, SavingData, Background);
}

bool TRVEditRVData::DoSaveMarkdownToStream(rtl::TStream* Stream, TRVMarkdownSavingData* SavingData,
    bool SelectionOnly) {
    TRVJumpsForSaving jumps(*this);
    return TRodoVudaRVData::DoSaveMarkdownToStream(Stream, SavingData, SelectionOnly);
}
