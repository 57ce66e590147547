// The viewer control's loading and saving in every format through its root document, and the
// detecting load (LoadFromStreamEx) that recognises a document's format by its bytes.
#include <algorithm>
#include <cstring>

#include "layout/fmxRVHFSavingData.h"
#include "document/fmxRVSavingData.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "document/fmxRVCustomRTFReadProps.h"

namespace {

// Up to Count bytes from the stream's position, which is restored afterwards.
std::string Peek(rtl::TStream* Stream, Int64 Pos, Int64 Count) {
    std::string r;
    // Read takes an Integer count, so a larger request is cut to 2147483647 bytes. A Count of zero
    // or less returns an empty string and leaves the stream untouched.
    Count = std::min<Int64>(Count, 0x7FFFFFFF);
    if (Count <= 0) return r;
    r.resize(static_cast<size_t>(Count));
    Stream->SetPosition(Pos);
    Integer got = Stream->Read(r.data(), static_cast<Integer>(Count));
    // A short read gives a shorter string, so callers must compare contents or sizes and not
    // assume that Count bytes came back.
    r.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Pos is where the reading starts and where the stream is left, whatever its position was
    // before the call.
    Stream->SetPosition(Pos);
    return r;
}

String UTF16LEToString(const std::string& Bytes) {
    String s;
    s.reserve(Bytes.size() / 2);
    // Two bytes make one unit, the low byte first: 41 00 gives U+0041. An odd last byte is
    // ignored. The casts to unsigned char keep bytes from 80 up from being sign-extended into the
    // other half.
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2)
        s.push_back(static_cast<Char>(static_cast<unsigned char>(Bytes[i]) |
                                      (static_cast<unsigned char>(Bytes[i + 1]) << 8)));
    return s;
}

bool ContainsHTMLTag(const String& LowerText) {
    // LowerText must already be in lower case. This is a plain substring search, so "<header"
    // matches as well.
    return LowerText.find(u"<html") != String::npos || LowerText.find(u"<head") != String::npos;
}

// The bytes of a memory stream as one view.
std::string_view Bytes(rtl::TCustomMemoryStream& S) {
    // The view points into the stream's own memory and holds only as long as the stream lives and
    // is not written to.
    return std::string_view(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

}  // namespace

// ---------------------------------------------------------------- RTF and DOCX

bool TCustomRodoVuda::LoadRTF(const String& FileName) {
    try {
        RTFReadProperties();
        return RVData->LoadRTF(FileName);
    } catch (...) {
        // A failure that InputFailureOnly lets through is answered with false. The other loaders
        // and savers with a catch block here work the same way.
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadRTFFromStream(rtl::TStream* Stream) {
    try {
        RTFReadProperties();
        return RVData->LoadRTFFromStream(Stream);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadDocX(const String& FileName) {
    try {
        RTFReadProperties();
        return RVData->LoadDocX(FileName);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadDocXFromStream(rtl::TStream* Stream) {
    try {
        RTFReadProperties();
        return RVData->LoadDocXFromStream(Stream);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveRTFWithHeadersFooters(TCustomRVData* Header, TCustomRVData* Footer,
    TCustomRVData* FirstPageHeader, TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader,
    TCustomRVData* EvenPagesFooter, rtl::TStream* Stream, const String& FileName) {
    // Writes to Stream when there is one, and FileName is then ignored; with a null Stream it
    // writes the file.
    TRVRTFSavingData record;
    RVData->DoBeforeSaving();
    // Headers and footers are written in the main style sheet's numbers; the styles their
    // copies add to it are removed again afterwards, also after a failure.
    TRVHFSavingData hf;
    // The count has to be taken before ProcessRVData, since RestoreStylesCount goes back to it.
    hf.StoreStylesCount(Style());
    bool ok = false;
    try {
        // The index in this array tells hf which of the six roles a document has, so the order
        // must not change.
        TCustomRVData* docs[6] = {Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader, EvenPagesFooter};
        for (Integer i = 0; i < 6; ++i) hf.ProcessRVData(i, docs[i], this);
        // A file gets the complete RTF at once, so a failed save keeps the previous file.
        TRVMemoryStream mem;
        rtl::TStream* target = Stream ? Stream : &mem;
        record.Path = Stream ? String() : RVExtractFilePath(FileName);
        // The six documents passed at the end are the ones hf prepared in the loop above, not the
        // caller's originals.
        ok = RVData->SaveRTFToStream(target, false, 0, FColor, FBackgroundProperties.get(), &record, rvrtfdtMain, true,
            false, hf.rvdH, hf.rvdF, hf.rvdH_1, hf.rvdF_1, hf.rvdH_E, hf.rvdF_E);
        // The file is touched only after the whole RTF was written to memory. A caller's stream
        // has no such protection: it gets the bytes as they come and may hold a part of them after
        // a failure.
        if (ok && !Stream) ok = rtl::WriteFileSafely(FileName, Bytes(mem));
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    // This has a block of its own, so the styles are taken back after a failed save too. An error
    // here makes the result false even if the output was already written.
    try {
        hf.RestoreStylesCount(Style());
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    return ok;
}

bool TCustomRodoVuda::SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly) {
    TRVDataRootProperties* props = RootProperties();
    // Headers and footers are added only when the option asks for them, the whole document is
    // saved and there is at least one. A saved selection goes without them.
    if (RTFOptions().Contains(rvrtfSaveHeaderFooter) && !SelectionOnly && props && props->HasHeaderOrFooter())
        return SaveRTFWithHeadersFooters(HeaderRVData(), FooterRVData(), FirstPageHeaderRVData(),
            FirstPageFooterRVData(), EvenPagesHeaderRVData(), EvenPagesFooterRVData(), Stream, String());
    try {
        TRVRTFSavingData record;
        return RVData->SaveRTFToStream(Stream, SelectionOnly, 0, FColor, FBackgroundProperties.get(), &record,
            rvrtfdtMain, true, false);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveRTF(const String& FileName, bool SelectionOnly) {
    TRVDataRootProperties* props = RootProperties();
    if (RTFOptions().Contains(rvrtfSaveHeaderFooter) && !SelectionOnly && props && props->HasHeaderOrFooter())
        return SaveRTFWithHeadersFooters(HeaderRVData(), FooterRVData(), FirstPageHeaderRVData(),
            FirstPageFooterRVData(), EvenPagesHeaderRVData(), EvenPagesFooterRVData(), nullptr, FileName);
    return RVData->SaveRTF(FileName, SelectionOnly, FColor, FBackgroundProperties.get());
}

bool TCustomRodoVuda::SaveDocXToStream(rtl::TStream* Stream, bool SelectionOnly) {
    return RVSaveDocXToStream(this, Stream, SelectionOnly);
}

bool TCustomRodoVuda::SaveDocX(const String& FileName, bool SelectionOnly) {
    // The package is built in memory and replaces the file only when complete: a writer that
    // fails or raises leaves neither a partial file nor a destroyed previous one.
    try {
        TRVMemoryStream mem;
        if (!SaveDocXToStream(&mem, SelectionOnly)) return false;
        return rtl::WriteFileSafely(FileName, Bytes(mem));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- HTML

namespace {

// The saving record of the option-based saves: the options, the names and the margins.
void PrepareHTMLSavingData(TRVHTMLSavingData& SD, const TCustomRodoVuda* V, const String& Path, const String& Title,
    const String& ImagesPrefix, const String& ExtraStyles, const String& ExternalCSS, const String& CPPrefix,
    TRVSaveOptions Options, TRVHTMLSavingType SavingType) {
    // Shared by the four option-based saves below. They differ only in the strings they pass, the
    // source of the path and the saving type.
    SD.ImagesPrefix = ImagesPrefix;
    SD.CheckpointsPrefix = CPPrefix;
    SD.AssignHTMLOptions(Options);
    // Set back to 0 for each save.
    SD.ImgSaveNo = 0;
    SD.Path = Path;
    SD.Title = Title;
    SD.ExtraStyles = ExtraStyles;
    SD.ExternalCSSFileName = ExternalCSS;
    SD.LeftMargin = V->LeftMargin();
    SD.RightMargin = V->RightMargin();
    SD.TopMargin = V->TopMargin();
    SD.BottomMargin = V->BottomMargin();
    SD.HTMLSavingType = SavingType;
}

// The checkpoint prefix of the simplified option-based saves.
const char16_t* const kSimplifiedCheckpointPrefix = u"RodoVudaCheckpoint";

}  // namespace

bool TCustomRodoVuda::SaveHTMLEx(const String& FileName, const String& Title, const String& ImagesPrefix,
    const String& ExtraStyles, const String& ExternalCSS, const String& CPPrefix, TRVSaveOptions Options) {
    try {
        TRVHTMLSavingData sd;
        // The folder of the target file becomes the record's path; SaveHTMLToStreamEx has no file
        // and takes the path from its caller.
        PrepareHTMLSavingData(sd, this, RVExtractFilePath(FileName), Title, ImagesPrefix, ExtraStyles, ExternalCSS,
            CPPrefix, Options, rvhtmlstNormal);
        // The part to be saved is derived from the same Options that filled the record.
        return RVData->SaveHTMLEx(FileName, GetEffectiveColor(), RVGetHTMLSavingPart(Options), &sd,
            BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveHTMLToStreamEx(rtl::TStream* Stream, const String& Path, const String& Title,
    const String& ImagesPrefix, const String& ExtraStyles, const String& ExternalCSS, const String& CPPrefix,
    TRVSaveOptions Options) {
    try {
        TRVHTMLSavingData sd;
        PrepareHTMLSavingData(sd, this, Path, Title, ImagesPrefix, ExtraStyles, ExternalCSS, CPPrefix, Options,
            rvhtmlstNormal);
        return RVData->SaveHTMLToStreamEx(Stream, GetEffectiveColor(), RVGetHTMLSavingPart(Options), &sd,
            BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveHTML(const String& FileName, const String& Title, const String& ImagesPrefix,
    TRVSaveOptions Options) {
    try {
        TRVHTMLSavingData sd;
        // The simplified form has no extra styles or external style sheet, and its checkpoint
        // prefix is fixed; the caller chooses only the title, the image prefix and the options.
        PrepareHTMLSavingData(sd, this, RVExtractFilePath(FileName), Title, ImagesPrefix, {}, {},
            kSimplifiedCheckpointPrefix, Options, rvhtmlstSimplified);
        return RVData->SaveHTML(FileName, GetEffectiveColor(), RVGetHTMLSavingPart(Options), &sd,
            BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveHTMLToStream(rtl::TStream* Stream, const String& Path, const String& Title,
    const String& ImagesPrefix, TRVSaveOptions Options) {
    try {
        TRVHTMLSavingData sd;
        PrepareHTMLSavingData(sd, this, Path, Title, ImagesPrefix, {}, {}, kSimplifiedCheckpointPrefix, Options,
            rvhtmlstSimplified);
        return RVData->SaveHTMLToStream(Stream, GetEffectiveColor(), RVGetHTMLSavingPart(Options), &sd,
            BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::PrepareHTMLSavingFromProperties(TRVHTMLSavingData& SD, const String& Path) {
    // The stored properties come first, so that the document's parameters, the margins and the
    // path replace what they set. Without document parameters the title, description and author
    // stay as AssignProps left them. The result is always true.
    SD.AssignProps(HTMLSaveProperties());
    if (TRVDocParameters* params = DocParameters()) {
        SD.Title = params->Title;
        SD.Description = params->Comments;
        SD.Author = params->Author;
    }
    SD.LeftMargin = LeftMargin();
    SD.RightMargin = RightMargin();
    SD.TopMargin = TopMargin();
    SD.BottomMargin = BottomMargin();
    SD.Path = Path;
    return true;
}

bool TCustomRodoVuda::SaveHTML(const String& FileName, TRVHTMLSavingPart Part) {
    try {
        TRVHTMLSavingData sd;
        PrepareHTMLSavingFromProperties(sd, RVExtractFilePath(FileName));
        // The stored saving type picks the writer: rvhtmlstNormal takes the full one, any other
        // value the simplified one. The stream overload below chooses in the same way.
        if (sd.HTMLSavingType == rvhtmlstNormal)
            return RVData->SaveHTMLEx(FileName, GetEffectiveColor(), Part, &sd, BackgroundProperties());
        return RVData->SaveHTML(FileName, GetEffectiveColor(), Part, &sd, BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveHTMLToStream(rtl::TStream* Stream, const String& Path, TRVHTMLSavingPart Part) {
    try {
        TRVHTMLSavingData sd;
        PrepareHTMLSavingFromProperties(sd, Path);
        if (sd.HTMLSavingType == rvhtmlstNormal)
            return RVData->SaveHTMLToStreamEx(Stream, GetEffectiveColor(), Part, &sd, BackgroundProperties());
        return RVData->SaveHTMLToStream(Stream, GetEffectiveColor(), Part, &sd, BackgroundProperties());
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

TRVHTMLSaveProperties* TCustomRodoVuda::HTMLSaveProperties() { return RootProperties()->HTMLSaveProperties(); }

void TCustomRodoVuda::SetHTMLSaveProperties(const TRVHTMLSaveProperties* Value) {
    RootProperties()->SetHTMLSaveProperties(Value);
}

bool TCustomRodoVuda::LoadHTML(const String& FileName, TRVCodePage CodePage) {
    try {
        return RVData->LoadHTML(FileName, CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadHTMLFromStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) {
    try {
        return RVData->LoadHTMLFromStream(Stream, Path, false, CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- Markdown

bool TCustomRodoVuda::SaveMarkdown(const String& FileName, bool SelectionOnly, TRVCodePage CodePage) {
    return RVData->SaveMarkdown(FileName, SelectionOnly, CodePage);
}

bool TCustomRodoVuda::SaveMarkdownToStream(rtl::TStream* Stream, const String& Path, bool SelectionOnly,
    TRVCodePage CodePage) {
    // The document's method takes CodePage before SelectionOnly, the other way round from this
    // one. Both convert implicitly, so a swap could go unnoticed by the compiler.
    return RVData->SaveMarkdownToStream(Stream, Path, CodePage, SelectionOnly);
}

TRVHTMLReaderProperties* TCustomRodoVuda::HTMLReadProperties() { return RootProperties()->HTMLReadProperties(); }

void TCustomRodoVuda::SetHTMLReadProperties(const TRVHTMLReaderProperties* Value) {
    RootProperties()->SetHTMLReadProperties(Value);
}

TRVMarkdownProperties* TCustomRodoVuda::MarkdownProperties() { return RootProperties()->MarkdownProperties(); }

void TCustomRodoVuda::SetMarkdownProperties(const TRVMarkdownProperties* Value) {
    RootProperties()->SetMarkdownProperties(Value);
}

bool TCustomRodoVuda::LoadMarkdownFromStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage) {
    try {
        // 65001 is the code page of UTF-8, the encoding the document's Markdown reader takes. Text
        // in another code page is first converted to a UTF-8 copy in memory.
        if (CodePage == 65001) return RVData->LoadMarkdownFromStream(Stream, Path);
        std::unique_ptr<TRVMemoryStream> utf8 = RVConvertAnsiStreamToUTF8(Stream, CodePage);
        if (!utf8) return false;
        // The reader starts at the current position, so the copy is rewound first.
        utf8->SetPosition(0);
        return RVData->LoadMarkdownFromStream(utf8.get(), Path);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadMarkdown(const String& FileName, TRVCodePage CodePage) {
    try {
        // Others may go on reading the file during the load but cannot write to it. A file that
        // cannot be opened ends in the catch block and gives false.
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadMarkdownFromStream(&stream, RVExtractFilePath(FileName), CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- plain text

bool TCustomRodoVuda::LoadText(const String& FileName, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph,
    TRVCodePage CodePage) {
    try {
        return RVData->LoadText(FileName, StyleNo, ParaNo, AsSingleParagraph, CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadTextFromStream(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo,
    bool AsSingleParagraph, TRVCodePage CodePage) {
    try {
        RVData->LoadTextFromStream(Stream, StyleNo, ParaNo, AsSingleParagraph, CodePage);
        // Success here means that no exception was raised.
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        // A stream that cannot be read is a failure, not an empty text.
        return false;
    }
}

bool TCustomRodoVuda::LoadTextW(const String& FileName, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph) {
    try {
        return RVData->LoadTextW(FileName, StyleNo, ParaNo, DefAsSingleParagraph);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadTextFromStreamW(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo,
    bool DefAsSingleParagraph) {
    try {
        return RVData->LoadTextFromStreamW(Stream, StyleNo, ParaNo, DefAsSingleParagraph);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveText(const String& FileName, Integer LineWidth, TRVCodePage CodePage) {
    return RVData->SaveText(FileName, LineWidth, false, CodePage);
}

bool TCustomRodoVuda::SaveTextW(const String& FileName, Integer LineWidth) {
    // Uses the same document method as SaveText: true selects the Unicode form, and the code page
    // is passed as 0.
    return RVData->SaveText(FileName, LineWidth, true, 0);
}

bool TCustomRodoVuda::SaveTextToStream(const String& Path, rtl::TStream* Stream, Integer LineWidth,
    bool SelectionOnly, bool TextOnly, TRVCodePage CodePage) {
    try {
        // A selection belongs to the innermost chosen document, for example a table cell, so it is
        // saved from there. The whole text is saved from the root.
        TCustomRVData* d = SelectionOnly ? RVInnermostChosen(RVData.get()) : RVData.get();
        return d->SaveTextToStreamA(Path, Stream, LineWidth, SelectionOnly, TextOnly, CodePage, true);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::SaveTextToStreamW(const String& Path, rtl::TStream* Stream, Integer LineWidth,
    bool SelectionOnly, bool TextOnly, bool WriteSignature) {
    try {
        TCustomRVData* d = SelectionOnly ? RVInnermostChosen(RVData.get()) : RVData.get();
        return d->SaveTextToStreamW(Path, Stream, LineWidth, SelectionOnly, TextOnly, false, WriteSignature, true);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- format detection

bool TCustomRodoVuda::LoadFromStreamEx(rtl::TStream* Stream, TRVYesNoAuto IsTextUnicode,
    TRVLoadFormats AllowedFormats, bool& Unicode, TRVLoadFormat& LoadedFormat, const String& Path,
    TRVCodePage CodePage) {
    // Tries the formats in a fixed order: RTF, HTML and RVF by their first bytes, then DOCX by
    // loading it, then Markdown or plain text. A format that fails to load makes way for the later
    // ones, and the document is cleared in between so that nothing half loaded remains.
    try {
        // Comes before the check of the arguments, so the old content is gone even when the call
        // returns false at once.
        Clear();
        if (AllowedFormats.Empty() || !Stream) return false;
        // Unicode is set for every call that gets here, but LoadedFormat only once a format has
        // loaded or the text stage is reached. The caller should therefore give it a start value.
        Unicode = false;
        bool rtf8 = false, rtf16 = false, html8 = false, html16 = false;
        // All reading is relative to p, so a document may begin in the middle of a stream.
        // Everything from p to the end is taken as part of it.
        const Int64 p = Stream->Position();
        const Int64 remaining = std::max<Int64>(Stream->Size() - p, 0);

        if (AllowedFormats.Contains(rvlfRTF)) {
            rtf8 = remaining > 5 && Peek(Stream, p, 5) == "{\\rtf";
            if (!rtf8) {
                // The same five characters as UTF-16, each followed by a zero byte: ten bytes in
                // all, with an even total. The explicit length of 10 is needed because the literal
                // contains zeros and would otherwise end at the first one.
                rtf16 = remaining > 10 && remaining % 2 == 0 &&
                        Peek(Stream, p, 10) == std::string("{\0\\\0r\0t\0f\0", 10);
                Unicode = rtf16;
            }
        }
        if (AllowedFormats.Contains(rvlfHTML) && !rtf8 && !rtf16) {
            if (remaining >= 13) {
                // The tag need not come first: it is looked for anywhere in the first 1024 bytes,
                // after lower-casing, so "<HTML" is found too.
                std::string head = Peek(Stream, p, std::min<Int64>(remaining, 1024));
                html8 = ContainsHTMLTag(rtl::AnsiLowerCase(RVAnsiToUnicode(0, TRVAnsiString(head))));
            }
            // The limits are twice those of the 8-bit test, because each character takes two
            // bytes: 2048 bytes hold the same 1024 characters.
            if (!html8 && remaining >= 26 && remaining % 2 == 0) {
                std::string head = Peek(Stream, p, std::min<Int64>(remaining, 2048));
                html16 = ContainsHTMLTag(rtl::AnsiLowerCase(UTF16LEToString(head)));
            }
            // This cannot undo a true value set for RTF, because the block is skipped when UTF-16
            // RTF was found.
            Unicode = html16;
        }
        bool tryRTFAndHTML = true;
        if (AllowedFormats.Contains(rvlfRVF) && !rtf8 && !rtf16 && !html8 && !html16 && remaining >= 6) {
            std::string sig = Peek(Stream, p, 6);
            // An RVF stream is known by "-8 1 " and a digit from 2 to 9: "-8 1 3" passes and "-8 1
            // 1" does not.
            if (sig.size() == 6 && sig.compare(0, 5, "-8 1 ") == 0 && sig[5] >= '2' && sig[5] <= '9') {
                Stream->SetPosition(p);
                bool ok = false;
                // A block of its own, so that an input failure in the RVF reader does not end the
                // whole detection but lets the later formats have their turn.
                try {
                    ok = LoadRVFFromStream(Stream);
                } catch (...) {
                    rtl::InputFailureOnly();
                    ok = false;
                }
                if (ok) {
                    LoadedFormat = rvlfRVF;
                    return true;
                }
                tryRTFAndHTML = false;  // a failed RVF load goes on with DOCX, then text
            }
        }
        if (tryRTFAndHTML && (rtf8 || rtf16)) {
            Stream->SetPosition(p);
            Clear();
            TRVCustomRTFReaderProperties* props = RTFReadProperties();
            bool ok;
            {
                // The guard lives only in this inner block, so the base path applies to this one
                // load.
                TBasePathGuard guard(props, Path);
                if (rtf8) {
                    ok = LoadRTFFromStream(Stream);
                } else {
                    // The RTF reader works on bytes, so UTF-16 RTF is narrowed to the default ANSI
                    // code page in memory and loaded from that copy.
                    std::string rest = Peek(Stream, p, remaining);
                    TRVAnsiString ansi = RVUnicodeToAnsi(0, UTF16LEToString(rest));
                    TRVMemoryStream mem;
                    mem.WriteBytes(std::string_view(ansi.data(), ansi.size()));
                    mem.SetPosition(0);
                    ok = LoadRTFFromStream(&mem);
                    if (ok) Unicode = true;
                }
            }
            // Failed RTF does not end the call. If DOCX fails too and text is allowed, the RTF
            // source itself is loaded as text.
            if (ok) {
                LoadedFormat = rvlfRTF;
                return true;
            }
        }
        if (tryRTFAndHTML && (html8 || html16)) {
            Stream->SetPosition(p);
            Clear();
            // 1200 is the code page of little-endian UTF-16. Otherwise 0 is passed: the caller's
            // CodePage is not used for HTML, only for Markdown and plain text.
            if (LoadHTMLFromStream(Stream, Path, Unicode ? 1200 : 0)) {
                LoadedFormat = rvlfHTML;
                return true;
            }
        }
        // There is no look at the first bytes here. Whenever DOCX is allowed, data not loaded so
        // far goes through its loader, ordinary text included, and a failure there is normal.
        if (AllowedFormats.Contains(rvlfDocX)) {
            Stream->SetPosition(p);
            Clear();
            TRVCustomRTFReaderProperties* props = RTFReadProperties();
            bool ok;
            {
                TBasePathGuard guard(props, Path);
                ok = LoadDocXFromStream(Stream);
            }
            if (ok) {
                LoadedFormat = rvlfDocX;
                return true;
            }
        }

        Clear();
        // No signature tells Markdown from plain text, so Markdown wins whenever it is allowed.
        const bool markdown = AllowedFormats.Contains(rvlfMarkdown);
        if (!markdown && !AllowedFormats.Contains(rvlfText)) return false;
        // Set before the checks below, so it can name a format even though the result is false.
        LoadedFormat = markdown ? rvlfMarkdown : rvlfText;
        std::string t = Peek(Stream, p, remaining);
        // No bytes at all, or nothing but zero bytes, counts as a successful load of an empty
        // document.
        if (t.find_first_not_of('\0') == std::string::npos) return true;

        // Settles rvynaAuto to yes or no, so that just one of the two branches below applies.
        if (IsTextUnicode == rvynaAuto) {
            // A big-endian byte-order mark marks UTF-16 as well as the little-endian one does.
            const bool beMark = t.size() >= 2 && t.size() % 2 == 0 && static_cast<unsigned char>(t[0]) == 0xFE &&
                                static_cast<unsigned char>(t[1]) == 0xFF;
            IsTextUnicode = (beMark || RVTestStringUnicode(TRVRawByteString(t)) == 1) ? rvynaYes : rvynaNo;
        }
        if (IsTextUnicode == rvynaYes) {
            Unicode = true;
            // UTF-16 needs an even number of bytes. With an odd number the load fails and the
            // document stays empty.
            if (t.size() % 2 != 0) return false;
            const auto b0 = t.size() >= 2 ? static_cast<unsigned char>(t[0]) : 0;
            const auto b1 = t.size() >= 2 ? static_cast<unsigned char>(t[1]) : 0;
            // The byte-order mark is removed so that it does not become a character of the text.
            if (b0 == 0xFF && b1 == 0xFE) {
                t.erase(0, 2);
            } else if (b0 == 0xFE && b1 == 0xFF) {
                // Big-endian UTF-16: the units are turned into the little-endian order read below.
                t.erase(0, 2);
                // For example, the bytes 00 41 become 41 00, which UTF16LEToString reads as "A".
                for (size_t i = 0; i + 1 < t.size(); i += 2) std::swap(t[i], t[i + 1]);
            }
            String text = UTF16LEToString(t);
            // Codes below 9 are taken as a sign of binary data and the load is refused; tab, line
            // feed and carriage return are 9, 10 and 13 and pass. Zeros inside the text are
            // refused as well.
            for (Char c : text)
                if (c < 9) return false;
            if (markdown) {
                // The Markdown reader takes UTF-8, so the text is encoded again and passed on with
                // code page 65001, which avoids a further conversion.
                std::unique_ptr<TRVMemoryStream> mem = RVUnicodeToUTF8Stream(text);
                mem->SetPosition(0);
                return LoadMarkdownFromStream(mem.get(), Path, 65001);
            }
            RVData->AddTextNLW(text, 0, 0, 0, false, {});
            return true;
        }
        if (IsTextUnicode == rvynaNo) {
            // The same test on single bytes, before decoding. The cast matters: where char is
            // signed, bytes from 80 up would be negative and every accented letter would be
            // refused.
            for (char c : t)
                if (static_cast<unsigned char>(c) < 9) return false;
            const bool utf8Mark = t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF &&
                                  static_cast<unsigned char>(t[1]) == 0xBB && static_cast<unsigned char>(t[2]) == 0xBF;
            if (markdown) {
                // -1 means that the caller named no code page. Markdown then counts as UTF-8,
                // while plain text below falls back to 0. A UTF-8 mark overrides even a code page
                // that was named.
                if (CodePage == static_cast<TRVCodePage>(-1) || utf8Mark) CodePage = 65001;
                Unicode = CodePage == 65001;
                // Markdown is read again from the stream rather than from t, so the position must
                // be back at p.
                Stream->SetPosition(p);
                return LoadMarkdownFromStream(Stream, Path, CodePage);
            }
            if (utf8Mark) {
                // The mark's three bytes are cut off, and the rest is read as UTF-8 whatever
                // CodePage says.
                RVData->AddTextNLW(rtl::UTF8DecodeLenient(std::string_view(t).substr(3)), 0, 0, 0, false, {});
                Unicode = true;
            } else {
                if (CodePage == static_cast<TRVCodePage>(-1)) CodePage = 0;
                Unicode = CodePage == 65001;
                RVData->AddTextNLW(RVAnsiToUnicode(CodePage, TRVAnsiString(t)), 0, 0, 0, false, {});
            }
            return true;
        }
        return false;
    } catch (...) {
        rtl::InputFailureOnly();
        // After an error the document is left empty rather than half loaded. If clearing raises
        // too, that is reported separately and the result is still false.
        try {
            Clear();
        } catch (...) {
            rtl::UnexpectedError();
        }
        return false;
    }
}

bool TCustomRodoVuda::LoadFromStream(rtl::TStream* Stream, TRVYesNoAuto IsTextUnicode, bool AllowMarkdown,
    const String& Path, TRVCodePage CodePage) {
    // The allowed set for callers that do not care what was found: the detected format and the
    // Unicode answer are dropped.
    TRVLoadFormats formats{rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX};
    if (AllowMarkdown) formats.Include(rvlfMarkdown);
    bool unicode = false;
    TRVLoadFormat loaded = rvlfText;
    return LoadFromStreamEx(Stream, IsTextUnicode, formats, unicode, loaded, Path, CodePage);
}

bool TCustomRodoVuda::LoadFromFileEx(const String& FileName, TRVYesNoAuto IsTextUnicode,
    TRVLoadFormats AllowedFormats, bool& Unicode, TRVLoadFormat& LoadedFormat, TRVCodePage CodePage) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        // The file's folder serves as the base path. If the file cannot be opened this call is not
        // reached, so the document keeps its old content, unlike after a failed detection.
        return LoadFromStreamEx(&stream, IsTextUnicode, AllowedFormats, Unicode, LoadedFormat,
            RVExtractFilePath(FileName), CodePage);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRodoVuda::LoadFromFile(const String& FileName, TRVYesNoAuto IsTextUnicode, bool AllowMarkdown,
    TRVCodePage CodePage) {
    // The same set as in LoadFromStream; the two must be changed together to keep files and
    // streams alike.
    TRVLoadFormats formats{rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX};
    if (AllowMarkdown) formats.Include(rvlfMarkdown);
    bool unicode = false;
    TRVLoadFormat loaded = rvlfText;
    return LoadFromFileEx(FileName, IsTextUnicode, formats, unicode, loaded, CodePage);
}
