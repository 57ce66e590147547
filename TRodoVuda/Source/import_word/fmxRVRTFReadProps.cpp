// The import builder: settings, the entry points, the course of a read, header and footer
// switching, the end of the document, and the insertion of items and text runs. The style
// mapping and the style templates are in fmxRVRTFReadStyles.cpp.
#include "import_word/fmxRVRTFReadProps.h"

#include "import_word/fmxRVDocXReader.h"

#include <typeinfo>
#include <utility>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVListRegistration.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/CharSearch.h"
#include "rtl/Failures.h"
#include "tables/fmxRVTable.h"
#include "rtl/StartupCode.h"

namespace {

// Raised when the target refuses the first item: ends the read without a message of its own.
// Like the import errors below it is caused by what is read, not by a fault of the engine.
class ERVSilentAbort : public ERodoVudaError, public rtl::TInputCheckError {
public:
    ERVSilentAbort() : ERodoVudaError("") {}
};

constexpr Char TabChar = u'\t';

// An item with nothing before it to continue (the first of a document, or after a full-width
// item) starts a paragraph: neither a continuation nor a line break of a paragraph that is not
// there.
void StartParagraph(TCustomRVItemInfo* Item) {
    Item->SetSameAsPrev(false);
    Item->SetBR(false);
}

// Frees the states of the open tables innermost first: a nested table was made for a cell
// document of the table around it, which its destructor still reaches (freeing the outer table
// first left the inner one a freed document).
void RTFReadPropsClearSubData(std::vector<std::unique_ptr<TSubDataInfo>>& List) {
    while (!List.empty()) List.pop_back();
}

}  // namespace

// ---------------------------------------------------------------- settings and start-up

TRVRTFReaderProperties::TRVRTFReaderProperties(TCustomRVData* ARVData) : RVData(ARVData) {}

TRVRTFReaderProperties::~TRVRTFReaderProperties() { RTFReadPropsClearSubData(SubDataList); }

RTL_STARTUP_CODE void fmxRVRTFReadPropsInitialization() {
    RVRTFReaderPropertiesFactory = [](TCustomRVData* ARVData) -> std::unique_ptr<TRVCustomRTFReaderProperties> {
        return std::make_unique<TRVRTFReaderProperties>(ARVData);
    };
}

RTL_STARTUP_CODE void fmxRVRTFReadPropsFinalization() { RVRTFReaderPropertiesFactory = nullptr; }

// ---------------------------------------------------------------- entry points

bool TRVRTFReaderProperties::CanRead(TRVLoadFormat DocFormat) {
    return DocFormat == rvlfRTF || DocFormat == rvlfDocX;
}

std::unique_ptr<TCustomRVMSWordReader> TRVRTFReaderProperties::CreateReader(TRVLoadFormat DocFormat) {
    // Only the formats CanRead names have a reader.
    if (!CanRead(DocFormat)) return nullptr;
    if (DocFormat == rvlfDocX) return std::make_unique<TRVDocXReader>();
    return GetRVRTFReaderClass();
}

void TRVRTFReaderProperties::SetErrorCode(TRVLoadFormat DocFormat, bool Exception) {
    if (DocFormat == rvlfRTF) RTFErrorCode = Exception ? rtf_ec_Exception : rtf_ec_Assertion;
    if (DocFormat == rvlfDocX) DocXErrorCode = Exception ? rvdocxreException : rvdocxreAssertion;
}

bool TRVRTFReaderProperties::DoRead(const std::function<bool(TCustomRVMSWordReader*)>& Read, TCustomRVData* ARVData,
    bool InsertMode, bool Edit, Integer InsertIndex, TRVLoadFormat DocFormat) {
    RVData = ARVData;
    if (Edit) {
        EditFlag = InsertFlag = InsertFlag2 = true;
        InsertPoint = InsertIndex;
    } else {
        EditFlag = false;
        InsertFlag = InsertMode || ARVData->ItemCount() > 0 || !ARVData->GetFlags().Contains(rvflRoot);
        InsertFlag2 = InsertMode;
        InsertPoint = ARVData->ItemCount();
    }
    Index = -1;
    RTFWarnings = TRVRTFWarnings();
    bool result = false;
    bool failed = false;
    try {
        std::unique_ptr<TCustomRVMSWordReader> reader = CreateReader(DocFormat);
        if (!reader) {
            RTFErrorCode = rtf_ec_Assertion;
            return false;
        }
        FDocFormat = DocFormat;
        Reader = reader.get();
        try {
            BeginReading();
            result = Read(reader.get());
            RTFWarnings = reader->Warnings();
            if (auto* rtf = dynamic_cast<TRVRTFReader*>(reader.get())) RTFErrorCode = rtf->ErrorCode();
            if (auto* docx = dynamic_cast<TRVDocXReader*>(reader.get())) {
                DocXErrorCode = docx->ErrorCode();
                DocXErrorPart = RVUTF8ToUnicode(docx->ErrorPart());
                DocXErrorLine = docx->ErrorLine();
            }
        } catch (...) {
            rtl::InputFailureOnly();
            failed = true;
        }
        try {
            EndReading();
        } catch (...) {
            rtl::InputFailureOnly();
            failed = true;
        }
        Reader = nullptr;
        reader.reset();
        TRVDataRootProperties* props = ARVData->GetRootProperties();
        if (props && props->UseStyleTemplates && props->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates)
            ARVData->DoStyleTemplatesChange();
    } catch (...) {
        rtl::InputFailureOnly();
        failed = true;
    }
    Reader = nullptr;
    if (failed) {
        SetErrorCode(DocFormat, true);
        return false;
    }
    return result;
}

bool TRVRTFReaderProperties::ReadFromFile(const String& AFileName, TCustomRVData* ARVData, bool InsertMode,
    TRVLoadFormat DocFormat) {
    return DoRead([&](TCustomRVMSWordReader* R) { return R->ReadFromFile(AFileName); }, ARVData, InsertMode, false, 0,
        DocFormat);
}

bool TRVRTFReaderProperties::ReadFromStream(rtl::TStream* AStream, TCustomRVData* ARVData, bool InsertMode,
    TRVLoadFormat DocFormat) {
    return DoRead([&](TCustomRVMSWordReader* R) { return R->ReadFromStream(AStream); }, ARVData, InsertMode, false, 0,
        DocFormat);
}

bool TRVRTFReaderProperties::InsertFromStreamEd(rtl::TStream* AStream, TCustomRVData* ARVData, Integer& AIndex,
    TRVLoadFormat DocFormat) {
    bool result = DoRead([&](TCustomRVMSWordReader* R) { return R->ReadFromStream(AStream); }, ARVData, true, true,
        AIndex, DocFormat);
    AIndex = Index;
    return result;
}

// ---------------------------------------------------------------- set-up and clean-up

bool TRVRTFReaderProperties::UseStyleTemplates() {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    return props && props->UseStyleTemplates;
}

void TRVRTFReaderProperties::BeginReading() {
    FRVStyle = RVData->GetRVStyle();
    if (!FRVStyle) throw ERVImportError("The document has no style sheet");
    Reader->RVData = RVData;
    FRunFontFromRecord = typeid(*Reader) == typeid(TRVDocXReader);
    if (auto* rtf = dynamic_cast<TRVRTFReader*>(Reader)) {
        rtf->SetProcessFinalPar(EditFlag);
        rtf->SetConvertHighlight(static_cast<TRVRTFHighlightConvert>(FConvertHighlight));
        rtf->SetPixelsPerInch(FRVStyle->UnitsPixelsPerInch());
        rtf->SetExtractMetafileBitmaps(FExtractMetafileBitmaps);
        rtf->OnNewText = [this](TCustomRVMSWordReader*, const TRVAnsiString& Text, TRVRTFPosition Position) {
            HandleNewText(Text, Position);
        };
        rtf->OnTranslateKeyword = [this](TCustomRVMSWordReader*, const TRVAnsiString& Keyword, Integer Param,
                                      bool fParam, TRVAnsiString& Text, bool& DoDefault) {
            HandleTranslateKeyword(Keyword, Param, fParam, Text, DoDefault);
        };
        rtf->SetDefCharsetCodePage(FDefCharsetCodePage);
        rtf->SetDefCodePage(RVData->GetDefaultCodePage());
    }
    Reader->SetSkipHiddenText(FSkipHiddenText);
    Reader->SetBasePath(BasePath);
    HFType = rtf_hf_MainText;
    LastMarkerIndex = -1;
    IgnoreLists = false;
    IsLastMarkerWord97 = false;
    LevelToListNo.clear();
    for (auto& map : ListTableMaps97) map.reset();
    SharedListCounts97.clear();
    ListStylesCountBefore = 0;
    NoteCharTextStyleNo = -1;
    NextNoteFormatString.clear();
    FOpenSubDocuments = 0;
    FTextBoxesOpened.clear();
    TRVDataRootProperties* props = RVData->GetRootProperties();
    FStyleSheetRead = false;
    FStyleTemplateMap.reset();
    FStyleTemplateToTemplateMap.reset();
    FRTFStyleTemplates = nullptr;
    FRTFParaStyleTemplate = FParaStyleTemplate = nullptr;
    if (props && props->UseStyleTemplates && FTextStyleMode == rvrsAddIfNeeded && FParaStyleMode == rvrsAddIfNeeded &&
        props->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates) {
        Reader->OnStyleSheet = [this](rtl::TObject*) { HandleStyleSheet(); };
        FStyleTemplateMap = std::make_unique<TRVIntegerList>();
    } else {
        Reader->OnStyleSheet = nullptr;
    }
    Reader->OnNewUnicodeText = [this](TCustomRVMSWordReader*, const String& Text, TRVRTFPosition Position) {
        HandleNewUnicodeText(Text, Position);
    };
    Reader->OnNewHorizontalLine = [this](TCustomRVMSWordReader*, TRVColor Color, bool ThreeD, Integer WidthEMU) {
        HandleNewHorizontalLine(Color, ThreeD, WidthEMU);
    };
    Reader->OnMathObject = [this](TCustomRVMSWordReader*, rtl::TObject* Item, TRVRTFPosition Position) {
        HandleMathObject(Item, Position);
    };
    Reader->OnRequiredPageBreak = [this](rtl::TObject*) { HandleRequiredPageBreak(); };
    Reader->OnEndParsing = [this](rtl::TObject*) { HandleEndParsing(); };
    TRVDataRootEvents* events = RVData->GetRootEvents();
    if (events && events->IsOnProgressAssigned())
        Reader->OnProgress = [this](TCustomRVMSWordReader*, TRVRTFProgressStage Stage, Byte PercentDone) {
            HandleProgress(Stage, PercentDone);
        };
    else
        Reader->OnProgress = nullptr;
    if (!FIgnoreBookmarks)
        Reader->OnBookmarkStart = [this](TCustomRVMSWordReader*, const String& Name) { HandleBookmarkStart(Name); };
    // Tables, lists, pictures, notes and fields are handled by their own parts of the builder.
    // Embedded objects are never imported (OnNewObject and OnAttachmentPosition stay unconnected).
    if (FIgnoreTables)
        Reader->OnTable = nullptr;
    else
        Reader->OnTable = [this](TCustomRVMSWordReader*, TRVRTFTableEventKind WhatHappens, bool ForRootTable,
                              bool& Processed) { HandleTable(WhatHappens, ForRootTable, Processed); };
    LastRowForNewTable.reset();
    FSkippedTableLevels = 0;
    ConnectObjectEvents();
    LastNoteRefIndex = -1;
    FNoteLabelDoc = nullptr;
    FNoteLabelIndex = -1;
    Reader->SetTabAsSeparateChar(FRVStyle->SpacesInTab() == 0);
    PageBreak = false;
    PageBreakRVData = nullptr;
    NonFirstItemsAdded = 0;
    FirstTime = true;
    FailedBecauseOfProtect = false;
    FullReformat = false;
    RTFReadPropsClearSubData(SubDataList);
    CurrentRVData = RVData;
    CurrentRow = CurrentCol = -1;
    FEmptyPara = -1;
    FLastTextStyle = FLastParaStyle = -1;
    FTextSearchIndex.Clear();
    FTextStyleCache.Clear();
    FParaSearchIndex.Clear();
    Reader->OnHeaderFooter = nullptr;
    if (!EditFlag && props) {
        bool any = false;
        for (Integer k = rtf_hf_Header; k <= rtf_hf_FooterF; ++k) {
            TCustomRVData* hf = GetHFRVData(static_cast<TRVRTFHeaderFooterType>(k));
            if (!hf) continue;
            any = true;
            hf->Clear();
            TRVDataRootProperties* hfProps = hf->GetRootProperties();
            TRVStyle* hfStyle = hf->GetRVStyle();
            if (props->UseStyleTemplates) {
                if (hfStyle && hfStyle->StyleTemplates() != FRVStyle->StyleTemplates())
                    throw ERVImportError("Headers/footers must use StyleTemplates of the main document");
                if (hfProps && hfProps->StyleTemplateInsertMode != props->StyleTemplateInsertMode)
                    throw ERVImportError(
                        "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                        "StyleTemplateInsertMode");
            }
            if (hfProps && hfProps->UseStyleTemplates != props->UseStyleTemplates)
                throw ERVImportError(
                    "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
                    "StyleTemplateInsertMode");
        }
        if (any)
            Reader->OnHeaderFooter = [this](TCustomRVMSWordReader*, TRVRTFHeaderFooterType Kind, bool Starting,
                                         bool& Supported) { HandleHeaderFooter(Kind, Starting, Supported); };
    }
    FBookmarkName.clear();
    if (!FIgnoreNotes && !InsertFlag) FRVStyle->SetFootnotePageReset(false);
}

void TRVRTFReaderProperties::EndReading() {
    // The marker of the last paragraph is finished with what the reader knows at the end.
    if (dynamic_cast<TRVRTFReader*>(Reader)) {
        try {
            HandleUpdateMarker(TRVUpdateMarkerParts{rtf_ump_Indents, rtf_ump_FontName, rtf_ump_FontSize, rtf_ump_Color,
                rtf_ump_Bold, rtf_ump_Italic, rtf_ump_Underline, rtf_ump_StrikeOut});
        } catch (...) {
            rtl::InputFailureOnly();
        }
    }
    LastMarkerIndex = -1;
    LevelToListNo.clear();
    for (auto& map : ListTableMaps97) map.reset();
    SharedListCounts97.clear();
    // A read that stopped inside tables keeps them with what their cells got so far.
    if (Reader) EndAllOpenTables();
    RTFReadPropsClearSubData(SubDataList);
    LastRowForNewTable.reset();
    FStyleTemplateMap.reset();
    FStyleTemplateToTemplateMap.reset();
    if (FRTFStyleTemplates) {
        delete FRTFStyleTemplates;
        FRTFStyleTemplates = nullptr;
    }
    FRTFParaStyleTemplate = FParaStyleTemplate = nullptr;
    if (Reader) {
        // The reader keeps running only inside a read: its events must not reach this object
        // afterwards.
        Reader->OnStyleSheet = nullptr;
        Reader->OnNewUnicodeText = nullptr;
        Reader->OnHeaderFooter = nullptr;
        DisconnectObjectEvents();
        Reader->OnTable = nullptr;
        if (auto* rtf = dynamic_cast<TRVRTFReader*>(Reader)) {
            rtf->OnNewText = nullptr;
            rtf->OnTranslateKeyword = nullptr;
        }
    }
    // A header or footer left open by a broken file is finished, so the next read starts in the
    // main document.
    if (HFType != rtf_hf_MainText) {
        if (CurrentRVData) CurrentRVData->MassSimpleConcateAll();
        HFType = rtf_hf_MainText;
    }
    CurrentRVData = RVData;
}

// ---------------------------------------------------------------- headers and footers

TCustomRVData* TRVRTFReaderProperties::GetHFRVData(TRVRTFHeaderFooterType AHFType) {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    if (!props) return nullptr;
    TRVFullHeaderFooterType kind;
    switch (AHFType) {
    case rtf_hf_Header: kind = rvfhftNormalHeader; break;
    case rtf_hf_Footer: kind = rvfhftNormalFooter; break;
    case rtf_hf_HeaderL: kind = rvfhftEvenPagesHeader; break;
    case rtf_hf_FooterL: kind = rvfhftEvenPagesFooter; break;
    case rtf_hf_HeaderF: kind = rvfhftFirstPageHeader; break;
    case rtf_hf_FooterF: kind = rvfhftFirstPageFooter; break;
    default: return nullptr;
    }
    return dynamic_cast<TCustomRVData*>(props->GetHeaderFooter(kind));
}

void TRVRTFReaderProperties::SetHeader(TCustomRVData* Header, TRVHFType HeaderType) {
    if (TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr)
        props->SetHeader(Header, HeaderType);
}

void TRVRTFReaderProperties::SetFooter(TCustomRVData* Footer, TRVHFType FooterType) {
    if (TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr)
        props->SetFooter(Footer, FooterType);
}

void TRVRTFReaderProperties::HandleHeaderFooter(TRVRTFHeaderFooterType AHFType, bool Starting, bool& Supported) {
    if (Starting) {
        // Without a document for the kind the part is skipped: its text never reaches the body.
        Supported = false;
        if (TCustomRVData* hf = GetHFRVData(AHFType)) {
            CurrentRVData = hf;
            hf->Clear();
            Supported = true;
            HFType = AHFType;
        }
    } else if (HFType != rtf_hf_MainText) {
        EndAllOpenTables();  // tables the header left open end in the header
        CurrentRVData->MassSimpleConcateAll();
        CurrentRVData = RVData;
        HFType = rtf_hf_MainText;
    }
    FRVStyle = CurrentRVData->GetRVStyle();
    if (!FRVStyle) FRVStyle = RVData->GetRVStyle();
    FLastTextStyle = FLastParaStyle = -1;
    FTextSearchIndex.Clear();
    FTextStyleCache.Clear();
    FParaSearchIndex.Clear();
    // A pending marker or note reference belongs to the document that was left.
    LastMarkerIndex = LastNoteRefIndex = -1;
    FNoteLabelDoc = nullptr;
    FNoteLabelIndex = -1;
}

// ---------------------------------------------------------------- end of the document, progress

void TRVRTFReaderProperties::HandleEndParsing() {
    if (EditFlag || InsertFlag) return;
    TRVRTFDocProperties* doc = Reader->DocProps();
    if (FReadDocParameters && doc) {
        if (TRVDocParameters* p = RVData->GetAbsoluteRootData()->GetDocParameters(true)) {
            // The section's own page size and margins (\pgwsxn, \marglsxn, ...) stand before
            // the document's: they are what the section is laid out with.
            const TRVRTFSectionProperties* sect = Reader->CurSectProps();
            auto pick = [](Integer SectionTw, Integer DocumentTw) { return SectionTw >= 0 ? SectionTw : DocumentTw; };
            p->PageWidth = p->FromTwips(pick(sect ? sect->PaperWidthTw() : -1, doc->PaperWidthTw()));
            p->PageHeight = p->FromTwips(pick(sect ? sect->PaperHeightTw() : -1, doc->PaperHeightTw()));
            p->LeftMargin = p->FromTwips(pick(sect ? sect->LeftMarginTw() : -1, doc->LeftMarginTw()));
            p->RightMargin = p->FromTwips(pick(sect ? sect->RightMarginTw() : -1, doc->RightMarginTw()));
            p->TopMargin = p->FromTwips(pick(sect ? sect->TopMarginTw() : -1, doc->TopMarginTw()));
            p->BottomMargin = p->FromTwips(pick(sect ? sect->BottomMarginTw() : -1, doc->BottomMarginTw()));
            p->ZoomPercent = doc->ViewScale();
            p->FacingPages = doc->FacingPages();
            switch (doc->ZoomKind()) {
            case rtf_zk_FullPage: p->ZoomMode = rvzmFullPage; break;
            case rtf_zk_BestFit: p->ZoomMode = rvzmPageWidth; break;
            default: p->ZoomMode = rvzmCustom; break;
            }
            p->MirrorMargins = doc->MirrorMargins();
            p->Author = doc->Author();
            p->Title = doc->Title();
            p->Comments = doc->Comments();
            p->Orientation = doc->Landscape() ? rvpoLandscape : rvpoPortrait;
            if (sect) {
                if (sect->FooterYTw() >= 0) p->FooterY = p->FromTwips(sect->FooterYTw());
                if (sect->HeaderYTw() >= 0) p->HeaderY = p->FromTwips(sect->HeaderYTw());
                p->TitlePage = sect->HasTitlePage();
            }
        }
    }
    if (!FIgnoreNotes && doc) FRVStyle->SetFootnotePageReset(doc->FootnotePageRestart());
}

void TRVRTFReaderProperties::HandleProgress(TRVRTFProgressStage Stage, Byte PercentDone) {
    if (TRVDataRootEvents* events = RVData->GetRootEvents())
        events->DoProgress(rvloRTFRead, static_cast<TRVProgressStage>(Stage), PercentDone);
}

// ---------------------------------------------------------------- item insertion

namespace {

// A run of text (a style number of 0 or more): never a numbered field, a list marker or a field
// printed with the page, so the document's lists of those need not look at it (each look costs
// a type check).
bool IsPlainTextItem(const TCustomRVItemInfo* Item) { return Item->StyleNo >= 0; }

// The number labels inside a note take the number the note shows now. A label is made with the
// number its note has then; a note that is numbered only later (it was read where no numbering
// is kept) would show a stale one.
void RefreshNoteLabels(TCustomRVItemInfo* Item) {
    if (!Item->GetBoolValue(rvbpIsNote)) return;
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(Item);
    TCustomRVData* doc = note ? note->Document() : nullptr;
    if (!doc) return;
    for (Integer i = 0; i < doc->ItemCount(); ++i)
        if (doc->GetItem(i)->StyleNo == rvsNoteReference)
            if (auto* label = dynamic_cast<TRVNoteReferenceItemInfo*>(doc->GetItem(i))) label->RefreshText();
}

}  // namespace

void TRVRTFReaderProperties::InsertItem(TRVUnicodeString& Text, std::unique_ptr<TCustomRVItemInfo> Item,
    TRVRTFPosition Position) {
    TCustomRVItemInfo* item = Item.get();
    // 1. Where the item stands.
    if (Position == rtf_ts_ContinuePara) {
        item->SetSameAsPrev(true);
    } else if (Position == rtf_ts_NewLine && !FLineBreaksAsParagraphs) {
        item->SetBR(true);
    } else if (!AllowNewPara) {
        item->SetBR(true);
    } else {
        // A paragraph of the main story that asks for a page before it (RTF \pagebb; a DOCX
        // reader reports its w:pageBreakBefore as a required break as well) starts a page: its
        // first item, or the list marker that comes first, breaks the page.
        if (Position == rtf_ts_NewPara && CurrentRVData == RVData && HFType == rtf_hf_MainText &&
            item->StyleNo != rvsTable && Reader->CurParaProps()->PageBreakBefore())
            HandleRequiredPageBreak();
        if (!IgnoreLists && item->StyleNo != rvsListMarker && item->StyleNo != rvsTable &&
            item->StyleNo != rvsBreak && InsertMarkerIfNeeded(item->ParaNo))
            item->SetSameAsPrev(true);  // the item continues the paragraph its marker started
    }
    // 2. Non-text items other than tables take hidden and protected from the characters (text
    // items, with a style number of 0 or more, are not looked at).
    const bool maybeNonText = item->StyleNo < 0 || item->StyleNo == rvsDefStyle;
    if (auto* nt = maybeNonText ? dynamic_cast<TRVNonTextItemInfo*>(item) : nullptr; nt && item->StyleNo != rvsTable) {
        nt->Hidden = Reader->CurCharProps()->Hidden();
        nt->DeleteProtect = Reader->CurCharProps()->IsProtected();
    }
    // 3. A pending bookmark.
    std::unique_ptr<TRVCPInfo> cp;
    if (!FBookmarkName.empty()) {
        cp = std::make_unique<TRVCPInfo>();
        cp->Name = FBookmarkName;
        cp->ItemNo = InsertPoint;
        cp->ItemInfo = item;
        FBookmarkName.clear();
    }
    // 4. A pending page break of this document.
    if (PageBreak && PageBreakRVData == CurrentRVData) {
        item->SetPageBreakBefore(true);
        PageBreak = false;
        PageBreakRVData = nullptr;
    }
    // 5. Into a sub-document (a cell, note, text box, header or footer): appended.
    if (CurrentRVData != RVData) {
        TableCellContentAdded();
        TCustomRVData* doc = CurrentRVData;
        Integer n = doc->ItemCount();
        if (n == 0 || doc->GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) StartParagraph(item);
        item->Inserting(doc, Text, true);
        // The text is moved into the item, not copied (AddObject copies).
        item->ItemText = std::move(Text);
        doc->Items()->Add(Item.release());
        Integer at = doc->ItemCount() - 1;
        if (cp) {
            item->Checkpoint = cp.get();
            ++doc->CPCount;
            doc->UpdateCPPos(cp.release(), at);
        }
        item->Inserted(doc, at);
        if (HFType != rtf_hf_MainText || dynamic_cast<TRVNoteData*>(doc)) item->AfterLoading(FDocFormat);
        if (!IsPlainTextItem(item)) doc->DoOnAddSpecialItem(at);
        if (item->StyleNo == rvsTable) NumberTableFields(doc, at);
        else if (!IsPlainTextItem(item)) RefreshNoteLabels(item);
        if (item->StyleNo == rvsNoteReference) LastNoteRefIndex = at;
        if (item->StyleNo == rvsListMarker) LastMarkerIndex = at;
        return;
    }
    // 6. The first item of the main document.
    if (FirstTime) {
        FirstTime = false;
        if (!EditFlag && (InsertPoint == 0 || RVData->GetItem(InsertPoint - 1)->GetBoolValue(rvbpFullWidth)))
            StartParagraph(item);
        Integer newListNo = -1;
        TCustomRVItemInfo* raw = Item.release();
        if (!RVData->InsertFirstRVFItem(InsertPoint, Text, raw, EditFlag, FullReformat, newListNo)) {
            // Refused (protected content): the item is ours to free; the pending checkpoint goes
            // with it.
            delete raw;
            FailedBecauseOfProtect = true;
            throw ERVSilentAbort();
        }
        if (raw) {
            if (cp) {
                cp->ItemInfo = raw;
                raw->Checkpoint = cp.get();
                if (EditFlag) {
                    cp.release();  // the editor's undo records the item with its checkpoint
                } else {
                    ++RVData->CPCount;
                    RVData->UpdateCPPos(cp.release(), InsertPoint);
                }
            }
            raw->AfterLoading(FDocFormat);
            if (raw->StyleNo == rvsTable) NumberTableFields(RVData, InsertPoint);
            else RefreshNoteLabels(raw);
            Index = InsertPoint;
            ++InsertPoint;
            LastMarkerIndex = raw->StyleNo == rvsListMarker ? Index : LastMarkerIndex;
            LastNoteRefIndex = raw->StyleNo == rvsNoteReference ? Index : -1;
        } else {
            // The editor took the item into the caret's paragraph (a checkpoint of it is dropped,
            // as the editor's own insertion does): the next item counts as the first one again.
            FirstTime = true;
        }
        return;
    }
    // 7. Any later item of the main document.
    if (InsertPoint == 0 || RVData->GetItem(InsertPoint - 1)->GetBoolValue(rvbpFullWidth)) StartParagraph(item);
    if (InsertPoint > 0 && item->SameAsPrev() && item->StyleNo >= 0 && !cp) {
        TCustomRVItemInfo* prev = RVData->GetItem(InsertPoint - 1);
        if (prev->StyleNo == item->StyleNo && RVAreTagsEqual(prev->Tag, item->Tag)) {
            prev->ItemText += Text;
            return;  // Item is freed here
        }
    }
    item->Inserting(RVData, Text, true);
    // The text is moved into the item, not copied (InsertObject copies).
    item->ItemText = std::move(Text);
    RVData->Items()->Insert(InsertPoint, Item.release());
    if (cp) {
        item->Checkpoint = cp.get();
        if (EditFlag) {
            cp.release();
        } else {
            ++RVData->CPCount;
            RVData->UpdateCPPos(cp.release(), InsertPoint);
        }
    }
    item->Inserted(RVData, InsertPoint);
    item->AfterLoading(FDocFormat);
    if (!IsPlainTextItem(item)) RVData->DoOnAddSpecialItem(InsertPoint);
    if (item->StyleNo == rvsTable) NumberTableFields(RVData, InsertPoint);
    else if (!IsPlainTextItem(item)) RefreshNoteLabels(item);
    LastNoteRefIndex = item->StyleNo == rvsNoteReference ? InsertPoint : -1;
    if (item->StyleNo == rvsListMarker) LastMarkerIndex = InsertPoint;
    ++InsertPoint;
    ++NonFirstItemsAdded;
}

// A table's rows are read into cells of tables that stand in no document yet (the row buffer,
// then the table itself), and such cells keep no numbering: the footnotes, endnotes and
// sequence fields in them joined no list. Once the table stands in Doc at ItemNo they join
// Doc's list in document order (a nested table's with its outermost table, whose placing is the
// first at which they can), so they show their numbers and count before the notes after the
// table, and the number labels inside those notes take them. A read that holds the list's
// registration for its end adds the fields itself.
void TRVRTFReaderProperties::NumberTableFields(TCustomRVData* Doc, Integer ItemNo) {
    TRVSeqList* list = Doc->GetSeqList(false);
    const bool number = !(list && list == RVDeferredSeqList());
    if (number) RVAddSeqFieldsInList(Doc, ItemNo, ItemNo + 1);
    const bool labels = number && Doc->GetSeqList(false);
    // One walk of the table: the list markers of the cells join the document's marker list the
    // same way, in document order (until they do, no marker after them could join it either: a
    // marker waits behind an earlier one that is not in the list, and every list from the table
    // on showed no numbers), and the notes' labels take the numbers just given.
    RVAddMarkersOfRangeInList(Doc, ItemNo, ItemNo + 1, [labels](TCustomRVData*, Integer, TCustomRVItemInfo* Item) {
        if (labels) RefreshNoteLabels(Item);
    });
}

bool TRVRTFReaderProperties::CanContinueParagraph() {
    if (CurrentRVData == RVData)
        return InsertPoint > 0 && InsertPoint <= RVData->ItemCount() &&
               !RVData->GetItem(InsertPoint - 1)->GetBoolValue(rvbpFullWidth);
    Integer n = CurrentRVData->ItemCount();
    return n > 0 && !CurrentRVData->GetItem(n - 1)->GetBoolValue(rvbpFullWidth);
}

Integer TRVRTFReaderProperties::GetCurrentParaNo(TRVRTFPosition Position) {
    if (FNoteLabelDoc) SettleNoteLabel(Position);
    // Without new paragraphs a paragraph break becomes a line break, so the item keeps the
    // paragraph style of the paragraph it continues (one paragraph has one style).
    if (Position == rtf_ts_NewPara && (AllowNewPara || !CanContinueParagraph())) return GetNewParaNo();
    if (CurrentRVData == RVData) {
        if (InsertPoint > 0 && InsertPoint <= RVData->ItemCount()) return RVData->GetItemPara(InsertPoint - 1);
        return 0;
    }
    Integer n = CurrentRVData->ItemCount();
    return n > 0 ? CurrentRVData->GetItemPara(n - 1) : 0;
}

bool TRVRTFReaderProperties::IsHiddenDropped() { return FSkipHiddenText && Reader->CurCharProps()->Hidden(); }

std::unique_ptr<TCustomRVItemInfo> TRVRTFReaderProperties::CreateTextItem(const TRVAnsiString& AnsiText,
    const TRVUnicodeString& WideText, const String& SymbolFontName, TRVUnicodeString& Text, bool IsUnicode,
    Integer ParaNo, Integer StyleNo) {
    std::unique_ptr<TCustomRVItemInfo> item(RVGetItemFactory()->CreateItem(StyleNo >= 0 ? StyleNo : 0, CurrentRVData));
    if (!item) throw ERodoVudaError("No text item class");
    item->BeforeLoading(FDocFormat);
    if (IsUnicode) {
        // Assigned in two statements: a conditional with a temporary in one branch would copy
        // the text once more.
        if (SymbolFontName.empty()) Text = WideText;
        else Text = RVNormalizeSymbolFontText(WideText, SymbolFontName);
    } else if (!SymbolFontName.empty()) {
        Text = RVFontAnsiToUnicode(AnsiText, SymbolFontName);
    } else if (auto* rtf = dynamic_cast<TRVRTFReader*>(Reader); rtf && rtf->FontTable()->Count() > 0) {
        // Text in PC-437 and Macintosh fonts reaches us already mapped to Windows-1252 by the
        // reader: decoding it as the font's own code page again would garble it.
        Integer fi = rtf->CurCharProps()->FontIndex();
        Byte charset = fi >= 0 && fi < rtf->FontTable()->Count() ? rtf->FontTable()->Items(fi)->Charset() : 1;
        TRVCodePage cp = charset == 77 || charset == 254 ? 1252 : rtf->GetCurrentCodePage();
        Text = RVAnsiToUnicode(cp, AnsiText);
    } else {
        Text = RVAnsiToUnicode(0, AnsiText);
    }
    if (rtl::FindChar16(Text, TabChar) != TRVUnicodeString::npos) Text = CurrentRVData->ReplaceTabs(Text);
    item->StyleNo = StyleNo;
    ApplyFieldToItem(item.get(), Text, true);
    item->ParaNo = ParaNo;
    return item;
}

void TRVRTFReaderProperties::NewText(const TRVAnsiString* AnsiText, const String* WideText, TRVRTFPosition Position) {
    if (Position == rtf_ts_NewPara) LastMarkerIndex = -1;
    if (IsHiddenDropped()) return;
    const bool empty = AnsiText ? AnsiText->empty() : WideText->empty();
    if (AnsiText && empty && Position == rtf_ts_NewPara && Reader->CurParaProps()->PageBreakPara()) return;
    if (AnsiText && empty && CurrentRVData != RVData && Reader->EndingCell()) {
        Integer n = CurrentRVData->ItemCount();
        if (n > 0 && CurrentRVData->GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) return;
    }
    if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
    Integer paraNo = GetCurrentParaNo(Position);
    String symbolFont;
    Integer styleNo = GetTextStyleNo(false, paraNo, symbolFont);
    TRVUnicodeString text;
    std::unique_ptr<TCustomRVItemInfo> item;
    const bool singleTab = AnsiText ? (AnsiText->size() == 1 && (*AnsiText)[0] == '\t')
                                    : (WideText->size() == 1 && (*WideText)[0] == TabChar);
    // A tab item needs the tab class of the item factory; without it the tab stays a character.
    if (FRVStyle->SpacesInTab() == 0 && singleTab)
        item.reset(RVGetItemFactory()->CreateItem(rvsTab, CurrentRVData));
    if (item) {
        item->BeforeLoading(FDocFormat);
        item->StyleNo = rvsTab;
        item->SetAssociatedTextStyleNo(styleNo);
        item->ParaNo = paraNo;
    } else {
        // Both branches are lvalues, so the text is passed by reference (a temporary in one
        // branch would make the conditional copy the text).
        static const TRVAnsiString noAnsi;
        static const TRVUnicodeString noWide;
        item = CreateTextItem(AnsiText ? *AnsiText : noAnsi, WideText ? *WideText : noWide, symbolFont, text,
            WideText != nullptr, paraNo, styleNo);
    }
    InsertItem(text, std::move(item), Position);
}

void TRVRTFReaderProperties::HandleNewText(const TRVAnsiString& Text, TRVRTFPosition Position) {
    NewText(&Text, nullptr, Position);
}

void TRVRTFReaderProperties::HandleNewUnicodeText(const String& Text, TRVRTFPosition Position) {
    NewText(nullptr, &Text, Position);
}

void TRVRTFReaderProperties::InsertNonTextItem(std::unique_ptr<TRVNonTextItemInfo> Item, TRVRTFPosition Position,
    bool AllowHyperlink) {
    Item->BeforeLoading(FDocFormat);
    TRVUnicodeString text;
    if (AllowHyperlink) ApplyFieldToItem(Item.get(), text, false);
    InsertItem(text, std::move(Item), Position);
}

void TRVRTFReaderProperties::HandleNewHorizontalLine(TRVColor Color, bool ThreeD, Integer WidthEMU) {
    LastMarkerIndex = -1;
    if (IsHiddenDropped()) return;
    auto item = std::make_unique<TRVBreakItemInfo>(RVData, FRVStyle->EMUToUnits(WidthEMU), ThreeD ? rvbs3d : rvbsLine,
        Color);
    item->ParaNo = GetCurrentParaNo(rtf_ts_NewPara);
    InsertNonTextItem(std::move(item), rtf_ts_NewLine);
}

void TRVRTFReaderProperties::HandleMathObject(rtl::TObject* Item, TRVRTFPosition Position) {
    std::unique_ptr<rtl::TObject> owned(Item);
    LastMarkerIndex = -1;
    if (IsHiddenDropped()) return;
    auto* nt = dynamic_cast<TRVNonTextItemInfo*>(Item);
    if (!nt) return;
    owned.release();
    std::unique_ptr<TRVNonTextItemInfo> item(nt);
    if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
    item->ParaNo = GetCurrentParaNo(Position);
    InsertNonTextItem(std::move(item), Position);
}

void TRVRTFReaderProperties::HandleRequiredPageBreak() {
    PageBreak = true;
    PageBreakRVData = CurrentRVData;
}

void TRVRTFReaderProperties::HandleBookmarkStart(const String& BookmarkName) { FBookmarkName = BookmarkName; }
