// The import settings of a control: the setters that check their value, Assign, the entry points
// of settings without a builder, and the factory that controls make their settings through.
#include "document/fmxRVCustomRTFReadProps.h"

// ---------------------------------------------------------------- settings

void TRVCustomRTFReaderProperties::SetTextStyleNo(Integer Value) {
    // The range check comes before anything else, so a rejected number leaves the stored style and
    // raises no Changed. Zero passes.
    if (Value < 0) throw rtl::Exception(u"Value must not be negative");
    if (FTextStyleNo == Value) return;
    FTextStyleNo = Value;
    Changed();
}

void TRVCustomRTFReaderProperties::SetParaStyleNo(Integer Value) {
    if (Value < 0) throw rtl::Exception(u"Value must not be negative");
    // Storing the value already held is not a change, so Changed is not called for it.
    if (FParaStyleNo == Value) return;
    FParaStyleNo = Value;
    Changed();
}

// Copies field to field instead of through the setters, so a caller that needs Changed to run has
// to call it afterwards. The list is kept by hand: a setting added to RVRTFBUILDER_SETTINGS gets
// its field and accessors from the macro, but is not copied until it is also named here.
void TRVCustomRTFReaderProperties::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TRVCustomRTFReaderProperties*>(Source);
    // A null source fails the cast too and goes to the inherited Assign.
    if (!src) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    FTextStyleMode = src->FTextStyleMode;
    FParaStyleMode = src->FParaStyleMode;
    FIgnorePictures = src->FIgnorePictures;
    FIgnoreNotes = src->FIgnoreNotes;
    FIgnoreSequences = src->FIgnoreSequences;
    FIgnoreTables = src->FIgnoreTables;
    FIgnoreFields = src->FIgnoreFields;
    FSkipHiddenText = src->FSkipHiddenText;
    FParaStyleNo = src->FParaStyleNo;
    FTextStyleNo = src->FTextStyleNo;
    FUseHypertextStyles = src->FUseHypertextStyles;
    FLineBreaksAsParagraphs = src->FLineBreaksAsParagraphs;
    FAutoHideTableGridLines = src->FAutoHideTableGridLines;
    FCanReuseNumberedLists = src->FCanReuseNumberedLists;
    FBasePathLinks = src->FBasePathLinks;
    FUseSingleCellPadding = src->FUseSingleCellPadding;
    FReadDocParameters = src->FReadDocParameters;
    FExtractMetafileBitmaps = src->FExtractMetafileBitmaps;
    FDefCharsetCodePage = src->FDefCharsetCodePage;
    FConvertHighlight = src->FConvertHighlight;
    FReadNoteNumberingType = src->FReadNoteNumberingType;
}

// ---------------------------------------------------------------- entry points without a builder

bool TRVCustomRTFReaderProperties::ReadFromFile(const String& AFileName, TCustomRVData* ARVData, bool InsertMode,
    TRVLoadFormat DocFormat) {
    (void)AFileName, (void)ARVData, (void)InsertMode, (void)DocFormat;
    // Index is cleared along with setting the error, so no position from an earlier read is taken
    // for this one's.
    Index = -1;
    RTFErrorCode = rtf_ec_Assertion;
    return false;
}

bool TRVCustomRTFReaderProperties::ReadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool InsertMode,
    TRVLoadFormat DocFormat) {
    (void)AStream, (void)ARVData, (void)InsertMode, (void)DocFormat;
    Index = -1;
    RTFErrorCode = rtf_ec_Assertion;
    return false;
}

bool TRVCustomRTFReaderProperties::InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex,
    TRVLoadFormat DocFormat) {
    (void)AStream, (void)ARVData, (void)DocFormat;
    Index = -1;
    // AIndex came in as the insertion position; it must be overwritten, or the caller would take
    // that position for an inserted item.
    AIndex = -1;
    RTFErrorCode = rtf_ec_Assertion;
    return false;
}

// ---------------------------------------------------------------- factory

std::unique_ptr<TRVCustomRTFReaderProperties> RVCreateRTFReaderProperties(TCustomRVData* ARVData) {
    // The factory is looked up on each call, so installing it later does not change settings
    // objects already made.
    if (RVRTFReaderPropertiesFactory) return RVRTFReaderPropertiesFactory(ARVData);
    return std::make_unique<TRVCustomRTFReaderProperties>();
}
