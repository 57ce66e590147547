// Fuzz target: the field-code helpers of the reader base over arbitrary field instructions (the
// input as UTF-8): the first argument with and without switches, and the SYMBOL, SEQ, PAGE and
// DOCPROPERTY parsers. None may raise, read past the code, or report an argument outside it.
#include <cstddef>
#include <cstdint>

#include "document/fmxRVRTFProps.h"

namespace {

class TFuzzReader : public TCustomRVMSWordReader {
public:
    TRVRTFReaderState State;
    String Code;
    TRVRTFCharProperties* CurCharProps() override { return State.CharProps(); }
    TRVRTFParaProperties* CurParaProps() override { return State.ParaProps(); }
    TRVRTFRowProperties* CurRowProps() override { return State.RowProps(); }
    TRVRTFSectionProperties* CurSectProps() override { return State.SectProps(); }
    bool ProcessIncludePictureField(TRVRTFPosition&) override { return false; }
    bool ProcessSymbolField(TRVRTFPosition&) override { return false; }
    bool ProcessSeqField(TRVRTFPosition&) override { return false; }
    bool ProcessPageField(TRVRTFPosition&) override { return false; }
    bool ProcessDocPropertyPagesField(TRVRTFPosition&) override { return false; }
    bool ProcessCustomField(TRVRTFPosition&) override { return false; }
    bool ReadFromStream(rtl::TStream*) override { return false; }
    bool ReadFromFile(const String&) override { return false; }
    String GetMarkerFontName(const TRVRTFMarkerProperties*) override { return String(); }
    Byte GetMarkerCharset(const TRVRTFMarkerProperties*) override { return 0; }
    bool IsCurHypertext() override { return false; }
    bool GetCurHypertextFieldCode(String&) override { return false; }
    bool GetCurMergeFieldCode(String&) override { return false; }
    String GetCurFieldCode() override { return Code; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzReader r;
    r.Code = rtl::UTF8DecodeLenient(std::string_view(reinterpret_cast<const char*>(data), size));
    for (bool ignore : {false, true}) {
        Integer start = 0, len = 0;
        String v = TCustomRVMSWordReader::GetFieldCommandValueEx(r.Code, start, len, ignore);
        // The argument lies inside the code, and the value is the argument without its quotes.
        if (start < 0 || len < 0) __builtin_trap();
        if (start == 0 && (len != 0 || !v.empty())) __builtin_trap();
        if (start > 0) {
            if (size_t(start - 1) + size_t(len) > r.Code.size()) __builtin_trap();
            if (v.size() > size_t(len)) __builtin_trap();
            if (r.Code.compare(size_t(start - 1), size_t(len), v) != 0 && r.Code[size_t(start - 1)] != u'"')
                __builtin_trap();
        }
    }
    Integer code = 0, sizeDouble = 0, startFrom = 0;
    bool unicode = false, reset = false, isPage = false;
    String font, seqName;
    TRVRTFSeqType seqType;
    TRVRTFPageNumberType pageType;
    (void)r.ParseSymbolField(code, unicode, sizeDouble, font);
    if (r.ParseSeqField(seqName, seqType, reset, startFrom) && (seqType > rtf_seqUpperRoman || startFrom < 0))
        __builtin_trap();
    if (r.ParsePageField(isPage, pageType) && pageType > rtf_pntUpperRoman) __builtin_trap();
    (void)r.IsDocPropertyPagesField();
    return 0;
}
