// Fuzz target: the RTF reader over arbitrary bytes, with every event assigned to a handler that
// reads what the event carries and asks the reader back (fonts, code pages, fields, records),
// as the import builder does, but builds no document. Two passes with different settings and
// handler answers.
#include <cstddef>
#include <cstdint>

#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVRTF.h"

namespace {

// Shared state of the handlers of one read: a running sum and one fixed answer. The handlers hold
// raw pointers to both this object and the reader, so both must stay in place until the read has
// ended.
struct Sink {
    // Adding sizes here makes each handler really use what it was given. The sum is unsigned, so
    // wrapping is harmless; its value matters only modulo 3, in the table handler.
    size_t Total = 0;
    bool Yes = false;  // the answer the handlers give where they may choose

    // Queries the reader's current state from inside an event. Both property pointers are
    // dereferenced unchecked, so the reader must have current character and paragraph properties
    // whenever a handler calls this.
    void Touch(TRVRTFReader* R) {
        TRVRTFCharProperties* CP = R->CurCharProps();
        TRVRTFParaProperties* PP = R->CurParaProps();
        String Name;
        Byte Charset;
        R->GetFontFromCharProps(CP, Name, Charset);
        Total += Name.size() + Charset + CP->SizeDouble() + PP->LeftIndentTw();
        if (PP->HasMarker()) {
            TRVRTFMarkerProperties* M = PP->MarkerProps();
            Total += R->IsMarkerValid(M) + R->GetMarkerFontName(M).size() + R->GetMarkerCharset(M);
        }
        // One string serves both queries; its length counts only when the call reports a field
        // code.
        String Code;
        if (R->GetCurHypertextFieldCode(Code)) Total += Code.size();
        if (R->GetCurMergeFieldCode(Code)) Total += Code.size();
        Total += R->GetCurFieldCode().size() + R->IsCurHypertext();
    }

    // Yes is read through the captured this when an event fires, not here, so it may be set before
    // or after this call.
    void Attach(TRVRTFReader* R) {
        R->OnNewText = [this, R](TCustomRVMSWordReader*, const TRVAnsiString& Text, TRVRTFPosition) {
            Total += RVAnsiToUnicode(R->GetCurrentCodePage(), Text).size();
            Touch(R);
        };
        R->OnNewUnicodeText = [this, R](TCustomRVMSWordReader*, const String& Text, TRVRTFPosition) {
            if (Text.empty()) __builtin_trap();  // the Unicode event never carries empty text
            Total += Text.size();
            Touch(R);
        };
        R->OnStyleSheet = [this, R](rtl::TObject*) { Total += R->StyleSheet()->Count(); };
        // The graphic arrives by value, so the handler owns it and it is freed on return, even
        // when Inserted is answered true.
        R->OnNewPicture = [this, R](TCustomRVMSWordReader*, TRVRTFPicture* P, std::unique_ptr<TRVGraphicFM> G,
                                    TRVRTFPosition, const String&, bool& Inserted) {
            if (P) Total += P->FData()->Size();
            if (G) Total += G->Width();
            Inserted = Yes;
            Touch(R);
        };
        R->OnNewObject = [this](TCustomRVMSWordReader*, TRVRTFObject* O, TRVRTFPosition, bool& Inserted) {
            Total += O->Data()->Size();
            Inserted = Yes;
        };
        R->OnField = [this, R](TCustomRVMSWordReader*, const String& Code, const String& Result, TRVRTFPosition&,
                               bool First, TRVRTFFieldResultMode& Mode) {
            Total += Code.size() + Result.size();
            // The mode is chosen only on the First call. Without Yes the parity of the code's
            // length decides: 5 characters give Skip, 4 give Insert.
            if (First) Mode = Yes ? rtf_frm_CollectText : (Code.size() % 2 ? rtf_frm_Skip : rtf_frm_Insert);
            Touch(R);
        };
        R->OnRequiredPageBreak = [this](rtl::TObject*) { ++Total; };
        R->OnHeaderFooter = [this](TCustomRVMSWordReader*, TRVRTFHeaderFooterType, bool Starting, bool& Supported) {
            if (Starting) Supported = !Yes;
        };
        R->OnAttachmentPosition = [this](TCustomRVMSWordReader*, String& Text) {
            if (Yes) Text = u"att\u0436";
        };
        R->OnNote = [this](TCustomRVMSWordReader*, TRVRTFNoteEventType What, TRVRTFPosition) { Total += What; };
        R->OnEndParsing = [this](rtl::TObject*) { ++Total; };
        R->OnBookmarkStart = [this](TCustomRVMSWordReader*, const String& Name) { Total += Name.size(); };
        R->OnNewSeq = [this](TCustomRVMSWordReader*, TRVRTFPosition, const String& Name, TRVRTFSeqType, bool, Integer) {
            Total += Name.size();
        };
        R->OnNewPageNumber = [this](TCustomRVMSWordReader*, TRVRTFPosition, TRVRTFPageNumberType) { ++Total; };
        R->OnNewPageCount = [this](TCustomRVMSWordReader*, TRVRTFPosition, TRVRTFPageNumberType) { ++Total; };
        R->OnProgress = [this](TCustomRVMSWordReader*, TRVRTFProgressStage, Byte Percent) {
            if (Percent > 100) __builtin_trap();
        };
        R->OnTable = [this, R](TCustomRVMSWordReader*, TRVRTFTableEventKind Kind, bool, bool& Processed) {
            if (Kind == rvf_tbl_RowEnd) Total += R->CurRowProps()->CellProps()->Count();
            // The answer follows the sum so far, so it can differ between tables of one input: 7
            // gives true, 9 gives false.
            if (Yes && Kind == rvf_tbl_TableEnd) Processed = (Total % 3) != 0;
        };
        R->OnUpdateMarker = [this, R](TCustomRVMSWordReader*, TRVUpdateMarkerParts) { Touch(R); };
    }
};

// Each pass gets its own reader and sink, so no state of the first pass reaches the second.
void ReadOnce(const uint8_t* Data, size_t Size, bool Alternative) {
    TRVRTFReader Reader;
    Sink S;
    S.Yes = Alternative;
    S.Attach(&Reader);
    if (Alternative) {
        // This must come after Attach, which would assign the handler again.
        Reader.OnNewUnicodeText = nullptr;
        Reader.SetSkipHiddenText(true);
        Reader.SetTabAsSeparateChar(true);
        Reader.SetProcessFinalPar(true);
        Reader.SetEncapsulationType(rtf_enc_HTML);
        Reader.SetConvertHighlight(rtf_hl_ColorTable);
        Reader.SetDefCharsetCodePage(932);
        Reader.OnTranslateKeyword = [](TCustomRVMSWordReader*, const TRVAnsiString& Keyword, Integer, bool fParam,
                                       TRVAnsiString& Text, bool& DoDefault) {
            // Only this keyword is answered, with a small RTF group as its text; DoDefault becomes
            // false when fParam is true. Other keywords leave both outputs as the reader passed
            // them.
            if (Keyword == "zz") {
                Text = "{\\b x}";
                DoDefault = !fParam;
            }
        };
    }
    rtl::TBytesStream In(std::string_view(reinterpret_cast<const char*>(Data), Size));
    bool Ok = Reader.ReadFromStream(&In);
    TRVRTFErrorCode Code = Reader.ErrorCode();
    // A failed read is acceptable for arbitrary bytes, but the result must be true exactly when
    // the code is rtf_ec_OK, and the code must lie inside the enumeration's range.
    if (Code < rtf_ec_OK || Code > rtf_ec_Aborted || Ok != (Code == rtf_ec_OK)) __builtin_trap();
    // The tables stay readable after the read.
    for (Integer i = 0; i < Reader.FontTable()->Count(); ++i) S.Total += Reader.FontTable()->Items(i)->Name().size();
    S.Total += Reader.ColorTable()->Count() + Reader.ListTable()->Count() + Reader.ListOverrideTable()->Count();
    // This also runs after a failed read, so it has to cope with partly filled list tables.
    Reader.CreateListsFromOverrides();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadOnce(data, size, false);
    ReadOnce(data, size, true);
    return 0;
}
