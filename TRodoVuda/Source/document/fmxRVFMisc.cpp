/*
 * Turns values into the pieces an RVF record is made of and back again: text lines, hexadecimal or
 * length-prefixed blocks for pictures and components, and the space-separated fields of header
 * lines. Both hexadecimal directions go through the raw-byte form, so the binary and text variants
 * share one loader. The header parsers take a cursor by reference and are called in field order,
 * each leaving it at the start of the next field. Nothing is kept between calls; state lives in
 * the streams, cursors and objects passed in.
 */
#include "document/fmxRVFMisc.h"

#include <climits>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"

using rtl::TStream;

// ---------------------------------------------------------------- stream writers

void RVWriteUnicodeString(TStream* Stream, const TRVUnicodeString& s) {
    std::string bytes;
    bytes.reserve(s.size() * 2);
    // Each unit is split by arithmetic, so the output is little-endian whatever the host's byte
    // order: U+2029 gives 29 20.
    for (Char c : s) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    Stream->WriteBytes(bytes);
}

void RVWriteRVFTextLine(TStream* Stream, const TRVRawByteString& s, bool Unicode, bool Hex) {
    TRVRawByteString copy = s;
    if (Unicode) {
        // Tests whole pairs, since a single zero byte is normal in UTF-16LE: "A" is 41 00 and
        // stays, while 00 00 becomes 3F 00, which is "?". Writing the bound as i + 1 keeps an
        // empty string from wrapping and leaves an odd last byte alone.
        for (size_t i = 0; i + 1 < copy.size(); i += 2)
            if (copy[i] == 0 && copy[i + 1] == 0) copy[i] = '?';
    } else {
        for (char& c : copy)
            if (c == 0) c = '?';
    }
    if (Unicode && Hex)
        Stream->WriteBytes(RVEncodeBytesToHex(copy));
    else
        Stream->WriteBytes(copy);
    // The terminator is itself one UTF-16LE unit, so the raw line stays a whole number of units.
    if (Unicode && !Hex)
        Stream->WriteBytes(std::string_view("\x29\x20", 2));
    else
        Stream->WriteBytes("\r\n");
}

void RVWriteStreamBlock(rtl::TCustomMemoryStream* Source, TStream* Stream) {
    Int64 size = Source->Size();
    // The count is written for an empty source too, so a reader finds 0 and takes no bytes.
    Stream->WriteValue<Integer>(static_cast<Integer>(size));
    if (size > 0) Stream->WriteBuffer(Source->Memory(), size);
}

std::unique_ptr<TRVMemoryStream> RVBytesToMemoryStream(const TRVRawByteString& s) {
    auto stream = std::make_unique<TRVMemoryStream>();
    if (!s.empty()) stream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
    // Writing leaves the position at the end; without the rewind a loader would find nothing to
    // read.
    stream->SetPosition(0);
    return stream;
}

void RVWriteControlBlock(TStream* Stream, rtl::TComponent* Component) {
    // The component's size is unknown until it has been streamed, so the position of the count is
    // remembered and filled in afterwards. The stream must therefore allow going back.
    Int64 placeholder = Stream->Position();
    Stream->WriteValue<Integer>(0);
    {
        // The inner scope destroys the writer before the count is patched, so that what its buffer
        // still holds is in the stream by then.
        TRVWriter writer(Stream, 4096);
        writer.WriteDescendent(Component, nullptr);
    }
    RVPatchBlockCount(Stream, placeholder);
}

// ---------------------------------------------------------------- pictures

TRVRawByteString RVGraphicToBytes(TRVGraphicFM* Graphic) {
    if (!Graphic) return {};
    rtl::TMemoryStream s;
    Graphic->SaveToStream(&s, true);
    return TRVRawByteString(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TRVRawByteString RVGraphicToHex(TRVGraphicFM* Graphic) { return RVEncodeBytesToHex(RVGraphicToBytes(Graphic)); }

bool RVLoadGraphicFromHex(const TRVRawByteString& Hex, TRVGraphicFM* Graphic) {
    TRVMemoryStream s;
    // Invalid hexadecimal returns before Graphic is touched. False reports only that case: an
    // exception raised while the picture itself loads goes on to the caller.
    if (!RVDecodeHexToStream(Hex, &s)) return false;
    s.SetPosition(0);
    Graphic->LoadFromStream(&s, false);
    return true;
}

std::unique_ptr<TRVGraphicFM> RVCreateGraphicFromBytes(const TRVRawByteString& s) {
    auto stream = RVBytesToMemoryStream(s);
    return RVGetGraphicHandler()->LoadFromStream(stream.get());
}

std::unique_ptr<TRVGraphicFM> RVCreateGraphicFromHex(const TRVRawByteString& Hex) {
    TRVRawByteString bytes;
    if (!RVDecodeHexToString(Hex, bytes)) return nullptr;
    return RVCreateGraphicFromBytes(bytes);
}

// The caller has already fixed the graphic's class here, whereas RVCreateGraphicFromBytes lets the
// handler choose it from the content.
void RVLoadGraphicFromBytes(const TRVRawByteString& s, TRVGraphicFM* Graphic) {
    auto stream = RVBytesToMemoryStream(s);
    Graphic->LoadFromStream(stream.get(), false);
}

std::unique_ptr<TRVGraphicFM> RVReadGraphicBlock(TStream* Stream) {
    Integer size = Stream->ReadValue<Integer>();
    // Checked before the buffer is allocated, so a damaged count cannot ask for a huge block: a
    // count of 1000 with 10 bytes left raises here.
    if (size < 0 || size > Stream->Remaining()) throw rtl::EReadError(rtl::msg::ReadError);
    TRVRawByteString bytes(static_cast<size_t>(size), '\0');
    if (size > 0) Stream->ReadBuffer(bytes.data(), size);
    return RVCreateGraphicFromBytes(bytes);
}

// ---------------------------------------------------------------- components

TRVRawByteString RVSaveControlToHex(rtl::TComponent* Component) {
    TRVMemoryStream s;
    {
        // Scoped so that the writer is gone, and its buffer written out, before the stream is
        // encoded.
        TRVWriter writer(&s, 4096);
        writer.WriteDescendent(Component, nullptr);
    }
    return RVEncodeStreamToHex(&s);
}

bool RVLoadControlFromBytes(const TRVRawByteString& s, rtl::TComponent*& Component, const String& ClassName,
    bool FreeOnError, const TRVReaderErrorEvent& OnError, rtl::TComponent* Parent) {
    (void)Parent;
    // With an empty ClassName the caller's own Component is filled, and a null one gives False. An
    // unregistered class, or one that is not a component, also gives False and leaves Component as
    // it was.
    if (!ClassName.empty()) {
        rtl::TPersistentClass cls = rtl::GetClass(ClassName);
        if (!cls) return false;
        std::unique_ptr<rtl::TPersistent> obj = cls->Create();
        auto* comp = dynamic_cast<rtl::TComponent*>(obj.get());
        if (!comp) return false;
        // Ownership passes to the caller only once the cast has succeeded; until then the smart
        // pointer frees the object on an early return.
        obj.release();
        Component = comp;
    }
    if (!Component) return false;
    auto stream = RVBytesToMemoryStream(s);
    try {
        rtl::TReader reader(stream.get(), 4096);
        reader.OnError = OnError;
        reader.ReadRootComponent(Component);
    } catch (...) {
        rtl::InputFailureOnly();
        // This also deletes an instance the caller supplied. Without FreeOnError a partly read
        // component stays in Component and the caller must dispose of it.
        if (FreeOnError) {
            delete Component;
            Component = nullptr;
        }
        return false;
    }
    return true;
}

bool RVLoadControlFromHex(const TRVRawByteString& Hex, rtl::TComponent*& Component, const String& ClassName,
    bool FreeOnError, const TRVReaderErrorEvent& OnError, rtl::TComponent* Parent) {
    TRVRawByteString bytes;
    // Decoding comes first, so malformed hexadecimal creates no instance and frees none, even with
    // FreeOnError.
    if (!RVDecodeHexToString(Hex, bytes)) return false;
    return RVLoadControlFromBytes(bytes, Component, ClassName, FreeOnError, OnError, Parent);
}

// ---------------------------------------------------------------- header-field encoders

TRVRawByteString RVEscapeLineBreaks(const TRVRawByteString& s) {
    TRVRawByteString r = s;
    // Working on bytes is sound for UTF-8, where every byte of a multi-byte character is 0x80 or
    // above. Replacements are one for one, so the length does not change.
    for (char& c : r) {
        if (c == '\r') c = '\x01';
        else if (c == '\n') c = '\x02';
        // A zero byte would end the line for the reader and break the record: written as "?",
        // as text items write U+0000.
        else if (c == '\0') c = '?';
    }
    return r;
}

TRVRawByteString RVUnescapeLineBreaks(const TRVRawByteString& s) {
    TRVRawByteString r = s;
    for (char& c : r) {
        if (c == '\x01') c = '\r';
        else if (c == '\x02') c = '\n';
    }
    return r;
}

TRVRawByteString RVEncodeStringField(const TRVUnicodeString& s) { return RVEscapeLineBreaks(RVUnicodeToUTF8(s)); }

TRVUnicodeString RVDecodeStringField(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage) {
    TRVRawByteString u = RVUnescapeLineBreaks(s);
    if (UTF8) return RVUTF8ToUnicode(u);
    return RVAnsiToUnicode(CodePage, u);
}

void RVDecodeStringField(const TRVRawByteString& s, bool UTF8, TRVCodePage CodePage, TRVUnicodeString& Result) {
    Result = RVDecodeStringField(s, UTF8, CodePage);
}

static TRVRawByteString QuoteUTF8(const TRVUnicodeString& s) {
    return RVUnicodeToUTF8(RVQuotedStrW(s, u'"'));
}

TRVRawByteString RVEncodeTagField(const TRVTag& Tag) {
    // The bare 0 stands for no tag; a tag whose text is 0 is written with quotes, which keeps the
    // two apart.
    if (Tag.empty()) return "0";
    return RVEscapeLineBreaks(QuoteUTF8(Tag));
}

TRVRawByteString RVEncodeTextStyleField(TRVStyle* RVStyle, bool UseNames, Integer Index) {
    // A missing style sheet or an index outside the collection falls through to the number, so the
    // field is never left empty.
    if (UseNames && RVStyle && Index >= 0 && Index != INT_MAX && Index < RVStyle->TextStyles()->Count())
        return QuoteUTF8(RVStyle->TextStyles()->Info(Index)->StyleName());
    return RVIntToStrA(Index);
}

TRVRawByteString RVEncodeParaStyleField(TRVStyle* RVStyle, bool UseNames, Integer Index) {
    if (UseNames && RVStyle && Index >= 0 && Index < RVStyle->ParaStyles()->Count())
        return QuoteUTF8(RVStyle->ParaStyles()->Info(Index)->StyleName());
    return RVIntToStrA(Index);
}

TRVRawByteString RVEncodeItemParaField(Integer ParaNo, TCustomRVData* RVData, bool ContinuesPara) {
    // -1 fails the range test of RVEncodeParaStyleField, so a continuing item gets the number -1
    // even when names are in use.
    if (ContinuesPara) ParaNo = -1;
    bool useNames = RVData && RVData->GetRootProperties() &&
                    RVData->GetRootProperties()->RVFOptions.Contains(rvfoUseStyleNames);
    return RVEncodeParaStyleField(RVData ? RVData->GetRVStyle() : nullptr, useNames, ParaNo);
}

// ---------------------------------------------------------------- header-field parsers

template <class C>
static bool ParseInteger(const C*& P, Integer& Value) {
    // Works on a copy of the cursor: on failure neither P nor Value changes. From "-8 1 3 2" it
    // yields -8 and leaves P at "1"; "12a", "-" and an empty field are refused.
    const C* p = P;
    bool neg = false;
    if (*p == C('-')) {
        neg = true;
        ++p;
    } else if (!(*p >= C('0') && *p <= C('9'))) {
        return false;
    }
    Int64 v = 0;
    bool any = false;
    while (*p != 0 && *p != C(' ')) {
        if (!(*p >= C('0') && *p <= C('9'))) return false;
        // The limit is tested after each digit, so the 64-bit total cannot overflow. A negative
        // number may reach 2147483648, which gives the lowest 32-bit value.
        v = v * 10 + (*p - C('0'));
        // A number beyond the 32-bit range is not a valid field.
        if (v > Int64(INT_MAX) + (neg ? 1 : 0)) return false;
        any = true;
        ++p;
    }
    if (!any) return false;
    if (*p == C(' ')) ++p;
    Value = static_cast<Integer>(neg ? -v : v);
    P = p;
    return true;
}

bool RVParseInteger(const char*& P, Integer& Value) { return ParseInteger(P, Value); }
bool RVParseIntegerW(const Char*& P, Integer& Value) { return ParseInteger(P, Value); }

bool RVParseToken(const char*& P, TRVRawByteString& Token) {
    const char* p = P;
    while (*p != 0 && *p != ' ') ++p;
    Token.assign(P, p);
    // A blank at the cursor makes an empty token, so two blanks in a row fail here with the cursor
    // unmoved.
    if (Token.empty()) return false;
    if (*p == ' ') ++p;
    P = p;
    return true;
}

bool RVParseQuotedField(const char*& P, TRVRawByteString& Value) {
    // The answer is True in every case, so callers test for the opening quote first, as
    // ParseStyleField does.
    Value = RVExtractQuotedStrRaw(P, '"');
    if (*P == ' ') ++P;
    return true;
}

bool RVParseTagField(const char*& P, bool Quoted, bool UTF8Strings, TRVCodePage CodePage, TRVTag& Tag) {
    // The empty tag of nearly every record: "0", then the blank before the next field.
    if (P[0] == '0' && (P[1] == ' ' || P[1] == 0)) {
        // Steps over the blank if there is one, but stops on the terminating zero so that later
        // parsers still see it.
        P += P[1] == ' ' ? 2 : 1;
        Tag.clear();
        return true;
    }
    TRVRawByteString raw;
    if (Quoted && *P == '"') {
        raw = UTF8Strings ? RVExtractQuotedStrRaw(P, '"') : RVExtractQuotedStrA(P, '"');
        if (*P == ' ') ++P;
    } else {
        if (!RVParseToken(P, raw)) return false;
        if (raw == "0") {
            Tag.clear();
            return true;
        }
    }
    Tag = RVDecodeStringField(raw, UTF8Strings, CodePage);
    return true;
}

// A style given by its name: the index of the first style of that name, else 0.
static bool ParseStyleName(const char*& P, TRVStyle* RVStyle, bool TextStyles, bool UTF8Strings, Integer& No,
    bool& NameUsed) {
    TRVRawByteString raw;
    RVParseQuotedField(P, raw);
    TRVUnicodeString name = RVDecodeStringField(raw, UTF8Strings, RVStyle ? RVStyle->DefCodePage() : 0);
    // Set even when no style matches, and No is then 0, the same as for a match with the first
    // style. A null RVStyle ends the same way.
    NameUsed = true;
    No = 0;
    TCustomRVInfos* styles = nullptr;
    if (RVStyle) styles = TextStyles ? static_cast<TCustomRVInfos*>(RVStyle->TextStyles()) : RVStyle->ParaStyles();
    if (styles)
        for (Integer i = 0; i < styles->Count(); ++i)
            if (styles->Info(i)->StyleName() == name) {
                No = i;
                break;
            }
    return true;
}

// A style number, or a quoted style name (the style sheet is asked only for a name).
static bool ParseStyleField(const char*& P, TRVStyle* RVStyle, bool TextStyles, bool UTF8Strings, Integer& No,
    bool& NameUsed) {
    NameUsed = false;
    // The number is not compared with the size of the style collection; range checks are left to
    // the caller.
    if (*P != '"') return RVParseInteger(P, No);
    return ParseStyleName(P, RVStyle, TextStyles, UTF8Strings, No, NameUsed);
}

bool RVParseTextStyleField(const char*& P, TRVStyle* RVStyle, bool UTF8Strings, Integer& StyleNo, bool& NameUsed) {
    return ParseStyleField(P, RVStyle, true, UTF8Strings, StyleNo, NameUsed);
}

bool RVParseParaStyleField(const char*& P, TRVStyle* RVStyle, bool UTF8Strings, Integer& ParaNo, bool& NameUsed) {
    return ParseStyleField(P, RVStyle, false, UTF8Strings, ParaNo, NameUsed);
}
