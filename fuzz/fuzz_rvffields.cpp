// Fuzz target: the field parsers and decoders of RVF header and property lines over arbitrary
// bytes (integers, tokens, tags, style references, hexadecimal, string fields, extra-property
// lines, the text item's header tail, graphic blocks), with round-trip checks of the encoders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/fmxRVFMisc.h"
#include "document/fmxRVItem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    static TRVStyle* style = [] {
        auto* s = new TRVStyle();
        s->TextStyles()->GetItem(0)->SetStyleName(u"Normal");
        return s;
    }();
    // A header line parsed field after field until a field fails.
    for (bool utf8 : {true, false}) {
        const char* p = line.c_str();
        for (int i = 0; i < 64 && *p; ++i) {
            Integer n = 0;
            bool named = false;
            TRVRawByteString tok;
            TRVTag tag;
            bool ok = false;
            switch (i % 5) {
            case 0: ok = RVParseInteger(p, n); break;
            case 1: ok = RVParseTextStyleField(p, style, utf8, n, named); break;
            case 2: ok = RVParseTagField(p, true, utf8, 1252, tag); break;
            case 3: ok = RVParseToken(p, tok); break;
            case 4: ok = RVParseParaStyleField(p, style, utf8, n, named); break;
            }
            if (!ok) break;
        }
    }
    // Decoders and their encoders.
    TRVRawByteString bytes;
    if (RVDecodeHexToString(line, bytes) && RVEncodeBytesToHex(bytes).size() != line.size()) __builtin_trap();
    TRVUnicodeString text;
    if (RVDecodeHexToUnicode(line, text)) {
        TRVRawByteString again;
        RVEncodeUnicodeToHex(text, again);
        if (again.size() != line.size()) __builtin_trap();
    }
    TRVUnicodeString field = RVDecodeStringField(line, true, 0);
    // A string field survives its field form, except that U+0000 (which would end the line) is
    // written as "?".
    TRVUnicodeString expected = field;
    for (char16_t& c : expected)
        if (c == u'\0') c = u'?';
    if (RVDecodeStringField(RVEncodeStringField(field), true, 0) != expected) __builtin_trap();
    // A tag survives its field form (lines are zero-terminated, so a tag cannot hold U+0000).
    TRVTag tag = field;
    if (tag.find(u'\0') == TRVTag::npos) {
        TRVRawByteString enc = RVEncodeTagField(tag) + " ";
        const char* q = enc.c_str();
        TRVTag back;
        if (!RVParseTagField(q, true, true, 0, back) || back != tag) __builtin_trap();
    }
    // Property lines and the text header tail.
    TRVTextItemInfo item(nullptr);
    item.ReadExtraPropertyLine(line, true, 0);
    item.ReadExtraPropertyLine(line, false, 1251);
    const char* t = line.c_str();
    bool used = false;
    (void)item.ReadRVFHeaderTail(t, nullptr, true, used);
    // A graphic block.
    rtl::TBytesStream s(line);
    try {
        (void)RVReadGraphicBlock(&s);
    } catch (const rtl::Exception&) {
    }
    return 0;
}
