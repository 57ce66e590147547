// The RVF reader: loading, inserting and appending RVF streams into a document container, the
// layout record, sub-document blocks and the shared style mappings of one load.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/fmxRVFMisc.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVFReaderImpl.h"
#include "document/fmxRVListRegistration.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVInputError.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVUtilsFM.h"
#include "document/fmxRVFormatPass.h"
#include "rtl/Persistence.h"
#include "rtl/SysUtils.h"

namespace {

// Reads in progress on this thread, so that nested sub-documents stop at a bounded depth.
thread_local Integer gReadDepth = 0;

// List markers read on this thread into documents that kept no marker list then (the cells of a
// table being read): a read that sees the count change registers them at its end.
thread_local Integer gMarkersWithoutList = 0;

// List markers that readers on this thread have taken to insert, anywhere: an item whose record
// saw no change of the count holds no marker in its documents (they start without markers and
// get their items from the reads of its record).
thread_local uint64_t gMarkersRead = 0;
// The same for sequence fields.
thread_local uint64_t gFieldsRead = 0;

// The stream as a memory stream (its bytes readable in place), or null. The views that the
// component reader hands to a table's cells are recognised without a run-time cast.
rtl::TCustomMemoryStream* RVFMemoryStreamOf(rtl::TStream* Stream) {
    if (Stream && typeid(*Stream) == typeid(rtl::TMemoryViewStream)) return static_cast<rtl::TMemoryViewStream*>(Stream);
    return dynamic_cast<rtl::TCustomMemoryStream*>(Stream);
}

struct TDepthGuard {
    TDepthGuard() { ++gReadDepth; }
    ~TDepthGuard() { --gReadDepth; }
};

// Holds the registration of new sequence fields of a document's list for the length of a read
// (see RVAddSeqFieldsInList). Only the outermost read of a list holds it; a list the read made for
// this and that stays empty goes again.
class TSeqDeferral {
public:
    explicit TSeqDeferral(TCustomRVData* Data) : FData(Data) {
        if (!Data) return;
        FHad = Data->GetSeqList(false) != nullptr;
        FList = Data->GetSeqList(true);
        if (!FList || RVDeferredSeqList() == FList) {
            FList = nullptr;
            return;
        }
        FPrevious = RVSetDeferredSeqList(FList);
        FOwner = true;
    }
    ~TSeqDeferral() { Release(); }
    TSeqDeferral(const TSeqDeferral&) = delete;
    TSeqDeferral& operator=(const TSeqDeferral&) = delete;
    bool Owner() const { return FOwner; }
    // Fields entering from now on are registered one by one again.
    void Release() {
        if (FReleased || !FOwner) return;
        FReleased = true;
        RVSetDeferredSeqList(FPrevious);
    }
    void DropIfUnused() {
        if (FOwner && !FHad && FData->GetSeqList(false) == FList && FList->Count() == 0) FData->DestroySeqList();
    }

private:
    TCustomRVData* FData;
    TRVSeqList* FList = nullptr;
    TRVSeqList* FPrevious = nullptr;
    bool FHad = false, FOwner = false, FReleased = false;
};

Integer ReadInt32LE(std::string_view s, size_t Pos) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[Pos + i]);
    return static_cast<Integer>(v);
}

bool IsDocRecord(Integer StyleNo) { return StyleNo == -2 || StyleNo == -7 || StyleNo == -9 || StyleNo == -13; }

// The rest of the line after a header field has been read: a number when present.
bool ParseOptionalInteger(const char*& P, Integer& Value, bool& Present) {
    Present = *P != 0;
    if (!Present) return true;
    return RVParseInteger(P, Value);
}

bool ReadHexOrBytes(const TRVRawByteString& Line, Integer ReadType, TRVRawByteString& Bytes) {
    if (ReadType == 2) {
        Bytes = Line;
        return true;
    }
    return RVDecodeHexToString(Line, Bytes);
}

// Gives the picture of a background record to Background; a picture of an unknown format is
// left out with a warning, and the read goes on.
void AssignBackgroundPicture(const TRVRawByteString& Bytes, TRVBackgroundProperties* Background, TCustomRVData* Data,
    TRVDataRootProperties* Props) {
    std::unique_ptr<TRVGraphicFM> graphic = RVCreateGraphicFromBytes(Bytes);
    if (!graphic) {
        if (Props) Props->RVFWarnings.Include(rvfwUnknownPicFmt);
        return;
    }
    Background->AssignImage(graphic.get(), Data, true, nullptr);
}

}  // namespace

// ---------------------------------------------------------------- TRVLayoutInfo

void TRVLayoutInfo::LoadFromStream(rtl::TStream* Stream, bool IncludeSize) {
    if (IncludeSize) (void)Stream->ReadValue<Integer>();
    Integer kind = Stream->ReadValue<Integer>();
    Integer size = Stream->ReadValue<Integer>();
    Int64 left = Stream->Size() - Stream->Position();
    if (size < 0 || size > left) size = static_cast<Integer>(left < 0 ? 0 : left);
    if (kind == 0) {
        if (size < 25) throw ERodoVudaInputError(rvmsg::InvalidRVFFormat);
        LeftMargin = Stream->ReadValue<Integer>();
        RightMargin = Stream->ReadValue<Integer>();
        TopMargin = Stream->ReadValue<Integer>();
        BottomMargin = Stream->ReadValue<Integer>();
        MinTextWidth = Stream->ReadValue<Integer>();
        MaxTextWidth = Stream->ReadValue<Integer>();
        Byte bidi = Stream->ReadValue<Byte>();
        BiDiMode = bidi <= rvbdRightToLeft ? static_cast<TRVBiDiMode>(bidi) : rvbdUnspecified;
        size -= 25;
    }
    if (size >= 16) {
        FirstParaAborted = Stream->ReadValue<Integer>();
        LastParaAborted = Stream->ReadValue<Integer>();
        FirstMarkerListNo = Stream->ReadValue<Integer>();
        FirstMarkerLevel = Stream->ReadValue<Integer>();
        size -= 16;
    }
    if (size > 0) Stream->Seek(size, rtl::soCurrent);
    Loaded = true;
}

void TRVLayoutInfo::LoadText(const TRVRawByteString& s) {
    TRVRawByteString bytes;
    if (!RVDecodeHexToString(s, bytes)) throw ERodoVudaInputError(rvmsg::InvalidRVFFormat);
    LoadBinary(bytes);
}

void TRVLayoutInfo::LoadBinary(const TRVRawByteString& s) {
    auto stream = RVBytesToMemoryStream(s);
    LoadFromStream(stream.get(), false);
}

// ---------------------------------------------------------------- TCustomRVData: entry points

bool TCustomRVData::LoadRVF(const String& FileName, TRVColor& Color, TRVBackgroundProperties* Background,
    TRVLayoutInfo* Layout) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadRVFFromStream(&stream, Color, Background, Layout);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::LoadRVFFromStream(rtl::TStream* Stream, TRVColor& Color, TRVBackgroundProperties* Background,
    TRVLayoutInfo* Layout, TRVStyleTemplateCollection* ReadStyleTemplates, TRVStringList* ReadStyleTemplateNames) {
    Clear();
    Integer index = 0;
    return InsertRVFFromStream(Stream, index, Color, Background, Layout, true, ReadStyleTemplates,
        ReadStyleTemplateNames);
}

bool TCustomRVData::InsertRVFFromStream(rtl::TStream* Stream, Integer& Index, TRVColor& Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout, bool AllowReplaceStyles,
    TRVStyleTemplateCollection* ReadStyleTemplates, TRVStringList* ReadStyleTemplateNames) {
    bool fullReformat = false, inserted = false, failedProtect = false;
    Integer added = 0;
    return DoInsertRVFFromStream(Stream, Index, ReadStyleTemplateNames, ReadStyleTemplates, fullReformat, inserted,
        failedProtect, added, Layout, Background, Color, false, false, AllowReplaceStyles, 0);
}

bool TCustomRVData::AppendRVFFromStream(rtl::TStream* Stream, Integer ParaNo, TRVColor& Color,
    TRVBackgroundProperties* Background) {
    Integer index = ItemCount();
    bool fullReformat = false, inserted = false, failedProtect = false;
    Integer added = 0;
    return DoInsertRVFFromStream(Stream, index, nullptr, nullptr, fullReformat, inserted, failedProtect, added, nullptr,
        Background, Color, false, true, false, ParaNo);
}

bool TCustomRVData::DoInsertRVFFromStream(rtl::TStream* Stream, Integer& Index, TRVStringList* ReadStyleTemplateNames,
    TRVStyleTemplateCollection* ReadStyleTemplates, bool& FullReformat, bool& RVFInserted,
    bool& FailedBecauseOfProtect, Integer& ItemsAdded, TRVLayoutInfo* Layout, TRVBackgroundProperties* Background,
    TRVColor& Color, bool EditFlag, bool AppendMode, bool AllowReplaceStyles, Integer ParaNo) {
    TRVFReader reader(this, ReadStyleTemplateNames, ReadStyleTemplates, Layout, Background, Color, EditFlag, AppendMode,
        AllowReplaceStyles, ParaNo);
    return reader.Read(Stream, Index, FullReformat, RVFInserted, FailedBecauseOfProtect, ItemsAdded);
}

bool TCustomRVData::InsertFirstRVFItem(Integer& Index, TRVUnicodeString& s, TCustomRVItemInfo*& item, bool EditFlag,
    bool& FullReformat, Integer& NewListNo) {
    (void)EditFlag;
    FullReformat = false;
    NewListNo = -1;
    // Safe as for every later item of the read: an embedded control takes its parent here.
    item->Inserting(this, s, true);
    FItems->InsertObject(Index, s, item);
    item->Inserted(this, Index);
    if (item->GetBoolValue(rvbpIsNote)) AfterReadNote(this, Index);
    DoOnAddSpecialItem(Index);
    return true;
}

void TCustomRVData::LoadRVFSubDocument(rtl::TStream* Stream, bool ClearFirst) {
    Integer size = Stream->ReadValue<Integer>();
    Int64 left = Stream->Size() - Stream->Position();
    if (size < 0 || size > left) throw rtl::EReadError(rvmsg::RVFSubDocError);
    // A sub-document in memory is read where it lies; any other stream gives its bytes first.
    std::optional<rtl::TMemoryViewStream> view;
    std::unique_ptr<rtl::TStream> copy;
    rtl::TStream* sub = nullptr;
    auto* mem = RVFMemoryStreamOf(Stream);
    if (mem && mem->Memory()) {
        const Int64 at = Stream->Position();
        sub = &view.emplace(static_cast<const Byte*>(mem->Memory()) + at, size);
        Stream->Seek(size, rtl::soCurrent);
    } else {
        TRVRawByteString bytes(static_cast<size_t>(size), '\0');
        if (size > 0) Stream->ReadBuffer(bytes.data(), size);
        copy = RVBytesToMemoryStream(bytes);
        sub = copy.get();
    }
    TRVLayoutInfo layout;
    TRVColor color = 0;
    State.Include(rvstLoadingAsPartOfItem);
    State.Include(rvstLoadingAsSubDoc);
    bool ok = false;
    try {
        if (ClearFirst) {
            ok = LoadRVFFromStream(sub, color, nullptr, &layout);
        } else {
            Integer index = 0;
            ok = InsertRVFFromStream(sub, index, color, nullptr, &layout, true);
        }
    } catch (...) {
        State.Exclude(rvstLoadingAsPartOfItem);
        State.Exclude(rvstLoadingAsSubDoc);
        throw;
    }
    State.Exclude(rvstLoadingAsPartOfItem);
    State.Exclude(rvstLoadingAsSubDoc);
    if (!ok) throw rtl::EReadError(rvmsg::RVFSubDocError);
    if (layout.Loaded) ApplyRVFLayoutInfo(&layout);
}

void TCustomRVData::ApplyRVFLayoutInfo(const TRVLayoutInfo* Layout) {
    if (Layout->FirstParaAborted != 0) {
        State.Include(rvstFirstParaAborted);
        FFirstParaListNo = Layout->FirstMarkerListNo;
        FFirstParaLevel = Layout->FirstMarkerLevel;
    } else {
        State.Exclude(rvstFirstParaAborted);
        FFirstParaListNo = -1;
        FFirstParaLevel = -1;
    }
    if (Layout->LastParaAborted != 0)
        State.Include(rvstLastParaAborted);
    else
        State.Exclude(rvstLastParaAborted);
}

void TCustomRVData::DoOnStyleReaderError(rtl::TReader* Reader, const String& Message, bool& Handled) {
    (void)Reader; (void)Message;
    if (TRVDataRootProperties* props = GetRootProperties()) props->RVFWarnings.Include(rvfwUnknownStyleProperties);
    Handled = true;
}

void TCustomRVData::DoOnCtrlReaderError(rtl::TReader* Reader, const String& Message, bool& Handled) {
    (void)Reader; (void)Message;
    if (TRVDataRootProperties* props = GetRootProperties()) props->RVFWarnings.Include(rvfwUnknownCtrlProperties);
    Handled = true;
}

TRVFGlobalReadData* TCustomRVData::InitStyleMappings() {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) return root->InitStyleMappings();
    TRVDataRootProperties* props = GetRootProperties();
    if (!props) return nullptr;
    if (!props->RVFReadData) {
        props->RVFReadData = std::make_unique<TRVFGlobalReadData>();
        TRVStyle* style = GetRVStyle();
        props->RVFReadData->Units = style && State.Contains(rvstRVFUsesUnits) ? style->Units() : rvstuPixels;
        props->RVFReadDataRefs = 0;
    }
    ++props->RVFReadDataRefs;
    return props->RVFReadData.get();
}

void TCustomRVData::DoneStyleMappings() {
    TCustomRVData* root = GetAbsoluteRootData();
    if (root && root != this) {
        root->DoneStyleMappings();
        return;
    }
    TRVDataRootProperties* props = GetRootProperties();
    if (!props || !props->RVFReadData) return;
    if (--props->RVFReadDataRefs <= 0) {
        props->RVFReadData.reset();
        props->RVFReadDataRefs = 0;
    }
}

// ---------------------------------------------------------------- TRVFReader

TRVFReader::TRVFReader(TCustomRVData* RVData, TRVStringList* ReadStyleTemplateNames,
    TRVStyleTemplateCollection* ReadStyleTemplates, TRVLayoutInfo* Layout, TRVBackgroundProperties* Background,
    TRVColor& Color, bool EditFlag, bool AppendMode, bool AllowReplaceStyles, Integer ParaNo)
    : FData(RVData), FStyle(RVData->GetRVStyle()), FProps(RVData->GetRootProperties()), FLayout(Layout),
      FBackground(Background), FColor(Color), FEdit(EditFlag), FAppend(AppendMode), FLoadMode(AllowReplaceStyles),
      FRootDoc(RVData->GetFlags().Contains(rvflRoot)), FAppendParaNo(ParaNo), FState(rstHeader), FMode(rmText),
      FTemplates(ReadStyleTemplates), FTemplateNames(ReadStyleTemplateNames) {
    if (FProps) FOptions = FProps->RVFOptions;
}

// A checkpoint read from the stream that no item took goes with the reader.
TRVFReader::~TRVFReader() = default;

bool TRVFReader::Read(rtl::TStream* Stream, Integer& Index, bool& FullReformat, bool& RVFInserted,
    bool& FailedBecauseOfProtect, Integer& ItemsAdded) {
    TDepthGuard depth;
    // A read fills documents but changes no document's place in its tree, nor the style sheet
    // or the canvas it is shown with: the answers that documents keep for one formatting pass
    // (their roots, root properties, style sheet, options) hold for the whole read, and a cell
    // asked for them by each of its items walks up to the root once. A read inside a running
    // pass belongs to it.
    std::optional<TRVFormatPassScope> pass;
    if (TRVFormatPassScope::Current() == 0) pass.emplace();
    RVFInserted = false;
    FailedBecauseOfProtect = false;
    ItemsAdded = 0;
    // 1. The insertion point and the checkpoints around it.
    if (Index < 0) Index = 0;
    if (Index > FData->ItemCount()) Index = FData->ItemCount();
    Integer startIndex = Index;
    if (Index == FData->ItemCount()) {
        FPrecedingCP = FData->LastCP;
        FDocEndCPPending = !FEdit && FData->NotAddedCP;
    } else {
        FPrecedingCP = FData->FindCPBeforeItem(Index);
        FDocEndCPPending = false;
    }
    FPendingCP.reset();
    // 2. Warnings; what a load replaces.
    if (FProps) {
        // A nested read (a sub-document) keeps what the enclosing read has collected.
        if (!FData->State.Contains(rvstLoadingAsSubDoc)) FProps->RVFWarnings = TRVFWarnings();
        if (FLoadMode && FRootDoc) {
            FProps->ClearDocProperties();
            if (TRVStringList* extra = FProps->GetExtraDocuments())
                for (Integer i = 0; i < extra->Count(); ++i)
                    if (auto* doc = dynamic_cast<TCustomRVData*>(extra->Objects(i))) doc->Clear();
        }
    }
    // 3. The shared mappings.
    FGlobal = FData->InitStyleMappings();
    TRVFGlobalReadData localGlobal;
    if (!FGlobal) FGlobal = &localGlobal;
    FIndex = Index;
    // The items after the insertion point wait aside while the stream is read, so that each
    // inserted item is appended instead of shifting them all (inserting N items before M others
    // costs N + M, not N × M). The editor's first-item insertion looks at its neighbours, so an
    // edit keeps them in place.
    std::vector<TCustomRVItemInfo*> tail;
    if (!FEdit && Index < FData->ItemCount()) {
        tail.reserve(static_cast<size_t>(FData->ItemCount() - Index));
        for (Integer i = Index; i < FData->ItemCount(); ++i) tail.push_back(FData->GetItem(i));
        FData->Items()->SetCapacity(FData->ItemCount());
        FData->Items()->SetCount(Index);
    }
    // Markers inserted by the read are numbered once at its end, not each from its own place.
    // The list is made now when the document tree keeps one, so that a read into an empty
    // document is locked too; a list still empty at the end goes again.
    const bool hadMarkers = FData->GetMarkers(false) != nullptr;
    const Integer markersWithoutList = gMarkersWithoutList;
    TRVMarkerList* lockedMarkers = FData->GetMarkers(true);
    if (lockedMarkers) lockedMarkers->LockRecalc();
    // Sequence fields are added to their list once at the end of the read, in document order,
    // instead of each searching back for the field before it; reads of sub-documents inside
    // this one leave theirs to it. An editing read registers its fields one by one.
    TSeqDeferral seqDeferral(FEdit ? nullptr : FData);
    bool ok = false, progress = false;
    try {
        if (gReadDepth > MaxDepth) throw rtl::EReadError(rvmsg::RVFSubDocError);
        // 4. The rest of the stream, once: a stream in memory is read where it lies (nothing
        // changes it while it is read), any other one is copied.
        auto* mem = RVFMemoryStreamOf(Stream);
        const Int64 at = mem ? Stream->Position() : 0;
        if (mem && mem->Memory() && at >= 0 && at <= mem->Size()) {
            FBuf = std::string_view(static_cast<const char*>(mem->Memory()) + at, static_cast<size_t>(mem->Size() - at));
            Stream->Seek(0, rtl::soEnd);
        } else {
            FOwnBuf = Stream->ReadRemainingBytes();
            FBuf = FOwnBuf;
        }
        FPos = 0;
        // Progress of long reads (not of sub-documents), only when the percentage changes.
        TRVDataRootEvents* events = nullptr;
        if (FBuf.size() > 1000000 && !FData->State.Contains(rvstLoadingAsSubDoc)) events = FData->GetRootEvents();
        progress = events && events->IsOnProgressAssigned();
        Byte percent = 0;
        if (progress) events->DoProgress(rvloRVFRead, rvpstgStarting, 0);
        ok = true;
        // One line buffer for the whole read: its capacity serves every line.
        TRVRawByteString line;
        while (ok && FPos < FBuf.size()) {
            size_t before = FPos;
            bool wasBlock = false;
            ok = NextLine(line, wasBlock);
            if (!ok) break;
            ok = FState == rstHeader ? ReadHeader(line) : ReadDataLine(line);
            if (!ok) break;
            ok = StepOverLineEnd(wasBlock);
            // Every line consumes at least one byte; anything else is a damaged stream.
            if (ok && FPos == before) ok = false;
            if (progress) {
                Byte now = static_cast<Byte>(static_cast<uint64_t>(FPos) * 100 / FBuf.size());
                if (now != percent) {
                    percent = now;
                    events->DoProgress(rvloRVFRead, rvpstgRunning, percent);
                }
            }
        }
        if (ok && FState != rstHeader) ok = false;
    } catch (...) {
        // Any failure of the input inside the loop (a field, an item, a short block, an odd
        // Unicode line, a nested read) ends the read; what was inserted stays.
        rtl::InputFailureOnly();
        ok = false;
    }
    FItem.reset();
    if (progress) {
        try {
            FData->GetRootEvents()->DoProgress(rvloRVFRead, rvpstgEnding, 100);
        } catch (...) {
            rtl::InputFailureOnly();
            ok = false;
        }
    }
    if (!tail.empty()) {
        try {
            FData->Items()->SetCapacity(FData->ItemCount() + static_cast<Integer>(tail.size()));
        } catch (...) {
            rtl::InputFailureOnly();
            // Adding one by one below may still succeed.
        }
        for (TCustomRVItemInfo* item : tail) FData->Items()->Add(item);
        tail.clear();
    }

    // Finishing: a list marker that ends its paragraph gets an empty text item after it.
    try {
        if (FLastInserted && FLastInserted->StyleNo == rvsListMarker) {
            Integer n = FData->GetItemNo(FLastInserted);
            if (n >= 0 && (n == FData->ItemCount() - 1 || FData->GetItem(n + 1)->CanBeBorderStart())) {
                TCustomRVItemInfo* empty = FData->NewEmptyContinuation(FLastInserted->ParaNo);
                TRVUnicodeString s;
                empty->Inserting(FData, s, false);
                FData->Items()->InsertObject(n + 1, s, empty);
                empty->Inserted(FData, n + 1);
                if (FIndex == n + 1) ++FIndex;
                ++FInsertedAfterFirst;
            }
        }
        // The paragraphs at both ends of the inserted items are made consistent.
        if (!FEdit && FData->ItemCount() > 0) {
            FData->UnifyParagraphParaNo(startIndex);
            if (FIndex > startIndex) FData->UnifyParagraphParaNo(FIndex - 1);
            if (FIndex < FData->ItemCount()) FData->UnifyParagraphParaNo(FIndex);
        }
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    // The fields this read added go into their list.
    if (seqDeferral.Owner()) {
        seqDeferral.Release();
        try {
            // Only the items whose records read fields are searched for them.
            RVAddSeqFieldsInList(FData, startIndex, FIndex,
                [this](const TCustomRVItemInfo* Item) { return FFieldHolders.count(Item) != 0; });
        } catch (...) {
            rtl::InputFailureOnly();
            ok = false;
        }
        seqDeferral.DropIfUnused();
    }
    // The list the read locked is numbered now (unless an enclosing operation still holds it).
    if (lockedMarkers && FData->GetMarkers(false) == lockedMarkers) {
        try {
            if (gMarkersWithoutList != markersWithoutList) RVAddMarkersOfRangeInList(FData, startIndex, FIndex);
        } catch (...) {
            rtl::InputFailureOnly();
            ok = false;
        }
        try {
            lockedMarkers->UnlockRecalc(FData->GetRVStyle());
        } catch (...) {
            rtl::InputFailureOnly();
            ok = false;
        }
        if (!hadMarkers && lockedMarkers->Count() == 0) FData->DestroyMarkers();
    }
    FMarkerScope.reset();
    RVFInserted = FRVFInserted;
    FailedBecauseOfProtect = FFailedBecauseOfProtect;
    FullReformat = FFullReformat;
    ItemsAdded = FInsertedAfterFirst;
    if (FFirstIndex >= 0) Index = FFirstIndex;
    if (FGlobal != &localGlobal) FData->DoneStyleMappings();
    FGlobal = nullptr;
    // The end checkpoint.
    if (FPendingCP && ok && FIndex == FData->ItemCount() && !FData->NotAddedCP) {
        FPendingCP->Prev = FPendingCP->Next = nullptr;
        FPendingCP->ItemInfo = nullptr;
        FData->NotAddedCP = FPendingCP.release();
        ++FData->CPCount;
    }
    FPendingCP.reset();
    FDocEndCPPending = false;
    // Style templates read here change the document's.
    if (FTemplatesRead && FProps && FProps->UseStyleTemplates &&
        FProps->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates &&
        !FData->State.Contains(rvstLoadingAsSubDoc)) {
        try {
            FData->DoStyleTemplatesChange();
        } catch (...) {
            rtl::InputFailureOnly();
            ok = false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------- lines

bool TRVFReader::NextLine(TRVRawByteString& Line, bool& WasBlock) {
    WasBlock = false;
    const size_t n = FBuf.size();
    if (FMode == rmBinary) {
        if (n - FPos < 4) return false;
        Integer count = ReadInt32LE(FBuf, FPos);
        if (count < 0 || static_cast<size_t>(count) > n - FPos - 4) return false;
        Line.assign(FBuf, FPos + 4, static_cast<size_t>(count));
        FPos += 4 + static_cast<size_t>(count);
        FMode = rmText;
        WasBlock = true;
        return true;
    }
    if (FMode == rmUnicode) {
        size_t p = FPos;
#if defined(__SSE2__)
        // Sixteen bytes (eight characters) at a time: a character 0x2029 or 0 ends the line.
        {
            const __m128i sep = _mm_set1_epi16(0x2029), zero = _mm_setzero_si128();
            while (n - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FBuf.data() + p));
                const unsigned mask = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, sep), _mm_cmpeq_epi16(v, zero))));
                if (mask) {
                    p += static_cast<size_t>(std::countr_zero(mask));
                    break;
                }
                p += 16;
            }
        }
#endif
        // Eight bytes (four characters) at a time while none of their low bytes is 0x29 or 0:
        // only those can start the end of the line.
        constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        constexpr uint64_t lowBytes = 0x0080008000800080ull;
        auto hasZero = [](uint64_t v) { return (v - ones) & ~v & highs; };
        for (;;) {
            while (n - p >= 8) {
                // One load on a little-endian machine (the byte-wise decoder is not merged into one).
                uint64_t w = 0;
                if constexpr (std::endian::native == std::endian::little)
                    std::memcpy(&w, FBuf.data() + p, sizeof w);
                else
                    w = rtl::LittleEndian::Decode<uint64_t>(reinterpret_cast<const Byte*>(FBuf.data() + p));
                if ((hasZero(w) | hasZero(w ^ (ones * 0x29))) & lowBytes) break;
                p += 8;
            }
            // The next four characters one by one.
            bool end = false;
            for (int k = 0; k < 4 && n - p >= 2; ++k, p += 2) {
                unsigned char lo = static_cast<unsigned char>(FBuf[p]), hi = static_cast<unsigned char>(FBuf[p + 1]);
                if ((lo == 0x29 && hi == 0x20) || (lo == 0 && hi == 0)) {
                    end = true;
                    break;
                }
            }
            if (end || n - p < 2) break;
        }
        // A single byte left at the end belongs to the line (and makes its count odd).
        if (n - p == 1) p = n;
        Line.assign(FBuf, FPos, p - FPos);
        FPos = p;
        return true;
    }
    size_t p = FPos;
#if defined(__SSE2__)
    // Sixteen bytes at a time while none of them is CR, LF or 0.
    {
        const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
        while (n - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FBuf.data() + p));
            const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                _mm_cmpeq_epi8(v, zero));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            if (mask) {
                p += static_cast<size_t>(std::countr_zero(mask));
                break;
            }
            p += 16;
        }
    }
#endif
    while (p < n && FBuf[p] != '\r' && FBuf[p] != '\n' && FBuf[p] != 0) ++p;
    Line.assign(FBuf, FPos, p - FPos);
    FPos = p;
    return true;
}

bool TRVFReader::StepOverLineEnd(bool WasBlock) {
    const size_t n = FBuf.size();
    switch (FMode) {
    case rmText:
        if (FPos < n && FBuf[FPos] == 0) {
            // A zero byte ends a line like a line break (else the cursor would never move on).
            ++FPos;
            return true;
        }
        if (FPos < n && FBuf[FPos] == '\r') ++FPos;
        if (FPos < n && FBuf[FPos] == '\n') ++FPos;
        return true;
    case rmBeforeBinary:
    case rmBeforeUnicode:
        if (!WasBlock) {
            if (n - FPos < 2 || FBuf[FPos] != '\r' || FBuf[FPos + 1] != '\n') return false;
            FPos += 2;
        }
        FMode = FMode == rmBeforeBinary ? rmBinary : rmUnicode;
        return true;
    case rmUnicode:
    case rmAfterUnicode:
        if (n - FPos >= 2 && ((FBuf[FPos] == 0x29 && FBuf[FPos + 1] == 0x20) || (FBuf[FPos] == 0 && FBuf[FPos + 1] == 0)))
            FPos += 2;
        if (FMode == rmAfterUnicode) FMode = rmText;
        return true;
    case rmBinary:
        return true;
    }
    return true;
}

// ---------------------------------------------------------------- header lines

bool TRVFReader::ReadHeader(const TRVRawByteString& Line) {
    const char* P = Line.c_str();
    FItem.reset();
    FName.clear();
    FKind.clear();
    FDataRead = 0;
    FDataCount = 0;
    FReadType = 0;
    FSubtype = 0;
    FAssStyleNameUsed = false;
    bool styleByName = false, paraByName = false;
    // 1. The record kind or text style.
    if (!RVParseTextStyleField(P, FStyle, FUTF8Strings, FStyleNo, styleByName)) return false;
    // 2. The version record.
    if (FStyleNo == -8) {
        if (!RVParseInteger(P, FVersion) || !RVParseInteger(P, FSubVersion)) return false;
        Integer level = 0;
        bool present = false;
        if (!ParseOptionalInteger(P, level, present)) return false;
        FUTF8Strings = present && level > 0;
        FUTF8Complete = present && level > 1;
        return true;
    }
    // 3. DataCount and the paragraph.
    if (!RVParseInteger(P, FDataCount) || FDataCount < 0) return false;
    if (!RVParseParaStyleField(P, FStyle, FUTF8Strings, FParaNo, paraByName)) return false;
    FDocRecord = IsDocRecord(FStyleNo);
    FTextRecord = FStyleNo >= 0;
    // 4. The item.
    if (!FDocRecord) {
        FMarkersReadAtHeader = gMarkersRead;
        FFieldsReadAtHeader = gFieldsRead;
        FItem.reset(RVCreateItem(FStyleNo, FData));
        if (FItem) {
            if (FTextRecord) FItem->ItemOptions.Exclude(rvioUnicode);
            FItem->BeforeLoading(rvlfRVF);
        }
    }
    // 5. Item options.
    if (FVersion > 0 && FSubVersion > 1) {
        Integer options = 0;
        if (!RVParseInteger(P, options)) return false;
        if (FItem) {
            FItem->ItemOptions = RVReadRVFItemOptions(options);
            if (FStyleNo < 0) FItem->ItemOptions.Include(rvioUnicode);
        }
    }
    // 6. ReadType.
    if (!RVParseInteger(P, FReadType)) return false;
    // 7. The tag.
    TRVTag tag;
    TRVCodePage cp = FStyle ? FStyle->DefCodePage() : 0;
    if (!RVParseTagField(P, FVersion > 1 || FSubVersion > 2, FUTF8Strings, cp, tag)) return false;
    if (FStyleNo == -2)
        FCheckpointTag = tag;
    else if (FItem)
        FItem->Tag = tag;
    // 8. The subtype of a document-level record.
    if (FStyleNo == -9) {
        if (!RVParseInteger(P, FSubtype)) return false;
        if (FSubtype == 7 && FLoadMode && FOptions.Contains(rvfoLoadDocProperties) && FRootDoc)
            if (TRVDocParameters* params = FData->GetDocParameters(false)) params->Reset();
    }
    // 9. The text style.
    if (FTextRecord && FItem) {
        Integer styleNo = FStyleNo;
        const Integer count = FStyle ? FStyle->TextStyles()->Count() : 0;
        if (!styleByName && FGlobal->TextStylesMapping && styleNo != rvsDefStyle) {
            TRVIntegerList* map = FGlobal->TextStylesMapping.get();
            if (styleNo >= map->Count()) {
                if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
                if (!FOptions.Contains(rvfoConvUnknownStylesToZero)) return false;
                styleNo = 0;
            } else {
                styleNo = map->Get(styleNo);
            }
        }
        if (styleNo != rvsDefStyle && styleNo >= count) {
            if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
            if (!FOptions.Contains(rvfoConvUnknownStylesToZero)) return false;
            styleNo = 0;
        }
        FItem->StyleNo = styleNo;
    }
    // 10. The paragraph style.
    if (FParaNo >= 0 && !FDocRecord) {
        const Integer count = FStyle ? FStyle->ParaStyles()->Count() : 0;
        if (!paraByName && FGlobal->ParaStylesMapping) {
            TRVIntegerList* map = FGlobal->ParaStylesMapping.get();
            if (FParaNo >= map->Count()) {
                if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
                return false;
            }
            FParaNo = map->Get(FParaNo);
        }
        if (FParaNo >= count) {
            if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
            if (!FOptions.Contains(rvfoConvUnknownStylesToZero)) return false;
            FParaNo = 0;
        }
    }
    if (FItem) FItem->ParaNo = FParaNo;
    // 11, 12. Background colours.
    if (FStyleNo == -13 || FStyleNo == -7) {
        Integer bkStyle = 0, color = 0, alpha = 0;
        if (FStyleNo == -7 && !RVParseInteger(P, bkStyle)) return false;
        if (!RVParseInteger(P, color)) return false;
        bool hasAlpha = false;
        if (!ParseOptionalInteger(P, alpha, hasAlpha)) return false;
        if (FLoadMode && FOptions.Contains(rvfoLoadBack)) {
            TRVColor c = RVLegacyColorToAlphaColor(static_cast<uint32_t>(color));
            if (hasAlpha) c = (c & 0x00FFFFFFu) | (static_cast<TRVColor>(static_cast<Byte>(alpha)) << 24);
            FColor = c;
            if (FBackground) {
                FBackground->ResetProperties();
                FBackground->FreeImage();
                if (FStyleNo == -7 && bkStyle >= 0 && bkStyle <= static_cast<Integer>(bsBottomRight))
                    FBackground->SetBackgroundStyle(static_cast<TBackgroundStyle>(bkStyle));
            }
        }
    }
    // 13. Checkpoint flags.
    if (FStyleNo == -2) {
        FRaiseEvent = 0;
        FPersistent = 0;
        bool present = false;
        if (!ParseOptionalInteger(P, FRaiseEvent, present)) return false;
        if (!ParseOptionalInteger(P, FPersistent, present)) return false;
    }
    // 14. The item's own tail.
    if (FItem && !FItem->ReadRVFHeaderTail(P, FData, FUTF8Strings, FAssStyleNameUsed)) return false;

    if (FDataCount == 0) {
        CompleteRecord();
        return true;
    }
    if (FDocRecord || (FItem && FItem->GetBoolValue(rvbpRequiresRVFLines))) {
        FState = rstData;
        if (FTextRecord && FItem && FItem->ItemOptions.Contains(rvioUnicode) && FReadType != 3) FMode = rmBeforeUnicode;
    } else {
        FState = rstSkip;
    }
    // An item record whose only line is a block (a sub-document, or a skipped payload).
    if (!FDocRecord && !FTextRecord && FReadType == 2 && FDataCount == 1) FMode = rmBeforeBinary;
    return true;
}

// ---------------------------------------------------------------- data lines

bool TRVFReader::ReadDataLine(const TRVRawByteString& Line) {
    const Integer lineNo = FDataRead;
    bool ok = true;
    if (FState == rstSkip) {
        ++FDataRead;
        if (FReadType == 2 && FDataRead == FDataCount - 1) FMode = rmBeforeBinary;
    } else {
        if (FStyleNo == -9)
            ok = ReadDocRecordLine(Line, lineNo);
        else if (FStyleNo == -13)
            ok = ReadBackgroundLine(Line, lineNo);
        else if (FStyleNo == -7)
            ok = ReadLegacyBackgroundLine(Line, lineNo);
        else if (FStyleNo == -2) {
            if (!PendingCheckpoint()) {
                FPendingCP = std::make_unique<TRVCPInfo>();
                FPendingCP->Name = DecodeField(Line);
                FPendingCP->Tag = FCheckpointTag;
                FPendingCP->RaiseEvent = FRaiseEvent != 0;
                FPendingCP->Persistent = FPersistent != 0;
            }
        } else if (FTextRecord)
            ok = ReadTextLine(Line);
        else if (FItem) {
            TRVFReadState state = FState;
            ok = FItem->ReadRVFLine(Line, FData, static_cast<TRVFReadMode>(FReadType), lineNo, FDataCount, FName, FMode,
                state, FUTF8Strings, FUTF8Complete, FAssStyleNameUsed, FGlobal ? FGlobal->PixelsPerInch : 0);
            FState = state;
        }
        if (!ok) return false;
        ++FDataRead;
    }
    if (FDataRead >= FDataCount) {
        CompleteRecord();
        if (FMode == rmUnicode) FMode = rmAfterUnicode;
    }
    return true;
}

void TRVFReader::CompleteRecord() {
    FState = rstHeader;
    if (!FItem) return;
    if (FTextRecord) {
        FItem.reset();
        return;
    }
    TCustomRVItemInfo* item = FItem.release();
    // The name line was stored as a string field, like every other string of the record.
    InsertItem(item, DecodeField(FName));
}

TRVUnicodeString TRVFReader::DecodeField(const TRVRawByteString& Raw) const {
    return RVDecodeStringField(Raw, FUTF8Strings, FStyle ? FStyle->DefCodePage() : 0);
}

bool TRVFReader::LineToBytes(const TRVRawByteString& Line, TRVRawByteString& Bytes) const {
    if (FReadType == 3) return RVDecodeHexToString(Line, Bytes);
    Bytes = Line;
    return true;
}

bool TRVFReader::ReadTextLine(const TRVRawByteString& Line) {
    if (!FItem) return true;
    TRVRawByteString hexBytes;
    // A malformed hexadecimal line fails the read.
    if (FReadType == 3 && !LineToBytes(Line, hexBytes)) return false;
    const TRVRawByteString& bytes = FReadType == 3 ? hexBytes : Line;
    TRVUnicodeString text;
    if (FItem->ItemOptions.Contains(rvioUnicode)) {
        text = RVRawBytesToUnicode(bytes);  // raises on an odd byte count
    } else {
        Integer styleNo = FItem->StyleNo;
        if (styleNo == rvsDefStyle) {
            styleNo = 0;
            if (FStyle && FParaNo >= 0 && FParaNo < FStyle->ParaStyles()->Count()) {
                Integer def = FStyle->ParaStyles()->GetItem(FParaNo)->DefStyleNo();
                styleNo = def < 0 ? 0 : def;
            }
        }
        styleNo = FData->GetStyleFromStyleTemplate(styleNo, FParaNo);
        if (styleNo != FItem->StyleNo && FItem->StyleNo != rvsDefStyle) FData->ModifyStyleNoByTemplate(FItem.get(), styleNo);
        TFontInfo* font = FStyle && styleNo >= 0 && styleNo < FStyle->TextStyles()->Count()
            ? FStyle->TextStyles()->GetItem(styleNo) : nullptr;
        if (font && font->Charset() == 2)
            text = RVAnsiToSymbolUnicode(bytes);
        else
            text = RVAnsiToUnicode(FData->GetStyleCodePage(styleNo), bytes);
        if (FProps) FProps->RVFWarnings.Include(rvfwConvToUnicode);
    }
    // 3. One new text item from the template.
    if (FEdit && FStyle && FItem->StyleNo >= 0 && FItem->StyleNo < FStyle->TextStyles()->Count() &&
        FStyle->TextStyles()->GetItem(FItem->StyleNo)->Protection().Contains(rvprRVFInsertProtect))
        return true;
    // The record's last line takes the record's own item (made by the factory's text class, read
    // from the header, never changed by the lines before); earlier lines take copies of it.
    TCustomRVItemInfo* item = nullptr;
    if (FDataRead == FDataCount - 1 && FItem->ItemClass() == RVGetItemFactory()->TextItemClass) {
        item = FItem.release();
    } else {
        item = RVGetItemFactory()->TextItemClass->Create(FData);
        item->BeforeLoading(rvlfRVF);
        item->Assign(FItem.get());
        item->Tag = FItem->Tag;
    }
    item->ItemOptions.Include(rvioUnicode);
    InsertItem(item, std::move(text));
    return true;
}

// ---------------------------------------------------------------- inserting

void TRVFReader::InsertItem(TCustomRVItemInfo* Item, TRVUnicodeString Text) {
    std::unique_ptr<TCustomRVItemInfo> owned(Item);
    const bool text = Item->StyleNo >= 0;
    if (Item->StyleNo == rvsListMarker) ++gMarkersRead;
    if (!text && Item->AsSeqItem()) ++gFieldsRead;
    // 2. Non-text items: units and the associated text style. The items of the item's
    // sub-documents (a note's text, a cell's items) were converted as their own reads inserted
    // them: only the item's lengths and its sub-documents' own lengths convert here.
    if (!text) {
        if (FStyle && FStyle->Units() != FGlobal->Units) {
            Item->ConvertToDifferentUnits(FStyle, FGlobal->Units, FStyle->Units(), false);
            if (FProps) FProps->RVFWarnings.Include(rvfwConvUnits);
        }
        Integer ass = Item->AssociatedTextStyleNo();
        if (ass >= 0 && ass != rvsDefStyle) {
            const bool toZero = FOptions.Contains(rvfoConvUnknownStylesToZero);
            if (!FAssStyleNameUsed && FGlobal->TextStylesMapping) {
                TRVIntegerList* map = FGlobal->TextStylesMapping.get();
                if (ass >= map->Count()) {
                    if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
                    if (!toZero) return;  // dropped
                    ass = map->Count() > 0 ? map->Get(0) : 0;
                } else {
                    ass = map->Get(ass);
                }
            }
            if (ass >= (FStyle ? FStyle->TextStyles()->Count() : 0)) {
                if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
                if (!toZero) return;
                ass = 0;
            }
            Item->SetAssociatedTextStyleNo(ass);
        }
        if (!Item->GetBoolValue(rvbpValid)) {
            // An item without its content (a picture without a picture, a control without a
            // control, an image-list item without its list) is left out; the warnings say that
            // the document lost something, so that the read is not taken for a whole one.
            if (FProps) {
                const bool control = Item->StyleNo == rvsComponent;
                FProps->RVFWarnings.Include(control ? rvfwUnknownCtrls : rvfwInvalidPicture);
            }
            return;
        }
    }
    // 4. The paragraph.
    const bool first = FFirstItem;
    const Integer count = FData->ItemCount();
    TCustomRVItemInfo* before = FIndex > 0 && FIndex <= count ? FData->GetItem(FIndex - 1) : nullptr;
    if (first && FAppend) {
        if (FAppendParaNo >= 0) {
            Item->SetSameAsPrev(false);
            Item->ParaNo = FAppendParaNo;
        } else if (before && !before->GetBoolValue(rvbpFullWidth) && !Item->GetBoolValue(rvbpFullWidth)) {
            Item->SetSameAsPrev(true);
            Item->ParaNo = before->ParaNo;
        } else {
            Item->SetSameAsPrev(false);
            Item->ParaNo = 0;
        }
    } else if (Item->ParaNo == -1 && ((first && FEdit) || (before && !before->GetBoolValue(rvbpFullWidth))) &&
               !Item->GetBoolValue(rvbpFullWidth)) {
        Item->SetSameAsPrev(true);
        Item->ParaNo = FEdit ? FData->GetCurParaStyleNo() : (before ? before->ParaNo : 0);
    } else {
        Item->SetSameAsPrev(false);
        if (Item->ParaNo < 0) Item->ParaNo = 0;
    }
    // A new line belongs to the paragraph it is in; there is none to be in at the start of the
    // document or after a full-width item.
    if (Item->BR()) {
        if (before && !before->GetBoolValue(rvbpFullWidth))
            Item->ParaNo = before->ParaNo;
        else
            Item->SetBR(false);
    }
    // 1. The effective text style through the style templates (the document's root properties
    // say whether it uses them; without them the style stays).
    if (FProps && FProps->UseStyleTemplates) {
        Integer stored = text ? Item->StyleNo : Item->AssociatedTextStyleNo();
        Integer eff = stored;
        if (eff == rvsDefStyle) {
            eff = 0;
            if (FStyle && Item->ParaNo >= 0 && Item->ParaNo < FStyle->ParaStyles()->Count()) {
                Integer def = FStyle->ParaStyles()->GetItem(Item->ParaNo)->DefStyleNo();
                eff = def < 0 ? 0 : def;
            }
        }
        if (eff >= 0 && (text || stored >= 0)) {
            Integer r = FData->GetStyleFromStyleTemplate(eff, Item->ParaNo);
            if (r != eff) {
                TCustomRVData* root = FData->GetAbsoluteRootData();
                bool had = root->State.Contains(rvstNoStyleTemplateAdjustment);
                root->State.Include(rvstNoStyleTemplateAdjustment);
                try {
                    FData->ModifyStyleNoByTemplate(Item, r);
                } catch (...) {
                    if (!had) root->State.Exclude(rvstNoStyleTemplateAdjustment);
                    throw;
                }
                if (!had) root->State.Exclude(rvstNoStyleTemplateAdjustment);
            }
        }
    }
    // 6. A list marker's list style through the mapping of the stream's list styles.
    Integer mappedListNo = -1;  // the stream's list index that was mapped
    if (auto* marker = Item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr) {
        if (TRVIntegerList* map = FGlobal->ListStylesMapping.get(); map && !FAssStyleNameUsed && marker->ListNo >= 0) {
            if (marker->ListNo < map->Count()) {
                mappedListNo = marker->ListNo;
                marker->ListNo = map->Get(marker->ListNo);
            } else {
                if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
                marker->ListNo = 0;
            }
        }
        const Integer lists = FStyle ? FStyle->ListStyles()->Count() : 0;
        if (marker->ListNo >= lists) {
            if (FProps) FProps->RVFWarnings.Include(rvfwConvUnknownStyles);
            marker->ListNo = lists > 0 ? 0 : -1;
        }
    }
    // 7, 8. Into the list.
    TRVUnicodeString& s = Text;
    if (first) {
        Integer newListNo = -1;
        TCustomRVItemInfo* item = owned.release();
        Integer index = FIndex;
        // Outside editing the text moves into the item first (no copy): the insertion assigns
        // the item its own text.
        TRVUnicodeString* text = &s;
        if (!FEdit) {
            item->ItemText = std::move(s);
            text = &item->ItemText;
        }
        if (!FData->InsertFirstRVFItem(index, *text, item, FEdit, FFullReformat, newListNo)) {
            delete item;
            FFailedBecauseOfProtect = true;
            throw ERodoVudaInputError(rvmsg::InvalidRVFFormat);
        }
        // The editor put the first marker into another list: later markers of the same stream
        // list follow it there.
        if (newListNo >= 0 && mappedListNo >= 0)
            if (TRVIntegerList* map = FGlobal->ListStylesMapping.get(); map && mappedListNo < map->Count())
                map->Put(mappedListNo, newListNo);
        FFirstItem = false;
        FRVFInserted = true;
        FFirstIndex = index;
        if (!item) {
            // The editor took the item into its own paragraph.
            FPendingCP.reset();
            FIndex = index;
            return;
        }
        FIndex = index + 1;
        Item = item;
    } else {
        TCustomRVItemInfo* item = owned.get();
        item->Inserting(FData, s, true);
        // The text moves into the item (no copy).
        item->ItemText = std::move(s);
        FData->Items()->Insert(FIndex, item);
        owned.release();
        if (!FMarkerScope && FData->GetMarkers(false)) FMarkerScope.emplace(FData, FIndex);
        if (FMarkerScope) FMarkerScope->Appended(FIndex, item, gMarkersRead != FMarkersReadAtHeader);
        item->Inserted(FData, FIndex);
        if (item->GetBoolValue(rvbpIsNote)) FData->AfterReadNote(FData, FIndex);
        // A text item is never a sequence field or a list marker: of the special lists only
        // the print fields are asked.
        if (text) {
            if (item->GetBoolValue(rvbpIsPrintField)) FData->AddPrintFieldInList(FIndex);
        } else
            FData->DoOnAddSpecialItem(FIndex);
        ++FIndex;
        ++FInsertedAfterFirst;
    }
    FLastInserted = Item;
    if (!text && gFieldsRead != FFieldsReadAtHeader) FFieldHolders.insert(Item);
    if (Item->StyleNo == rvsListMarker && !FData->GetMarkers(false)) ++gMarkersWithoutList;
    // 5. The pending checkpoint.
    AttachPendingCheckpoint(Item);
    // 9. Only control items carry a control (a text item never does).
    if (!text) FData->ControlAction(FData, rvcaAfterRVFLoad, FIndex - 1, Item);
    if (!FData->State.Contains(rvstLoadingAsPartOfItem)) Item->AfterLoading(rvlfRVF);
}

TRVCPInfo* TRVFReader::PendingCheckpoint() const {
    if (FPendingCP) return FPendingCP.get();
    return FDocEndCPPending ? FData->NotAddedCP : nullptr;
}

void TRVFReader::AttachPendingCheckpoint(TCustomRVItemInfo* Item) {
    if (!PendingCheckpoint() || Item->Checkpoint) return;
    TRVCPInfo* cp = nullptr;
    if (FPendingCP) {
        cp = FPendingCP.release();
    } else {
        cp = FData->NotAddedCP;
        FData->NotAddedCP = nullptr;
        --FData->CPCount;
    }
    FDocEndCPPending = false;
    if (FEdit) {
        cp->ItemInfo = Item;
        Item->Checkpoint = cp;
    } else {
        FData->SetCP(Item, FPrecedingCP, cp);
        ++FData->CPCount;
    }
    FPrecedingCP = Item->Checkpoint;
}

// ---------------------------------------------------------------- document-level records

bool TRVFReader::ReadDocRecordLine(const TRVRawByteString& Line, Integer LineNo) {
    const TRVCodePage cp = FStyle ? FStyle->DefCodePage() : 0;
    const bool docProps = FLoadMode && FOptions.Contains(rvfoLoadDocProperties) && FRootDoc && FProps;
    if (FSubtype == 5 || FSubtype == 7) {
        if (!docProps) return true;
        if (FSubtype == 5)
            FProps->GetDocProperties()->Add(DecodeField(Line));
        else
            FData->GetDocParameters(true)->ReadProperyFromString(Line, FUTF8Strings, cp);
        return true;
    }
    if (FSubtype == 11) return ReadStyleTemplateName(Line, LineNo);
    if (LineNo == 0) {
        if (FSubtype == 8 && FLoadMode && FRootDoc)
            FName = Line;
        else if (FSubtype == 9) {
            Integer units = 0;
            const char* P = Line.c_str();
            if (!RVParseInteger(P, units) || units < rvstuPixels || units > rvstuEMU) return false;
            FGlobal->Units = static_cast<TRVStyleUnits>(units);
        } else if (FSubtype == 13) {
            Integer ppi = 0;
            const char* P = Line.c_str();
            if (!RVParseInteger(P, ppi)) return false;
            FGlobal->PixelsPerInch = ppi;
        }
        if (FReadType == 2 && FDataCount > 1) FMode = rmBeforeBinary;
        return true;
    }
    if (LineNo != 1) return true;
    switch (FSubtype) {
    case 1: case 2: case 4:
        return ReadStyleCollection(Line, FSubtype);
    case 10:
        return ReadStyleTemplates(Line);
    case 3:
        if (FLayout && FLoadMode && FOptions.Contains(rvfoLoadLayout)) {
            if (FReadType == 2)
                FLayout->LoadBinary(Line);
            else
                FLayout->LoadText(Line);
            if (FLayout->FirstParaAborted != 0 && FLayout->FirstMarkerListNo >= 0 && FGlobal->ListStylesMapping) {
                TRVIntegerList* map = FGlobal->ListStylesMapping.get();
                FLayout->FirstMarkerListNo =
                    FLayout->FirstMarkerListNo < map->Count() ? map->Get(FLayout->FirstMarkerListNo) : 0;
            }
        }
        return true;
    case 6: {
        // The markers before a saved page: the document's list of preceding markers, when it
        // keeps one. A line that does not decode fails the read.
        TRVMarkerList* prev = FLoadMode && FOptions.Contains(rvfoLoadLayout) ? FData->GetPrevMarkers() : nullptr;
        if (!prev) return true;
        if (!(FReadType == 2 ? prev->LoadBinary(Line, FData) : prev->LoadText(Line, FData))) return false;
        if (TRVIntegerList* map = FGlobal->ListStylesMapping.get())
            for (Integer i = 0; i < prev->Count(); ++i) {
                TRVMarkerItemInfo* m = prev->GetItem(i);
                if (m->ListNo >= 0) m->ListNo = m->ListNo < map->Count() ? map->Get(m->ListNo) : 0;
            }
        return true;
    }
    case 8: {
        if (!FLoadMode || !FRootDoc || !FProps) return true;
        TRVStringList* extra = FProps->GetExtraDocuments();
        if (!extra) return true;
        TRVUnicodeString name = DecodeField(FName);
        Integer i = extra->IndexOf(name);
        auto* doc = i >= 0 ? dynamic_cast<TCustomRVData*>(extra->Objects(i)) : nullptr;
        if (!doc || doc == FData) return true;
        TRVRawByteString bytes;
        if (FReadType == 0) {
            if (!RVDecodeHexToString(Line, bytes)) return false;
        } else if (FReadType == 2) {
            bytes = Line;
        } else {
            return false;
        }
        auto stream = RVBytesToMemoryStream(bytes);
        TRVColor color = 0;
        return doc->LoadRVFFromStream(stream.get(), color, nullptr, nullptr, FTemplates, FTemplateNames);
    }
    case 12: {
        if (!FLoadMode || !FOptions.Contains(rvfoLoadDocObjects)) return true;
        rtl::TCollection* objects = FData->GetDocObjects();
        if (!objects) return true;
        TRVRawByteString bytes;
        if (!ReadHexOrBytes(Line, FReadType, bytes)) return false;
        objects->Clear();
        TRVCollectionBuilder builder(nullptr, objects);
        if (!ReadCollectionFromBytes(bytes, &builder)) return false;
        builder.BuildCollection();
        return true;
    }
    default:
        return true;
    }
}

// ---------------------------------------------------------------- backgrounds

bool TRVFReader::ReadBackgroundLine(const TRVRawByteString& Line, Integer LineNo) {
    if (LineNo == 0) {
        FKind = RVAnsiToUnicode(0, Line);
        if (FReadType == 2 && FKind != u"none" && FDataCount == 2) FMode = rmBeforeBinary;
        return true;
    }
    const bool picture = FKind != u"none" && LineNo == FDataCount - 1;
    if (FReadType == 2 && FKind != u"none" && LineNo == FDataCount - 2) FMode = rmBeforeBinary;
    if (!FOptions.Contains(rvfoLoadBack) || !FBackground) {
        // The picture's hexadecimal is still checked: a malformed line fails the read.
        TRVRawByteString bytes;
        return !picture || FReadType == 2 || RVDecodeHexToString(Line, bytes);
    }
    if (picture) {
        TRVRawByteString bytes;
        if (!ReadHexOrBytes(Line, FReadType, bytes)) return false;
        AssignBackgroundPicture(bytes, FBackground, FData, FProps);
        return true;
    }
    FBackground->ReadProperyFromString(Line);
    return true;
}

bool TRVFReader::ReadLegacyBackgroundLine(const TRVRawByteString& Line, Integer LineNo) {
    if (LineNo == 0) {
        if (FReadType == 2 && FDataCount > 1) FMode = rmBeforeBinary;
        return true;
    }
    if (LineNo != 1) return true;
    TRVRawByteString bytes;
    if (!ReadHexOrBytes(Line, FReadType, bytes)) return false;
    if (!FOptions.Contains(rvfoLoadBack) || !FBackground) return true;
    AssignBackgroundPicture(bytes, FBackground, FData, FProps);
    return true;
}
