// The RVF reader's working state: one read of a stream into a document. Used only by the
// reader's own units (fmxCRVDataRVFLoad.cpp, fmxRVFStyleRecords.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "document/fmxCRVData.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVFReader.h"
#include "document/fmxRVMarkerSearch.h"


// One read of an RVF stream into a document (TCustomRVData::DoInsertRVFFromStream). The rest of
// the stream is read into one buffer; lines and blocks are cut from it by moving a cursor. Every
// count and length is checked against the bytes that remain; nested sub-document reads are
// bounded in depth.
class TRVFReader {
public:
    TRVFReader(TCustomRVData* RVData, TRVStringList* ReadStyleTemplateNames,
        TRVStyleTemplateCollection* ReadStyleTemplates, TRVLayoutInfo* Layout, TRVBackgroundProperties* Background,
        TRVColor& Color, bool EditFlag, bool AppendMode, bool AllowReplaceStyles, Integer ParaNo);
    ~TRVFReader();
    TRVFReader(const TRVFReader&) = delete;
    TRVFReader& operator=(const TRVFReader&) = delete;

    // Reads the stream from its position to its end at Index.
    bool Read(rtl::TStream* Stream, Integer& Index, bool& FullReformat, bool& RVFInserted, bool& FailedBecauseOfProtect,
        Integer& ItemsAdded);

    // Nesting depth of reads in progress on this thread (sub-documents, extra documents).
    static constexpr Integer MaxDepth = 64;

private:
    // ---- lines
    bool NextLine(TRVRawByteString& Line, bool& WasBlock);
    bool StepOverLineEnd(bool WasBlock);
    // ---- records
    bool ReadHeader(const TRVRawByteString& Line);
    bool ReadDataLine(const TRVRawByteString& Line);
    void CompleteRecord();
    bool ReadDocRecordLine(const TRVRawByteString& Line, Integer LineNo);
    bool ReadBackgroundLine(const TRVRawByteString& Line, Integer LineNo);
    bool ReadLegacyBackgroundLine(const TRVRawByteString& Line, Integer LineNo);
    bool ReadTextLine(const TRVRawByteString& Line);
    bool LineToBytes(const TRVRawByteString& Line, TRVRawByteString& Bytes) const;
    // A string field of this stream (item and checkpoint names, document properties, extra
    // document names): 0x01 and 0x02 back to CR and LF, then UTF-8 or the style sheet's code
    // page as the stream's string-encoding level says.
    TRVUnicodeString DecodeField(const TRVRawByteString& Raw) const;
    // ---- inserting
    void InsertItem(TCustomRVItemInfo* Item, TRVUnicodeString Text);
    void AttachPendingCheckpoint(TCustomRVItemInfo* Item);
    // The checkpoint the next inserted item takes: one read from the stream, else the document's
    // end checkpoint while it waits for the first appended item; null when none.
    TRVCPInfo* PendingCheckpoint() const;
    // ---- style records (fmxRVFStyleRecords.cpp)
    bool ReadStyleCollection(const TRVRawByteString& Line, Integer Subtype);
    bool ReadStyleTemplates(const TRVRawByteString& Line);
    bool ReadStyleTemplateName(const TRVRawByteString& Line, Integer LineNo);
    bool MergingTemplates() const;
    void FindTemplates(TRVStyleTemplateId Id, bool Fallback, const TRVStyleTemplate*& Source,
        const TRVStyleTemplate*& Target) const;
    void LinkParaStyles(TParaInfos* Styles);
    void LinkTextStyles(TFontInfos* Styles);
    bool ReadCollectionFromBytes(const TRVRawByteString& Bytes, rtl::TCollection* Collection);

    TCustomRVData* FData;
    TRVStyle* FStyle;
    TRVDataRootProperties* FProps;
    TRVFOptions FOptions;
    TRVLayoutInfo* FLayout;
    TRVBackgroundProperties* FBackground;
    TRVColor& FColor;
    bool FEdit, FAppend, FLoadMode, FRootDoc;
    Integer FAppendParaNo;
    TRVFGlobalReadData* FGlobal = nullptr;

    // the buffer: the stream's own bytes when it is in memory, else FOwnBuf
    std::string_view FBuf;
    TRVRawByteString FOwnBuf;
    size_t FPos = 0;
    TRVFReadState FState;
    TRVFReadMode FMode;

    // the header record
    Integer FStyleNo = 0, FParaNo = 0, FReadType = 0, FSubtype = 0, FDataCount = 0, FDataRead = 0;
    std::unique_ptr<TCustomRVItemInfo> FItem;
    bool FTextRecord = false, FDocRecord = false;
    TRVRawByteString FName;  // as stored; decoded by DecodeField
    TRVUnicodeString FKind;
    Integer FVersion = 1, FSubVersion = 0;
    bool FUTF8Strings = false, FUTF8Complete = false;
    Integer FRaiseEvent = 0, FPersistent = 0;
    TRVTag FCheckpointTag;
    bool FAssStyleNameUsed = false;
    TRVStyleTemplateCollection* FTemplates;
    TRVStringList* FTemplateNames;
    std::unique_ptr<TRVStyleTemplateCollection> FOwnTemplates;
    std::unique_ptr<TRVStringList> FOwnTemplateNames;
    bool FTemplatesRead = false;

    // inserting
    std::unique_ptr<TRVCPInfo> FPendingCP;  // read from the stream, no item took it yet
    bool FDocEndCPPending = false;           // appending: the document's NotAddedCP goes to the first item
    TRVCPInfo* FPrecedingCP = nullptr;
    bool FFirstItem = true;
    Integer FIndex = 0;
    Integer FInsertedAfterFirst = 0;
    Integer FFirstIndex = -1;
    TCustomRVItemInfo* FLastInserted = nullptr;
    // The items this read appends after its first one, for the walks of the markers it
    // registers (made with the second item, while the document keeps a marker list).
    std::optional<TRVMarkerSearchScope> FMarkerScope;
    uint64_t FMarkersReadAtHeader = 0;  // the markers read on this thread when the record began
    uint64_t FFieldsReadAtHeader = 0;   // the same for sequence fields
    // The items of this read whose records read sequence fields (the fields themselves, and items
    // holding documents with fields), for the registration of the fields at the end.
    std::unordered_set<const TCustomRVItemInfo*> FFieldHolders;
    bool FRVFInserted = false, FFailedBecauseOfProtect = false, FFullReformat = false;
};


