// The RVF writer of the document container: SaveRVFToStreamEx with its wrappers, and the
// sub-document block. docs/RVF.md describes the records it writes.
#include <bit>
#include <climits>
#include <functional>
#include <string>
#include <typeinfo>

#include "document/fmxCRVData.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVFormatPass.h"
#include "document/fmxRVMultiImagePrint.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"

namespace {

// ---------------------------------------------------------------- small encoders

// Writes the decimal digits of v (with its sign) at p; answers the end.
char* PutInt(char* p, Int64 v) {
    uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (v < 0) *p++ = '-';
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

void AppendInt(std::string& s, Int64 v) {
    char buf[24];
    s.append(buf, static_cast<size_t>(PutInt(buf, v) - buf));
}

// A text item of the base class: it has no additional properties (asked without a cast).
bool IsBaseTextItemClass(const TCustomRVItemInfo* Item) { return typeid(*Item) == typeid(TRVTextItemInfo); }

// Numbers separated by single spaces.
std::string Numbers(std::initializer_list<Int64> Values) {
    char buf[256];
    char* p = buf;
    for (Int64 v : Values) {
        if (p != buf) *p++ = ' ';
        if (p + 21 > buf + sizeof buf) throw rtl::EWriteError("Stream write error");
        p = PutInt(p, v);
    }
    return std::string(buf, static_cast<size_t>(p - buf));
}

// A quoted string field: inner quotes doubled, UTF-8, CR and LF as 0x01 and 0x02.
TRVRawByteString QuotedField(const TRVUnicodeString& s) {
    return RVEscapeLineBreaks(RVUnicodeToUTF8(RVQuotedStrW(s, u'"')));
}

// The colour field: the legacy BGR value, 536870911 for no colour; the alpha suffix (a space
// and the alpha byte) for a colour that is neither absent nor opaque.
std::string ColorField(TRVColor Color) {
    std::string s;
    AppendInt(s, Color == 0 ? RVFNoColor : RVAlphaColorToTColor(Color));
    Byte alpha = static_cast<Byte>(Color >> 24);
    if (Color != 0 && alpha != 255) {
        s.push_back(' ');
        AppendInt(s, alpha);
    }
    return s;
}

// The header of a document-level record: -9 DataCount 0 0 ReadType 0 Subtype.
void WriteDocRecordHeader(rtl::TStream* Stream, Integer DataCount, Integer ReadType, TRVFDocRecordSubtype Subtype) {
    RVWriteLine(Stream, Numbers({rvfrDocument, DataCount, 0, 0, ReadType, 0, Subtype}));
}

// Restores a value when the scope ends, also when the scope is left by an exception.
template <class T>
class TRestore {
public:
    explicit TRestore(T& Ref) : FRef(Ref), FSaved(Ref) {}
    ~TRestore() { FRef = FSaved; }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& FRef;
    T FSaved;
};

// Writes a 32-bit placeholder on construction and patches it with the number of bytes written
// after it on Finish; the stream is left at the end of the block.
class TBlock {
public:
    explicit TBlock(rtl::TStream* Stream) : FStream(Stream), FPos(Stream->Position()) { Stream->WriteValue<Integer>(0); }
    void Finish() {
        Int64 endPos = FStream->Position();
        Int64 count = endPos - FPos - 4;
        if (count > INT_MAX) throw rtl::EWriteError("Stream write error");
        FStream->SetPosition(FPos);
        FStream->WriteValue<Integer>(static_cast<Integer>(count));
        FStream->SetPosition(endPos);
    }

private:
    rtl::TStream* FStream;
    Int64 FPos;
};

// The component stream of a collection: one hexadecimal line, or a block in place.
void WriteCollectionLine(rtl::TStream* Stream, rtl::TCollection* Collection, bool Binary) {
    if (Binary) {
        TBlock block(Stream);
        {
            TRVWriter writer(Stream, 4096);
            writer.WriteCollection(Collection);
        }
        block.Finish();
    } else {
        TRVMemoryStream mem;
        {
            TRVWriter writer(&mem, 4096);
            writer.WriteCollection(Collection);
        }
        RVWriteLine(Stream, RVEncodeStreamToHex(&mem));
    }
}

// The style sheet's component name, each character narrowed to its low byte.
TRVAnsiString NarrowName(const String& Name) {
    TRVAnsiString s;
    s.reserve(Name.size());
    for (Char c : Name) s.push_back(static_cast<char>(c & 0xFF));
    return s;
}

// Recomputes the modified-property sets of the styles against their templates (templates are
// looked up by id; an id that matches none gives no template).
void UpdateModifiedProperties(TRVStyle* RVStyle) {
    TRVStyleTemplateCollection* templates = RVStyle->StyleTemplates();
    if (!templates) return;
    for (Integer i = 0; i < RVStyle->ParaStyles()->Count(); ++i) {
        TParaInfo* para = RVStyle->ParaStyles()->Items(i);
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates->FindItemById(para->StyleTemplateId()), para);
    }
    for (Integer i = 0; i < RVStyle->TextStyles()->Count(); ++i) {
        TFontInfo* text = RVStyle->TextStyles()->Items(i);
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates->FindItemById(text->StyleTemplateId()), text,
            templates->FindItemById(text->ParaStyleTemplateId()));
    }
}

bool IsPageScope(TRVFSaveScope Scope) { return Scope == rvfss_Page || Scope == rvfss_FromPage; }

// ---------------------------------------------------------------- the writer

// The state of one SaveRVFToStreamEx call.
class TRVFWriter {
public:
    TRVFWriter(TCustomRVData* AData, rtl::TStream* AStream, TRVFSaveScope AScope, TRVFOptions AOptions)
        : Data(AData), Stream(AStream), Scope(AScope), Options(AOptions), RVStyle(AData->GetRVStyle()),
          Binary(AOptions.Contains(rvfoSaveBinary)), UseNames(AOptions.Contains(rvfoUseStyleNames)) {}

    void WriteVersion() {
        std::string s = Numbers({rvfrVersion, RVFVersion, RVFSubVersion});
        s += ' ';
        AppendInt(s, RVFStringEncodingLevel);
        RVWriteLine(Stream, s);
    }

    void WriteUnitsAndResolution() {
        if (RVStyle && RVStyle->Units() != rvstuPixels) {
            WriteDocRecordHeader(Stream, 1, rvfrtLines, rvfdrUnits);
            RVWriteLine(Stream, RVIntToStrA(static_cast<Integer>(RVStyle->Units())));
        }
        WriteDocRecordHeader(Stream, 1, rvfrtLines, rvfdrPixelsPerInch);
        RVWriteLine(Stream, RVIntToStrA(RVRoundToInteger(Data->GetPixelsPerInch())));
    }

    void WriteBackground(TRVColor Color, TRVBackgroundProperties* Background) {
        std::string colorField = ColorField(Color);
        if (Background->AreAllPropertiesDefault()) {
            RVWriteLine(Stream, Numbers({rvfrBackground, 0, -1, 0, 0, 0}) + ' ' + colorField);
            return;
        }
        TRVGraphicFM* image = Background->IsEmptyImage() ? nullptr : Background->GetImage();
        Integer dataCount = Background->GetRVFLineCount() + 1 + (image ? 1 : 0);
        Integer readType = Binary && image ? rvfrtBinary : rvfrtLines;
        RVWriteLine(Stream, Numbers({rvfrBackground, dataCount, 0, 0, readType, 0}) + ' ' + colorField);
        if (image)
            RVWriteLine(Stream, RVUnicodeToUTF8(TRVGraphicHandler::GetGraphicExtByType(
                                    RVGetGraphicHandler()->GetWritableGraphicType(image))));
        else
            RVWriteLine(Stream, "none");
        Background->SaveToRVF(Stream);
        if (image) {
            if (Binary)
                RVWriteGraphicBlock(Stream, image);
            else
                RVWriteLine(Stream, RVGraphicToHex(image));
        }
    }

    // A style collection (subtypes 1, 2, 4, 10): the sheet's name, then the component stream.
    void WriteStyleCollection(rtl::TCollection* Collection, TRVFDocRecordSubtype Subtype) {
        TRestore<bool> restoreIgnore(RVStyle->IgnoreStyleTemplates);
        RVStyle->IgnoreStyleTemplates = !(Options.Contains(rvfoSaveTextStyles) &&
                                          Options.Contains(rvfoSaveParaStyles) && UseStyleTemplates());
        WriteDocRecordHeader(Stream, 2, Binary ? rvfrtBinary : rvfrtLines, Subtype);
        RVWriteLine(Stream, NarrowName(RVStyle->Name()));
        WriteCollectionLine(Stream, Collection, Binary);
    }

    void WriteStyleTemplateNames() {
        TRVStyleTemplateCollection* templates = RVStyle->StyleTemplates();
        Integer count = templates ? templates->Count() : 0;
        WriteDocRecordHeader(Stream, 2 * count, rvfrtLines, rvfdrStyleTemplateNames);
        for (Integer i = 0; i < count; ++i) {
            RVWriteLine(Stream, RVEncodeStringField(templates->Items(i)->Name()));
            RVWriteLine(Stream, RVIntToStrA(templates->Items(i)->Id()));
        }
    }

    void WriteStyles() {
        if (!RVStyle) return;
        bool textStyles = Options.Contains(rvfoSaveTextStyles);
        bool paraStyles = Options.Contains(rvfoSaveParaStyles);
        if (textStyles && paraStyles && UseStyleTemplates() &&
            (!RVStyle->MainRVStyle() || RVStyle->SaveStyleTemplatesForNonMain())) {
            if (Options.Contains(rvfoSaveStyleTemplatesOnlyNames))
                WriteStyleTemplateNames();
            else
                WriteStyleCollection(RVStyle->StyleTemplates(), rvfdrStyleTemplates);
            UpdateModifiedProperties(RVStyle);
        }
        if (textStyles) WriteStyleCollection(RVStyle->TextStyles(), rvfdrTextStyles);
        if (paraStyles) {
            WriteStyleCollection(RVStyle->ParaStyles(), rvfdrParaStyles);
            TRVListInfos* lists = RVStyle->ListStyles();
            TRestore<rtl::TPersistent*> restoreData(lists->FRVData);
            lists->FRVData = Data;
            WriteStyleCollection(lists, rvfdrListStyles);
        }
    }

    void WriteDocPropertiesAndParameters() {
        TRVDataRootProperties* props = Data->GetRootProperties();
        TRVStringList* docProps = props ? props->GetDocProperties() : nullptr;
        if (Data->GetFlags().Contains(rvflRoot) && docProps && docProps->Count() > 0) {
            WriteDocRecordHeader(Stream, docProps->Count(), rvfrtLines, rvfdrDocProperties);
            for (Integer i = 0; i < docProps->Count(); ++i) RVWriteLine(Stream, RVEncodeStringField(docProps->Strings(i)));
        }
        TRVDocParameters* params = Data->GetDocParameters(false);
        WriteDocRecordHeader(Stream, params ? params->GetRVFLineCount() : 0, rvfrtLines, rvfdrDocParameters);
        if (params) params->SaveToRVF(Stream);
    }

    void WriteDocObjects() {
        rtl::TCollection* objects = Data->GetDocObjects();
        if (!objects || objects->Count() == 0) return;
        WriteDocRecordHeader(Stream, 2, Binary ? rvfrtBinary : rvfrtLines, rvfdrDocObjects);
        RVWriteLine(Stream, "");
        TRVCollectionBuilder builder(nullptr, objects);
        WriteCollectionLine(Stream, &builder, Binary);
    }

    void WriteExtraDocuments() {
        TRVDataRootProperties* props = Data->GetRootProperties();
        TRVStringList* docs = props ? props->GetExtraDocuments() : nullptr;
        if (!docs || !Data->GetFlags().Contains(rvflRoot)) return;
        for (Integer i = 0; i < docs->Count(); ++i) {
            auto* doc = dynamic_cast<TCustomRVData*>(docs->Objects(i));
            if (!doc) continue;
            TRVMemoryStream mem;
            {
                TRVDataRootProperties* docProps = doc->GetRootProperties();
                // The extra document follows this document's choice of template form.
                TRVFOptions saved = docProps ? docProps->RVFOptions : TRVFOptions();
                if (docProps) {
                    if (Options.Contains(rvfoSaveStyleTemplatesOnlyNames))
                        docProps->RVFOptions.Include(rvfoSaveStyleTemplatesOnlyNames);
                    else
                        docProps->RVFOptions.Exclude(rvfoSaveStyleTemplatesOnlyNames);
                }
                bool ok = false;
                try {
                    ok = doc->SaveRVFToStream(&mem, false, 0, nullptr, nullptr, true);
                } catch (...) {
                    if (docProps) docProps->RVFOptions = saved;
                    throw;
                }
                if (docProps) docProps->RVFOptions = saved;
                if (!ok) throw rtl::EWriteError("Stream write error");
            }
            WriteDocRecordHeader(Stream, 2, Binary ? rvfrtBinary : rvfrtLines, rvfdrExtraDocument);
            RVWriteLine(Stream, RVEncodeStringField(docs->Strings(i)));
            if (Binary)
                RVWriteStreamBlock(&mem, Stream);
            else
                RVWriteLine(Stream, RVEncodeStreamToHex(&mem));
        }
    }

    // The markers of the document up to the last one before the saved page (document record 6):
    // the first Count markers of the list.
    void WritePrevMarkers(TRVMarkerList* List, Integer Count) {
        WriteDocRecordHeader(Stream, 2, Binary ? rvfrtBinary : rvfrtLines, rvfdrPrevMarkers);
        RVWriteLine(Stream, "");
        if (Binary)
            List->SaveToStream(Stream, Count, true);
        else
            List->SaveTextToStream(Stream, Count);
    }

    void WriteLayout(TRVLayoutInfo* Layout, bool Root) {
        WriteDocRecordHeader(Stream, 2, Binary ? rvfrtBinary : rvfrtLines, rvfdrLayout);
        RVWriteLine(Stream, "");
        if (Binary)
            Layout->SaveToStream(Stream, true, !Root);
        else
            Layout->SaveTextToStream(Stream, !Root);
    }

    // ---- items

    void WriteCheckpoint(const TRVCPInfo* cp) {
        if (!cp) return;
        std::string s = Numbers({rvfrCheckpoint, 1, 0, 0, 0});
        s += ' ';
        s += RVEncodeTagField(cp->Tag);
        s += cp->RaiseEvent ? " 1" : " 0";
        s += cp->Persistent ? " 1" : " 0";
        RVWriteLine(Stream, s);
        RVWriteLine(Stream, RVEncodeStringField(cp->Name));
    }

    // The header of a text record, as the first line of FLine (the record's text lines follow
    // it there, and WriteRecord writes them all at once). ParaNo -1 is always written as a
    // number; Tail adds the additional properties and the hint of Item.
    void BeginTextRecord(const TCustomRVItemInfo* Item, Integer StyleNo, Integer DataCount, Integer ParaNo,
        bool ForceSameAsPrev, bool Tail) {
        std::string& s = FLine;
        s.clear();
        // The numbers go through a buffer on the stack and join the line at once; style names,
        // where asked for, come between them.
        char buf[128];
        char* p = buf;
        if (UseNames)
            s += RVEncodeTextStyleField(RVStyle, UseNames, StyleNo);
        else
            p = PutInt(p, StyleNo);
        *p++ = ' ';
        p = PutInt(p, DataCount);
        *p++ = ' ';
        if (ParaNo < 0 || !UseNames) {
            p = PutInt(p, ParaNo < 0 ? -1 : ParaNo);
        } else {
            s.append(buf, static_cast<size_t>(p - buf));
            p = buf;
            s += RVEncodeParaStyleField(RVStyle, UseNames, ParaNo);
        }
        *p++ = ' ';
        // Text of this system is always UTF-16: the Unicode bit is always stored.
        TRVItemOptions options = Item->ItemOptions;
        options.Include(rvioUnicode);
        p = PutInt(p, RVGetRVFItemOptions(options, ForceSameAsPrev, false));
        *p++ = ' ';
        p = PutInt(p, Binary ? rvfrtLines : rvfrtUnicodeHex);
        *p++ = ' ';
        if (Item->Tag.empty()) *p++ = '0';
        s.append(buf, static_cast<size_t>(p - buf));
        if (!Item->Tag.empty()) s += RVEncodeTagField(Item->Tag);
        if (Tail) {
            if (IsBaseTextItemClass(Item)) {
                // no additional properties
            } else if (const auto* text = dynamic_cast<const TRVTextItemInfo*>(Item)) {
                TRVUnicodeString props = text->GetAdditionalPropertiesAsString();
                if (!props.empty()) {
                    s += " +";
                    s += QuotedField(props);
                }
            }
            if (!Item->Hint.empty()) {
                s += ' ';
                s += QuotedField(Item->Hint);
            }
        }
        s += "\r\n";
    }

    // One text line after the record's header in FLine: Count code units of Text from Start.
    // The text variant writes UTF-16LE as hexadecimal with U+0000 as "?"; the binary variant
    // writes the code units with U+0000 as "?" and U+2029 (its line end) as U+2028, then U+2029.
    void AddTextLine(const TRVUnicodeString& Text, size_t Start, size_t Count) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string& b = FLine;
        const size_t at = b.size();
        const Char* p = Text.data() + Start;
        if (Binary && std::endian::native == std::endian::little) {
            // Text without U+0000 and U+2029 (nearly all text) is its code units as they are.
            unsigned special = 0;
            for (size_t i = 0; i < Count; ++i) special |= static_cast<unsigned>(p[i] == 0) | (p[i] == 0x2029);
            if (special == 0) {
                b.append(reinterpret_cast<const char*>(p), Count * 2);
                b += "\x29\x20";
                return;
            }
        }
        if (Binary) {
            b.resize(at + Count * 2 + 2);
            char* out = b.data() + at;
            for (size_t i = 0; i < Count; ++i) {
                Char c = p[i];
                if (c == 0) c = u'?';
                else if (c == 0x2029) c = 0x2028;
                *out++ = static_cast<char>(c & 0xFF);
                *out++ = static_cast<char>(c >> 8);
            }
            *out++ = 0x29;
            *out++ = 0x20;
        } else {
            b.resize(at + Count * 4 + 2);
            char* out = b.data() + at;
            for (size_t i = 0; i < Count; ++i) {
                Char c = p[i];
                if (c == 0) c = u'?';
                Byte lo = static_cast<Byte>(c & 0xFF), hi = static_cast<Byte>(c >> 8);
                *out++ = kHex[lo >> 4];
                *out++ = kHex[lo & 15];
                *out++ = kHex[hi >> 4];
                *out++ = kHex[hi & 15];
            }
            *out++ = '\r';
            *out++ = '\n';
        }
    }

    // The text record begun in FLine, with its lines.
    void WriteRecord() { Stream->WriteBytes(FLine); }

    // Items First..First+Count-1 as one record (their checkpoints: only the first may have one).
    void WriteGroup(Integer First, Integer Count, Integer ParaNo) {
        TCustomRVItemInfo* item = Data->GetItem(First);
        WriteCheckpoint(item->Checkpoint);
        if (MarkerPending) {
            // The first item continues the paragraph of the list marker written ahead of it.
            MarkerPending = false;
            BeginTextRecord(item, item->StyleNo, 1, -1, true, false);
            AddTextLine(item->ItemText, 0, item->ItemText.size());
            WriteRecord();
            ++First;
            --Count;
            if (Count == 0) return;
            item = Data->GetItem(First);
        }
        BeginTextRecord(item, item->StyleNo, Count, ParaNo, false, true);
        for (Integer i = First; i < First + Count; ++i) {
            const TRVUnicodeString& text = Data->GetItemTextW(i);
            AddTextLine(text, 0, text.size());
        }
        WriteRecord();
    }

    // A text record of one item holding the characters StartOffs..EndOffs-1 (counted from 1);
    // a non-text item standing for text gives an empty record of its associated text style.
    void WritePartial(Integer ItemNo, Integer StartOffs, Integer EndOffs) {
        TCustomRVItemInfo* item = Data->GetItem(ItemNo);
        bool atStart = IsTextItem(item) ? StartOffs <= 1 : StartOffs <= 0;
        bool continues = !atStart || item->SameAsPrev();
        Integer paraNo = continues && !IsPageScope(Scope) ? -1 : item->ParaNo;
        if (atStart) WriteCheckpoint(item->Checkpoint);
        bool force = paraNo < 0 && !item->SameAsPrev();
        if (IsTextItem(item)) {
            const TRVUnicodeString& text = item->ItemText;
            Integer len = static_cast<Integer>(text.size());
            Integer from = std::max<Integer>(StartOffs, 1) - 1;
            Integer to = std::min<Integer>(std::max<Integer>(EndOffs, 1) - 1, len);
            if (to < from) to = from;
            BeginTextRecord(item, item->StyleNo, 1, paraNo, force, true);
            AddTextLine(text, static_cast<size_t>(from), static_cast<size_t>(to - from));
            WriteRecord();
        } else {
            Integer styleNo = std::max<Integer>(item->AssociatedTextStyleNo(), 0);
            BeginTextRecord(item, styleNo, 1, paraNo, force, false);
            AddTextLine(TRVUnicodeString(), 0, 0);
            WriteRecord();
        }
        MarkerPending = false;
    }

    void WriteNonText(Integer ItemNo, bool ForceSameAsPrev) {
        TCustomRVItemInfo* item = Data->GetItem(ItemNo);
        WriteCheckpoint(item->Checkpoint);
        bool continues = ForceSameAsPrev || item->SameAsPrev();
        // A list marker of a saved page restarts at the number it shows, so that the page numbers
        // on from there; its own settings come back afterwards, also when writing fails.
        auto* marker = item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(item) : nullptr;
        if (marker && (IsPageScope(Scope) || Scope == rvfss_FullInPage)) {
            TRestore<bool> reset(marker->Reset);
            TRestore<Integer> startFrom(marker->StartFrom);
            marker->Reset = true;
            marker->StartFrom = marker->Counter;
            item->SaveRVF(Stream, Data, ItemNo, continues ? -1 : item->ParaNo, RVEncodeStringField(item->ItemText),
                ForceSameAsPrev);
        } else if (TRVMultiDrawItemPart* part = ItemNo == StartPartItemNo ? StartPart
                                                 : ItemNo == EndPartItemNo ? EndPart
                                                                           : nullptr;
                   part && part->SaveItemPartRVF(Stream, Data, ItemNo, continues ? -1 : item->ParaNo, SaD)) {
            // An item printed over several pages: a saved page holds the part it shows.
        } else {
            item->SaveRVF(Stream, Data, ItemNo, continues ? -1 : item->ParaNo, RVEncodeStringField(item->ItemText),
                ForceSameAsPrev);
        }
        MarkerPending = false;
    }

    // A non-text item that stands for text: its associated text style is a style and it asks
    // to switch to it.
    bool StandsForText(const TCustomRVItemInfo* Item) const {
        return !IsTextItem(Item) && Item->AssociatedTextStyleNo() >= 0 && Item->GetBoolValue(rvbpSwitchToAssStyleNo);
    }

    bool CanJoinGroup(Integer GroupFirst, Integer GroupParaNo, Integer ItemNo) const {
        if (GroupParaNo < 0) return false;
        const TCustomRVItemInfo* g = Data->GetItem(GroupFirst);
        const TCustomRVItemInfo* item = Data->GetItem(ItemNo);
        if (!IsTextItem(item) || item->SameAsPrev() || item->Checkpoint) return false;
        if (item->StyleNo != g->StyleNo || item->ParaNo != g->ParaNo) return false;
        if (RVGetRVFItemOptions(item->ItemOptions, false, false) != RVGetRVFItemOptions(g->ItemOptions, false, false))
            return false;
        if (item->Tag != g->Tag || item->Hint != g->Hint) return false;
        if (IsBaseTextItemClass(g)) return true;
        const auto* gt = dynamic_cast<const TRVTextItemInfo*>(g);
        return !gt || gt->AreAllAdditionalPropertiesEqual(item);
    }

    // The item loop over StartItemNo..EndItemNo (steps of the range, groups, partial ends).
    void WriteItems(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs) {
        TCustomRVItemInfo* first = Data->GetItem(StartItemNo);
        // A range of one item that is only partly included.
        if (StartItemNo == EndItemNo) {
            bool whole = StartOffs <= Data->GetOffsBeforeItem(StartItemNo) &&
                         EndOffs >= Data->GetOffsAfterItem(StartItemNo);
            if (!whole) {
                WritePartial(StartItemNo, StartOffs, EndOffs);
                return;
            }
        }
        // A selection starting inside a paragraph that begins with a list marker: the marker first.
        bool forceFirst = false;
        if (Scope == rvfss_Selection) {
            Integer paraStart = Data->GetFirstParaItem(StartItemNo);
            if (paraStart != StartItemNo && Data->GetItem(paraStart)->StyleNo == rvsListMarker) {
                TCustomRVItemInfo* marker = Data->GetItem(paraStart);
                WriteCheckpoint(marker->Checkpoint);
                marker->SaveRVF(Stream, Data, paraStart, marker->ParaNo, RVEncodeStringField(marker->ItemText), false);
                MarkerPending = true;
                forceFirst = !IsTextItem(first);
            }
        }
        TCustomRVItemInfo* last = Data->GetItem(EndItemNo);
        bool lastPartial = IsTextItem(last) && EndItemNo > StartItemNo && EndOffs < Data->GetOffsAfterItem(EndItemNo);
        Integer groupFirst = -1, groupCount = 0, groupParaNo = 0;
        auto flush = [&] {
            if (groupCount > 0) WriteGroup(groupFirst, groupCount, groupParaNo);
            groupCount = 0;
        };
        for (Integer i = StartItemNo; i <= EndItemNo; ++i) {
            if (OnItemDone && i > StartItemNo) OnItemDone(i - 1);
            TCustomRVItemInfo* item = Data->GetItem(i);
            if (i == StartItemNo) {
                if (IsTextItem(item) && (StartOffs > Data->GetOffsBeforeItem(i) || IsPageScope(Scope))) {
                    WritePartial(i, StartOffs, i == EndItemNo ? EndOffs : Data->GetOffsAfterItem(i));
                    continue;
                }
                if (!IsTextItem(item) && StartOffs >= 1) {
                    bool nextContinues = i + 1 < Data->ItemCount() && Data->GetItem(i + 1)->SameAsPrev();
                    if (Scope == rvfss_Selection && StandsForText(item) && !nextContinues) WritePartial(i, 1, 1);
                    continue;
                }
            }
            if (i == EndItemNo && lastPartial) break;
            if (groupCount > 0 && CanJoinGroup(groupFirst, groupParaNo, i)) {
                ++groupCount;
                continue;
            }
            flush();
            if (!IsTextItem(item)) {
                if (!(i == EndItemNo && EndOffs <= 0)) WriteNonText(i, i == StartItemNo && forceFirst);
            } else {
                groupFirst = i;
                groupCount = 1;
                groupParaNo = item->SameAsPrev() ? -1 : item->ParaNo;
            }
        }
        flush();
        if (OnItemDone) OnItemDone(EndItemNo);
        if (lastPartial) {
            WritePartial(EndItemNo, Data->GetOffsBeforeItem(EndItemNo), EndOffs);
        } else if (Scope == rvfss_Selection && EndItemNo > StartItemNo && !IsTextItem(last) && EndOffs <= 0 &&
                   StandsForText(last) && last->CanBeBorderStart()) {
            WritePartial(EndItemNo, 0, 0);
        }
    }

    bool UseStyleTemplates() const {
        TRVDataRootProperties* props = Data->GetRootProperties();
        return props && props->UseStyleTemplates;
    }

    TCustomRVData* Data;
    rtl::TStream* Stream;
    TRVFSaveScope Scope;
    TRVFOptions Options;
    TRVStyle* RVStyle;
    bool Binary;
    bool UseNames;
    // A list marker was written ahead of the selection and no record has followed it yet.
    bool MarkerPending = false;
    // Called after each item of the loop (progress reporting).
    std::function<void(Integer ItemNo)> OnItemDone;
    // The page parts of the first and last items of a saved page, and the resolutions the page
    // was printed at.
    TRVMultiDrawItemPart* StartPart = nullptr;
    TRVMultiDrawItemPart* EndPart = nullptr;
    Integer StartPartItemNo = -1, EndPartItemNo = -1;
    const TRVScreenAndDevice* SaD = nullptr;

private:
    std::string FLine;
};

}  // namespace

// ================================================================ TCustomRVData

TRVDocParameters* TCustomRVData::GetDocParameters(bool AllowCreate) {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) return root->GetDocParameters(AllowCreate);
    TRVDataRootProperties* props = GetRootProperties();
    if (!props) return nullptr;
    if (!props->DocParameters && AllowCreate) props->DocParameters = std::make_unique<TRVDocParameters>();
    return props->DocParameters.get();
}

namespace {

// With style templates in use, asking an item for its style can move it to a text style made for
// its paragraph's template, adding that style to the sheet. The style record is written before
// the items, so every item of the document and of its sub-documents is resolved first: the record
// then holds every style the items will name. Nesting is bounded like reading.
void ResolveStylesBeforeSaving(TCustomRVData* Data, int Depth) {
    if (Depth > 64) return;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        Data->GetActualStyle(item);
        if (!IsTextItem(item)) Data->GetActualTextStyle(item);
        Integer storeState = 0;
        for (TCustomRVData* sub = item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(storeState, rvdNext, sub))
            ResolveStylesBeforeSaving(sub, Depth + 1);
    }
}

} // namespace

bool TCustomRVData::SaveRVFToStreamEx(rtl::TStream* Stream, TRVFSaveScope SaveScope, TRVColor Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout, bool Root, const TRVScreenAndDevice* sad,
    Integer FromItemNo, Integer ToItemNo) {
    if (ItemCount() == 0) return true;
    TRVDataRootProperties* props = GetRootProperties();
    TRVFOptions options = props ? props->RVFOptions : TRVFOptions();
    bool reporting = false;
    try {
        if (SaveScope != rvfss_Selection) DoBeforeSaving();
        TRVFWriter w(this, Stream, SaveScope, options);
        w.WriteVersion();
        if (Root) w.WriteUnitsAndResolution();
        if (SaveScope != rvfss_Selection && options.Contains(rvfoSaveBack) && Background)
            w.WriteBackground(Color, Background);
        bool pageScope = IsPageScope(SaveScope);
        if (Root) {
            if (props && props->UseStyleTemplates) ResolveStylesBeforeSaving(this, 0);
            w.WriteStyles();
            if (options.Contains(rvfoSaveDocProperties) && !pageScope) w.WriteDocPropertiesAndParameters();
            if (options.Contains(rvfoSaveDocObjects) && !pageScope) w.WriteDocObjects();
        }

        // The range: a selection inside a sub-document is written by that document; an item
        // range is whole items; otherwise the document says (the whole document in the base).
        TCustomRVData* chosen = SaveScope == rvfss_Selection ? GetChosenRVData() : nullptr;
        if (chosen == this) chosen = nullptr;
        Integer startItemNo = 0, endItemNo = -1, startOffs = 0, endOffs = 0;
        TRVMultiDrawItemPart* startPart = nullptr;
        TRVMultiDrawItemPart* endPart = nullptr;
        TCustomRVItemInfo* selectedItem = nullptr;
        if (!chosen) {
            if (SaveScope == rvfss_ItemRange) {
                startItemNo = std::max<Integer>(FromItemNo, 0);
                endItemNo = std::min<Integer>(ToItemNo, ItemCount() - 1);
                if (startItemNo <= endItemNo) {
                    startOffs = GetOffsBeforeItem(startItemNo);
                    endOffs = GetOffsAfterItem(endItemNo);
                }
            } else {
                GetRangeForSaving(SaveScope, startItemNo, startOffs, endItemNo, endOffs, startPart, endPart, selectedItem);
            }
        }
        // The first and last items of a page range may show only a part of themselves.
        if (startPart) {
            w.StartPart = startPart;
            w.StartPartItemNo = startItemNo;
        }
        if (endPart) {
            w.EndPart = endPart;
            w.EndPartItemNo = endItemNo;
        }
        w.SaD = sad;
        bool emptyRange = startItemNo < 0 || endItemNo >= ItemCount() || startItemNo > endItemNo;

        if (pageScope && Layout && !chosen && !selectedItem && !emptyRange) {
            TCustomRVItemInfo* firstItem = GetItem(startItemNo);
            if (startOffs > GetOffsBeforeItem(startItemNo) || !firstItem->CanBeBorderStart()) {
                Layout->FirstParaAborted = 1;
                // The page starts inside a list paragraph: its list and level go with the layout.
                const Integer paraStart = GetFirstParaItem(startItemNo);
                if (paraStart != startItemNo)
                    if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(GetItem(paraStart));
                        m && m->StyleNo == rvsListMarker) {
                        Layout->FirstMarkerListNo = m->ListNo;
                        Layout->FirstMarkerLevel = m->Level;
                    }
            }
            if (endOffs < GetOffsAfterItem(endItemNo) ||
                (endItemNo + 1 < ItemCount() && !GetItem(endItemNo + 1)->CanBeBorderStart()))
                Layout->LastParaAborted = 1;
            // The markers before the page, so that its list paragraphs number on (only the
            // document that owns the list writes them).
            if (GetAbsoluteRootData() == this)
                if (TRVMarkerList* markers = GetMarkers(false)) {
                    auto* prev = static_cast<TRVMarkerItemInfo*>(FindPrevItemOfClass(startItemNo - 1,
                        [](const TCustomRVItemInfo* It) {
                            return It->StyleNo == rvsListMarker && dynamic_cast<const TRVMarkerItemInfo*>(It);
                        }));
                    const Integer k = prev ? prev->GetIndexInList(markers) : -1;
                    if (k >= 0) w.WritePrevMarkers(markers, k + 1);
                }
        }
        if (SaveScope != rvfss_Selection) w.WriteExtraDocuments();
        if (SaveScope != rvfss_Selection && options.Contains(rvfoSaveLayout) && Layout) w.WriteLayout(Layout, Root);

        // Writing the items changes no document, as formatting does not: within the pass the
        // cells of tables answer their roots, style sheet and options without asking up the tree
        // for every item again.
        TRVFormatPassScope pass;

        if (chosen) return chosen->SaveRVFToStreamEx(Stream, rvfss_Selection, 0, nullptr, nullptr, false, sad);
        if (selectedItem) {
            selectedItem->SaveRVFSelection(Stream, this, -1, selectedItem->ParaNo);
            return true;
        }
        if (emptyRange) return true;

        Integer progress = 0;
        const Integer progressMax = endItemNo - startItemNo;
        if (Root) reporting = SaveProgressInit(progress, progressMax, rvloRVFWrite);
        if (reporting)
            w.OnItemDone = [&](Integer ItemNo) { SaveProgressRun(progress, ItemNo - startItemNo, progressMax, rvloRVFWrite); };
        w.WriteItems(startItemNo, startOffs, endItemNo, endOffs);

        // The end checkpoint follows when the range ends with the last item saved whole.
        if (NotAddedCP && endItemNo == ItemCount() - 1 && endOffs >= GetOffsAfterItem(endItemNo))
            w.WriteCheckpoint(NotAddedCP);
        if (reporting) SaveProgressDone(rvloRVFWrite);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        if (reporting) {
            try {
                SaveProgressDone(rvloRVFWrite);
            } catch (...) {
                rtl::InputFailureOnly();
                // the save has failed already; a failing progress handler changes nothing
            }
        }
        return false;
    }
}

bool TCustomRVData::SaveRVFToStream(rtl::TStream* Stream, bool SelectionOnly, TRVColor Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout, bool Root) {
    return SaveRVFToStreamEx(Stream, GetRVFSaveScope(SelectionOnly), Color, Background, Layout, Root, nullptr, 0, -1);
}

bool TCustomRVData::SaveRVF(const String& FileName, bool SelectionOnly, TRVColor Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout, bool Root) {
    // Written whole or not at all: a failed save leaves an existing file as it was.
    TRVMemoryStream mem;
    if (!SaveRVFToStream(&mem, SelectionOnly, Color, Background, Layout, Root)) return false;
    std::string_view bytes(static_cast<const char*>(mem.Memory()), static_cast<size_t>(mem.Size()));
    try {
        return rtl::WriteFileSafely(FileName, bytes);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

void TCustomRVData::SaveRVFSubDocument(rtl::TStream* Stream) {
    TCustomRVData* doc = GetRVData();
    TRVDataRootProperties* props = GetRootProperties();
    bool hadSaveBack = props && props->RVFOptions.Contains(rvfoSaveBack);
    TBlock block(Stream);
    if (hadSaveBack) props->RVFOptions.Exclude(rvfoSaveBack);
    bool ok = false;
    try {
        ok = doc->SaveRVFToStream(Stream, false, 0, nullptr, nullptr, false);
    } catch (...) {
        if (hadSaveBack) props->RVFOptions.Include(rvfoSaveBack);
        throw;
    }
    if (hadSaveBack) props->RVFOptions.Include(rvfoSaveBack);
    block.Finish();
    // A sub-document that could not be written makes the whole save fail.
    if (!ok) throw rtl::EWriteError("Stream write error");
}
