// Sequence fields: number strings, display strings, the sequence list and its counters, the
// numbered properties, the RVF record, the RTF field and the DOCX simple field.
#include "document/fmxRVSeqItem.h"

#include <algorithm>
#include <unordered_map>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

namespace {

// Every name comparison in the counting code goes through this key, so Figure and FIGURE both
// become figure and share one series of numbers.
String SeqKey(const String& Name) { return rtl::AnsiLowerCase(Name); }

}  // namespace

// The lower-case forms are the upper-case ones folded afterwards, so both cases agree for each N:
// 28 gives AB or ab, and 4 gives IV or iv.
TRVUnicodeString RVGetSeqNumberString(Integer N, TRVSeqType NumberType) {
    switch (NumberType) {
    case rvseqDecimal: return rtl::IntToStr(N);
    case rvseqUpperAlpha: return RVIntToAlpha(N);
    case rvseqLowerAlpha: return rtl::AnsiLowerCase(RVIntToAlpha(N));
    case rvseqUpperRoman: return RVIntToRoman(N);
    case rvseqLowerRoman: return rtl::AnsiLowerCase(RVIntToRoman(N));
    default: return {};
    }
}

// ---------------------------------------------------------------- TRVSeqItemInfo

TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* RVData) : TRVLabelItemInfo(RVData) { StyleNo = rvsSequence; }

// The label base receives an empty text because the number depends on the field's place among the
// others. The text is filled in by CalcDisplayString once a list has counted the field.
TRVSeqItemInfo::TRVSeqItemInfo(TCustomRVData* RVData, const TRVUnicodeString& ASeqName, TRVSeqType ANumberType,
    Integer ATextStyleNo, Integer AStartFrom, bool AReset)
    : TRVLabelItemInfo(RVData, ATextStyleNo, TRVUnicodeString()) {
    StyleNo = rvsSequence;
    SeqName = ASeqName.empty() ? TRVUnicodeString(RVDefaultSeqName) : ASeqName;
    FNumberType = ANumberType;
    StartFrom = AStartFrom;
    Reset = AReset;
    // A new field is in no list yet; RemoveInBatch reads a negative cached index as exactly that.
    FCachedIndexInList = -1;
}

// Turns a number into the visible text without touching Counter or the stored text. With number 4,
// lower Roman type and the pattern (%s) the result is (iv).
TRVUnicodeString TRVSeqItemInfo::GetDisplayString(TRVSeqList* List, Integer ACounter) {
    (void)List;
    const TRVUnicodeString number = RVGetSeqNumberString(ACounter, GetNumberType());
    if (FormatString.empty()) return number;
    // The pattern comes from the document: only the checked formatter expands it, and a pattern
    // that does not take exactly one string shows as its raw text.
    try {
        return rtl::Format(FormatString, {number});
    } catch (const rtl::EConvertError&) {
        return FormatString;
    }
}

// The step that makes a counter visible. RecalcCounters calls it right after giving the field its
// number, RecalcDisplayStrings when only the look has changed.
void TRVSeqItemInfo::CalcDisplayString(TRVSeqList* List) { SetText(GetDisplayString(List, Counter)); }

Integer TRVSeqItemInfo::GetIndexInList(TRVSeqList* List) {
    if (!List) return -1;
    // The cached index is only a hint, since an insertion or removal before this field moves it
    // without telling it. It counts only when it lies in range and that entry is this very field.
    // A field cached at 2 and pushed to 3 fails the test, is searched for, and has 3 stored.
    if (FCachedIndexInList >= 0 && FCachedIndexInList < List->Count() && List->Get(FCachedIndexInList) == this)
        return FCachedIndexInList;
    FCachedIndexInList = List->IndexOf(this);
    return FCachedIndexInList;
}

// Counter and the cached index are not copied here, as they describe a place in a list and not the
// field itself. A source of another class skips this block but still reaches the label's own
// Assign.
void TRVSeqItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVSeqItemInfo*>(Source)) {
        SetNumberType(src->GetNumberType());
        StartFrom = src->StartFrom;
        Reset = src->Reset;
        SeqName = src->SeqName;
        FormatString = src->FormatString;
    }
    TRVLabelItemInfo::Assign(Source);
}

void TRVSeqItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    TRVLabelItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    if (!ARVData) return;
    // The list holds plain pointers and counts whatever it holds, so a field waiting in the undo
    // list must leave it or the fields after it would keep counting it.
    ARVData->DeleteSeqFromList(this, false);
    ARVData->DeleteMarkerFromList(this, false);
    ARVData->DeletePrintFieldFromList(this);
}

void TRVSeqItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TRVLabelItemInfo::MovingFromUndoList(ItemNo, ARVData);
    if (!ARVData) return;
    // The mirror of MovingToUndoList: the same three lists, now addressed by the item's number in
    // ARVData instead of by its pointer.
    ARVData->AddSeqInList(ItemNo);
    ARVData->AddMarkerInList(ItemNo);
    ARVData->AddPrintFieldInList(ItemNo);
}

// ---------------------------------------------------------------- numbered properties

bool TRVSeqItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    switch (Prop) {
    case rvepSeqStartFrom: Value = StartFrom; return true;
    case rvepSeqReset: Value = Reset ? 1 : 0; return true;
    // Read through the virtual accessor, so a derived class that takes its type from elsewhere
    // reports the type really used.
    case rvepSeqNumberType: Value = GetNumberType(); return true;
    default: return TRVLabelItemInfo::GetExtraIntPropertyEx(Prop, Value);
    }
}

// Stores the value and nothing more: counters and texts of this and later fields stay as they are
// until the list is renumbered. GetExtraIntPropertyReformat tells how much work a change calls
// for.
bool TRVSeqItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    switch (Prop) {
    case rvepSeqStartFrom: StartFrom = Value; return true;
    case rvepSeqReset: Reset = Value != 0; return true;
    case rvepSeqNumberType:
        // A type outside the enumeration is refused.
        if (Value < rvseqDecimal || Value > rvseqUpperRoman) return false;
        SetNumberType(static_cast<TRVSeqType>(Value));
        return true;
    default: return TRVLabelItemInfo::SetExtraIntPropertyEx(Prop, Value);
    }
}

bool TRVSeqItemInfo::GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespSeqName: Value = SeqName; return true;
    case rvespSeqFormatString: Value = FormatString; return true;
    default: return TRVLabelItemInfo::GetExtraStrPropertyEx(Prop, Value);
    }
}

bool TRVSeqItemInfo::SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespSeqName: SeqName = Value; return true;
    case rvespSeqFormatString: FormatString = Value; return true;
    case rvespText: return false;  // the text is computed from the counter
    default: return TRVLabelItemInfo::SetExtraStrPropertyEx(Prop, Value);
    }
}

TRVReformatType TRVSeqItemInfo::GetExtraIntPropertyReformat(Integer Prop) const {
    switch (Prop) {
    // Either value can change the numbers of all later fields of the name, so reformatting this
    // field alone would leave them stale.
    case rvepSeqStartFrom: case rvepSeqReset: return rvrfFull;
    // Goes straight to the root item class, passing over the label's answer for this number.
    case rvepSeqNumberType: return TCustomRVItemInfo::GetExtraIntPropertyReformat(Prop);
    default: return TRVLabelItemInfo::GetExtraIntPropertyReformat(Prop);
    }
}

TRVReformatType TRVSeqItemInfo::GetExtraStrPropertyReformat(Integer Prop) const {
    switch (Prop) {
    // A new name moves the field from one series to another, which can renumber later fields of
    // both. The pattern below alters only this field's own text.
    case rvespSeqName: return rvrfFull;
    case rvespSeqFormatString: return rvrfNormal;
    default: return TRVLabelItemInfo::GetExtraStrPropertyReformat(Prop);
    }
}

// ---------------------------------------------------------------- RVF

void TRVSeqItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;
    // The ten fixed lines are the name, type, reset flag, start, four label lines, item text and
    // pattern. The extra count must equal the lines SaveRVFExtraProperties writes, and the order
    // must match the line numbers in ReadRVFLine.
    SaveRVFHeaderLine(Stream, ARVData, 10 + GetRVFExtraPropertyCount(), AParaNo, ForceSameAsPrev, 0);
    RVWriteLine(Stream, RVEncodeStringField(SeqName));
    RVWriteLine(Stream, RVIntToStrA(GetNumberType()));
    RVWriteLine(Stream, Reset ? "1" : "0");
    RVWriteLine(Stream, RVIntToStrA(StartFrom));
    SaveLabelRVFLines(Stream, ARVData);
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    RVWriteLine(Stream, RVEncodeStringField(FormatString));
    SaveRVFExtraProperties(Stream);
}

bool TRVSeqItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const TRVCodePage cp = style ? style->DefCodePage() : 0;
    switch (LineNo) {
    case 0: SeqName = RVDecodeStringField(s, UTF8Strings, cp); break;
    case 1: {
        const Integer t = RVStrToIntRaw(s);  // raises on malformed input
        // A type outside the enumeration takes the default.
        SetNumberType(t >= rvseqDecimal && t <= rvseqUpperRoman ? static_cast<TRVSeqType>(t) : rvseqDecimal);
        break;
    }
    // Anything but a plain 0 switches the reset on.
    case 2: Reset = s != "0"; break;
    case 3: StartFrom = RVStrToIntRaw(s); break;
    case 4: case 5: case 6: case 7: ReadLabelRVFLine(s, ARVData, LineNo - 4, UTF8Strings, AssStyleNameUsed); break;
    case 9: FormatString = RVDecodeStringField(s, UTF8Strings, cp); break;
    default:
        ReadRVFNameOrRectLine(8, s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
            UTF8Complete, AssStyleNameUsed, PixelsPerInch);
    }
    return true;
}

// ---------------------------------------------------------------- RTF and DOCX

TRVAnsiString TRVSeqItemInfo::GetNumberTypeSwitch(Integer Backslashes) const {
    // The letter case of the word selects the case of the number in the field instruction: ROMAN
    // stands for IV, roman for iv. Decimal needs no switch and returns an empty string.
    const char* word = nullptr;
    switch (GetNumberType()) {
    case rvseqLowerAlpha: word = "alphabetic"; break;
    case rvseqUpperAlpha: word = "ALPHABETIC"; break;
    case rvseqLowerRoman: word = "roman"; break;
    case rvseqUpperRoman: word = "ROMAN"; break;
    default: return {};
    }
    // RTF treats a backslash as a control character, so SaveRTF asks for two of them, while the
    // DOCX attribute takes one.
    return " " + TRVAnsiString(static_cast<size_t>(Backslashes), '\\') + "* " + word;
}

TRVAnsiString TRVSeqItemInfo::GetResetSwitch(Integer Backslashes) const {
    // Without a reset the StartFrom value is not exported. With a reset and StartFrom 5 the DOCX
    // form ends in r 5.
    if (!Reset) return {};
    return " " + TRVAnsiString(static_cast<size_t>(Backslashes), '\\') + "r " + RVIntToStrA(StartFrom);
}

void TRVSeqItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo; (void)ALevel; (void)SavingData; (void)DocType;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const TRVCodePage cp = style ? style->DefCodePage() : 0;
    const bool hidden = Hidden || HiddenParent;
    TRVAnsiString out;
    // Opens a hidden-text group around the whole field; the same flag decides on the closing brace
    // below, which keeps the groups balanced.
    if (hidden) out += "{\\v";
    // The instruction lets a word processor count again, and the result group carries the present
    // text for readers that do not update fields.
    out += "{\\field{\\*\\fldinst {SEQ " + RVMakeRTFText(SeqName, cp) + GetNumberTypeSwitch(2) + GetResetSwitch(2) +
           " \\\\* MERGEFORMAT }}{\\fldrslt {" + RVMakeRTFText(Text(), cp) + "}}}";
    if (hidden) out += "}";
    RVWriteAnsiString(Stream, out);
}

void TRVSeqItemInfo::SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    // The element is left open on purpose: the run with the number goes inside it, and
    // SaveOOXMLAfterRun must follow to close it.
    RVWriteAnsiString(Stream, "<w:fldSimple w:instr=\" SEQ " + RVEncodeOOXMLAttr(SeqName) + GetNumberTypeSwitch(1) +
                                  GetResetSwitch(1) + " \\* MERGEFORMAT \">");
}

void TRVSeqItemInfo::SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ARVData; (void)ItemNo; (void)SavingData; (void)HiddenParent;
    RVWriteAnsiString(Stream, "</w:fldSimple>");
}

// ---------------------------------------------------------------- TRVSeqList

Integer TRVSeqList::InsertAfter(TRVSeqItemInfo* InsertMe, TRVSeqItemInfo* AfterMe) {
    Integer index = 0;
    if (AfterMe) {
        const Integer after = AfterMe->GetIndexInList(this);
        if (after >= 0) index = after + 1;
    }
    Insert(index, InsertMe);
    // Only the inserted field learns its index. Those behind it have moved up by one with stale
    // caches, which GetIndexInList notices and mends when next asked.
    InsertMe->SetCachedIndexInList(index);
    return index;
}

void TRVSeqList::RecalcCounters(Integer StartFrom, TRVStyle* ARVStyle, bool ForAllNames) {
    (void)ARVStyle;
    // Also covers a removal at the very end, where the start index equals Count and no field is
    // left to renumber.
    if (StartFrom < 0 || StartFrom >= Count()) return;
    if (Removing()) {
        // The list holds blanks: everything from here is renumbered when the batch closes.
        FLowIndex = std::min(FLowIndex, StartFrom);
        // Set even when one name was asked for, because the field at StartFrom may be blank and
        // its name unreadable.
        FRecalcAll = true;
        return;
    }
    // In a pass over one name this stays fixed and filters the fields; in a pass over all names it
    // is replaced by each field's own key. Names figure, table, figure with a reset to 5, figure
    // get 1, 1, 5, 6.
    String current = SeqKey(GetItem(StartFrom)->SeqName);
    // The counter of the nearest earlier field of each name: fields numbered in this pass are
    // remembered as they go, earlier ones are looked up once per name, so the pass is linear.
    std::unordered_map<String, Integer> last;
    auto earlier = [&](const String& key, Integer& counter) -> bool {
        auto it = last.find(key);
        if (it != last.end()) {
            counter = it->second;
            return true;
        }
        for (Integer j = StartFrom - 1; j >= 0; --j) {
            TRVSeqItemInfo* prev = GetItem(j);
            if (SeqKey(prev->SeqName) == key) {
                counter = prev->Counter;
                last.emplace(key, counter);
                return true;
            }
        }
        // A miss need not be remembered: the caller stores the new counter under the same key, so
        // the backward search does not run again for that name.
        return false;
    };
    for (Integer i = StartFrom; i < Count(); ++i) {
        TRVSeqItemInfo* item = GetItem(i);
        const String key = SeqKey(item->SeqName);
        if (!ForAllNames && key != current) continue;
        if (ForAllNames) current = key;
        if (item->Reset) {
            item->Counter = item->StartFrom;
        } else {
            Integer prev = 0;
            // A counter at the top of the range wraps instead of overflowing.
            item->Counter = earlier(current, prev) ? static_cast<Integer>(static_cast<uint32_t>(prev) + 1u) : 1;
        }
        // Reset fields are recorded too, so the next field of the name goes on from the reset
        // number.
        last[current] = item->Counter;
        item->CalcDisplayString(this);
    }
}

void TRVSeqList::RecalcCountersOf(const TRVUnicodeString& Name, Integer StartFrom, TRVStyle* ARVStyle) {
    if (StartFrom < 0) StartFrom = 0;
    // During a batch the entries cannot be compared by name, so the request widens to all names
    // and is put off.
    if (Removing()) {
        RecalcCounters(StartFrom, ARVStyle, true);
        return;
    }
    const String key = SeqKey(Name);
    for (Integer i = StartFrom; i < Count(); ++i)
        if (SeqKey(GetItem(i)->SeqName) == key) {
            RecalcCounters(i, ARVStyle, false);
            return;
        }
}

void TRVSeqList::RecalcDisplayStrings(TRVStyle* ARVStyle) {
    (void)ARVStyle;
    // The loop below would meet blank entries while a batch is open, so the wish is only noted and
    // EndRemoval carries it out.
    if (Removing()) {
        FRedisplay = true;
        return;
    }
    for (Integer i = 0; i < Count(); ++i) GetItem(i)->CalcDisplayString(this);
}

bool TRVSeqList::RemoveInBatch(TRVSeqItemInfo* Item) {
    // A negative cached index ends the matter without a search.
    if (!Item || Item->CachedIndexInList() < 0) return false;
    const Integer index = Item->GetIndexInList(this);
    if (index < 0) return false;
    // Blanking leaves every other field at its index, so no tail is moved for each removal and the
    // remaining caches stay right until Compact.
    List()[index] = nullptr;
    Item->SetCachedIndexInList(-1);
    // Copied now, since after this call the list no longer refers to the field.
    if (FRemoved == 0) FRemovedName = Item->SeqName;
    ++FRemoved;
    FLowIndex = std::min(FLowIndex, index);
    return true;
}

void TRVSeqList::Compact() {
    // With nothing touched the low index is the largest Integer, and there is nothing to close up.
    if (FLowIndex >= Count()) return;
    // No entry below the low index was blanked, so packing starts there. From A, blank, C, blank,
    // E with low index 1 it leaves A, C, E, and C and E are told 1 and 2.
    Pack(FLowIndex);
    for (Integer i = FLowIndex; i < Count(); ++i) static_cast<TRVSeqItemInfo*>(Get(i))->SetCachedIndexInList(i);
}

void TRVSeqList::EndRemoval(TRVStyle* ARVStyle) {
    if (FRemovalLevel <= 0) return;
    if (--FRemovalLevel > 0) return;
    // The batch state is copied out and reset before any renumbering, so a failure there cannot
    // leak into the next batch. The level is already 0, so the calls below do their work instead
    // of putting it off again.
    const Integer removed = FRemoved;
    const Integer low = FLowIndex;
    // Only the first removed name was kept, so two or more removals call for a pass over every
    // name.
    const bool all = FRecalcAll || removed > 1;
    const bool redisplay = FRedisplay;
    const TRVUnicodeString name = std::move(FRemovedName);
    Compact();
    FRemoved = 0;
    FRemovedName.clear();
    FLowIndex = std::numeric_limits<Integer>::max();
    FRecalcAll = false;
    FRedisplay = false;
    // One removal alone renumbers as it would outside a batch: the fields of its name after it
    // (the field now at its index may be of another name: an endnote after a footnote).
    if (all)
        RecalcCounters(low, ARVStyle, true);
    else if (removed == 1)
        RecalcCountersOf(name, low, ARVStyle);
    // Done last and over the whole list, as the renumbering above leaves fields before the low
    // index alone.
    if (redisplay) RecalcDisplayStrings(ARVStyle);
}

// ---------------------------------------------------------------- unit start-up

RTL_STARTUP_CODE void fmxRVSeqItemInitialization() { RVRegisterItemClass(rvsSequence, RVItemClassOf<TRVSeqItemInfo>()); }

// Asks only for a factory that already exists, so shutdown does not create one just to unregister
// from it.
RTL_STARTUP_CODE void fmxRVSeqItemFinalization() {
    if (TRVItemFactory* f = RVGetExistingItemFactory()) f->UnregisterItemClass(RVItemClassOf<TRVSeqItemInfo>());
}
