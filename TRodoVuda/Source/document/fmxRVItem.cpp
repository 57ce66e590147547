/*
 * Gives document items their common behaviour: how they start a line, which styles they use, how
 * word marks follow edits, and how they are copied and stored in RVF. A factory turns a style
 * number into an item, whose header tail and property lines are then read; saving writes the same
 * fields in the same order. The item list delays the renumbering of draw items and settles it
 * piece by piece. The factory is one global object, used on the main thread and built on first
 * use, so the built-in classes must be filled in before that.
 */
#include "document/fmxRVItem.h"

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxDLines.h"
#include <charconv>
#include <cmath>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVUtilsFM.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

namespace {

// Indexed by TRVExtraItemProperty, so the order must follow the enum. These names are written to
// and looked up from RVF, so changing one makes stored documents lose that property. Entry 0 is
// the unknown property and has no name.
const char* const kExtraIntNames[RVExtraItemPropertyCount] = {
    "", "vshift", "vshiftabs", "width", "height", "transparent", "tmode", "TRVColor", "minheightonpage",
    "spacing", "resizable", "unremovable", "nohtmlsize", "ainterval", "visible", "hidden", "shared",
    "borderwidth", "color", "bordercolor", "outerhspacing", "outervspacing", "valign", "coloropacity",
    "bordercoloropacity", "smoothscaling"};

// Indexed by TRVExtraItemStrProperty, with the same rules as the table above.
const char* const kExtraStrNames[RVExtraItemStrPropertyCount] = {"", "hint", "alt", "filename", "tag"};

}  // namespace

// ---------------------------------------------------------------- TCustomRVItemInfo

TCustomRVItemInfo::TCustomRVItemInfo(TCustomRVData* ARVData) { (void)ARVData; }

TCustomRVItemInfo::~TCustomRVItemInfo() = default;

// An item that continues the line of the previous one can neither follow a page break nor a line
// break, so both options go. Turning the option off leaves them as they are.
void TCustomRVItemInfo::SetSameAsPrev(bool Value) {
    if (Value) {
        ItemOptions.Include(rvioSameAsPrev);
        ItemOptions.Exclude(rvioPageBreakBefore);
        ItemOptions.Exclude(rvioBR);
    } else {
        ItemOptions.Exclude(rvioSameAsPrev);
    }
}

// An item that takes the full width cannot follow a line break inside a paragraph: asking for one
// clears the option instead of setting it.
void TCustomRVItemInfo::SetBR(bool Value) {
    if (Value && !GetBoolValue(rvbpFullWidth)) {
        ItemOptions.Exclude(rvioSameAsPrev);
        ItemOptions.Include(rvioBR);
    } else {
        ItemOptions.Exclude(rvioBR);
    }
}

// A page break starts a new paragraph, so it replaces both continuing the line and a line break.
void TCustomRVItemInfo::SetPageBreakBefore(bool Value) {
    if (Value) {
        ItemOptions.Include(rvioPageBreakBefore);
        ItemOptions.Exclude(rvioSameAsPrev);
        ItemOptions.Exclude(rvioBR);
    } else {
        ItemOptions.Exclude(rvioPageBreakBefore);
    }
}

// Takes effect only on an item that starts a line; on one that continues a line, true is ignored.
// Set SameAsPrev first, then this.
void TCustomRVItemInfo::SetClearLeft(bool Value) {
    if (!Value)
        ItemOptions.Exclude(rvioClearLeft);
    else if (!ItemOptions.Contains(rvioSameAsPrev))
        ItemOptions.Include(rvioClearLeft);
}

// Same rule as for SetClearLeft.
void TCustomRVItemInfo::SetClearRight(bool Value) {
    if (!Value)
        ItemOptions.Exclude(rvioClearRight);
    else if (!ItemOptions.Contains(rvioSameAsPrev))
        ItemOptions.Include(rvioClearRight);
}

// The least width is 5 screen pixels, scaled to the device: with 96 pixels per inch on screen and
// 600 on the device it is 31.25.
TRVCoord TCustomRVItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    (void)RVCanvas; (void)ARVData;
    // Also keeps the division below from a zero screen resolution.
    if (!sad || sad->ppixScreen == 0) return 5;
    return 5.0f * static_cast<TRVCoord>(sad->ppixDevice) / static_cast<TRVCoord>(sad->ppixScreen);
}

// Takes the screen width first, then scales it to the device and rounds to whole pixels. Without a
// device the screen width is returned.
Integer TCustomRVItemInfo::GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    Integer w = GetImageWidth(RVStyle, PixelsPerInch);
    if (!sad) return w;
    return RVRoundCoord(RVScreenToDeviceX(*sad, static_cast<TRVCoord>(w)));
}

Integer TCustomRVItemInfo::GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    Integer h = GetImageHeight(RVStyle, PixelsPerInch);
    if (!sad) return h;
    return RVRoundCoord(RVScreenToDeviceY(*sad, static_cast<TRVCoord>(h)));
}

// ReadExtraPropertyLine uses this to find the values that need converting from the colour form
// stored in RVF.
bool TCustomRVItemInfo::IsColorProperty(TRVExtraItemProperty Prop) const {
    return Prop == rvepTransparentColor || Prop == rvepColor || Prop == rvepBorderColor;
}

// The base item has no extra header fields, so P stays where it is and reading succeeds.
bool TCustomRVItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    (void)P; (void)ARVData; (void)UTF8Strings; (void)AssStyleNameUsed;
    return true;
}

// The defaults of an item. Derived classes answer the properties they change and pass the others
// on to here.
bool TCustomRVItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpValid: case rvbpRequiresRVFLines: case rvbpSwitchToAssStyleNo: case rvbpDocXInRun:
    case rvbpIntegerCoords:
        return true;
    default:
        return false;
    }
}

bool TCustomRVItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpPrintToBMP: case rvbpPrintSupportsMetafiles:
        return true;
    case rvbpPrintToBMPIfNoMetafiles:
        // Asked through the virtual method again, so a class that changes only rvbpPrintToBMP gets
        // a matching answer here.
        return GetBoolValueEx(rvbpPrintToBMP, RVStyle);
    default:
        return false;
    }
}

// Treats each line as a "name=value" property. It returns true even when the line is not
// understood, so an unknown property does not stop the reading.
bool TCustomRVItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    (void)ReadType; (void)LineNo; (void)LineCount; (void)Name; (void)ReadMode; (void)ReadState; (void)AssStyleNameUsed;
    (void)UTF8Complete; (void)PixelsPerInch;
    ReadExtraPropertyLine(s, UTF8Strings, ARVData ? ARVData->GetDefaultCodePage() : 0);
    return true;
}

void TCustomRVItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
    (void)Safe;
    if (ARVData) ARVData->ItemAction(rviaInserting, this, AText, ARVData);
}

void TCustomRVItemInfo::Inserted(TCustomRVData* ARVData, Integer ItemNo) {
    (void)ItemNo;
    if (!ARVData) return;
    // The animator is brought up to date before the document hears of the insertion, which comes
    // with an empty text.
    UpdateAnimator(ARVData);
    TRVUnicodeString empty;
    ARVData->ItemAction(rviaInserted, this, empty, ARVData);
}

TCursor TCustomRVItemInfo::GetHypertextCursor(TRVStyle* RVStyle) const {
    return RVStyle ? RVStyle->JumpCursor() : crHandPoint;
}

// Must equal the number of lines SaveRVFExtraProperties writes; both test the same condition, so
// change them together.
Integer TCustomRVItemInfo::GetRVFExtraPropertyCount() const { return Hint.empty() ? 0 : 1; }

// Only the hint is a property line here. The tag is written as a field of the header line by
// SaveRVFHeaderLine.
void TCustomRVItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    if (!Hint.empty()) RVWriteExtraStrProperty(Stream, rvespHint, Hint);
}

// Copies style, paragraph, options and hint, but neither Tag nor Checkpoint; CreateCopy adds those
// itself.
void TCustomRVItemInfo::Assign(const rtl::TPersistent* Source) {
    auto* src = dynamic_cast<const TCustomRVItemInfo*>(Source);
    if (!src) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    // A negative StyleNo names the kind of item, as CreateItem shows. Taking it from an item of
    // another class would make this item claim to be what it is not.
    if (src->ItemClass() == ItemClass()) StyleNo = src->StyleNo;
    ParaNo = src->ParaNo;
    ItemOptions = src->ItemOptions;
    Hint = src->Hint;
}

void TCustomRVItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    (void)ItemNo; (void)AContainerUndoItem;
    if (ARVData) {
        // The document gets a copy of the text, so whatever it does with the argument leaves
        // ItemText alone.
        TRVUnicodeString text = ItemText;
        ARVData->ItemAction(rviaMovingToUndoList, this, text, ARVData);
    }
    // Drops the marks and the spell-checked state, so an item brought back by undo counts as
    // unchecked.
    ClearWordPainters(0);
}

// Converts the associated text style of an item that is not text, and on request the documents
// inside it. Returns whether anything changed.
bool TCustomRVItemInfo::ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
    bool Recursive) {
    bool result = false;
    Integer old = AssociatedTextStyleNo();
    if (old >= 0 && ARVData) {
        // The conversion needs a real style index, so a default style is resolved first.
        Integer n = GetActualTextStyleNo(ARVData);
        ARVData->DoCurrentTextStyleConversion(n, ParaNo, ItemNo, UserData, false);
        SetAssociatedTextStyleNo(n);
        // Compared with the stored number, not the resolved one: an item that had rvsDefStyle
        // counts as changed once a concrete style is stored, even if the conversion kept that
        // style.
        result = n != old;
    }
    if (Recursive && ApplyStyleConversionToSubRVDatas(UserData, false, ConvType)) result = true;
    return result;
}

// Only updates the hint and returns false in every case.
bool TCustomRVItemInfo::MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) {
    (void)Shift; (void)X; (void)Y;
    if (!ARVData || !ARVData->GetOptions().Contains(rvoShowItemHints)) return false;
    // Item number -1 asks for the hint of the document itself. It is handed to the root as the
    // upper hint when the item's own hint is requested.
    TRVUnicodeString upper = ARVData->GetItemHint(ARVData, -1, TRVUnicodeString());
    TCustomRVData* root = ARVData->GetAbsoluteRootData();
    ARVData->SetControlHint(root->GetItemHint(ARVData, ItemNo, upper));
    return false;
}

// Prop may come from outside the enum, so its range is checked before the cast. False means that
// it was not set.
bool TCustomRVItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop >= 0 && Prop < RVExtraItemPropertyCount) return SetExtraIntProperty(static_cast<TRVExtraItemProperty>(Prop), Value);
    return false;
}

// Unlike the string version, this leaves Value untouched when Prop is out of range.
bool TCustomRVItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    if (Prop >= 0 && Prop < RVExtraItemPropertyCount) return GetExtraIntProperty(static_cast<TRVExtraItemProperty>(Prop), Value);
    return false;
}

// The base class stores only the hint and the tag. False tells the caller that the item does not
// keep this property.
bool TCustomRVItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespHint: Hint = Value; return true;
    case rvespTag: Tag = Value; return true;
    default: return false;
    }
}

bool TCustomRVItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespHint: Value = Hint; return true;
    case rvespTag: Value = Tag; return true;
    default: Value.clear(); return false;
    }
}

bool TCustomRVItemInfo::SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value) {
    if (Prop >= 0 && Prop < RVExtraItemStrPropertyCount)
        return SetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(Prop), Value);
    return false;
}

bool TCustomRVItemInfo::GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) {
    // Cleared first, so an unknown property gives an empty string and not the caller's old value.
    Value.clear();
    if (Prop >= 0 && Prop < RVExtraItemStrPropertyCount)
        return GetExtraStrProperty(static_cast<TRVExtraItemStrProperty>(Prop), Value);
    return false;
}

// Works in two modes. With ParaMapList the new number is looked up by the old one; without it
// NewIndices is read in order, at Index. OldIndices collects the old numbers in the same order, so
// a later pass can use it as NewIndices to restore them. With ParaNo 3 and entry 3 of the map
// holding 1, ParaNo becomes 1 and 3 is recorded.
void TCustomRVItemInfo::ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    if (ParaNo >= 0) {
        if (OldIndices) OldIndices->Add(ParaNo);
        ParaNo = ParaMapList ? ParaMapList->Get(ParaNo) : NewIndices->Get(Index);
        // Index counts the numbers handled so far, over this item and all documents inside it. It
        // must move once for each number recorded, or the later entries go to the wrong items.
        ++Index;
    }
    // The item comes before its inner documents. The order must be the same in both modes, since
    // the lists hold nothing but positions.
    ForEachSubDocument([&](TCustomRVData* doc) {
        doc->GetRVData()->ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
    });
}

void TCustomRVItemInfo::ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    // A text item keeps its text style in StyleNo; any other item may have an associated one.
    bool text = StyleNo >= 0;
    Integer n = text ? StyleNo : AssociatedTextStyleNo();
    // rvsDefStyle is not an index into the style list. It is neither changed nor recorded, and it
    // uses up no entry of NewIndices.
    if (n >= 0 && n != rvsDefStyle) {
        if (OldIndices) OldIndices->Add(n);
        Integer nn = TextMapList ? TextMapList->Get(n) : NewIndices->Get(Index);
        if (text)
            StyleNo = nn;
        else
            SetAssociatedTextStyleNo(nn);
        ++Index;
    }
    ForEachSubDocument([&](TCustomRVData* doc) {
        doc->GetRVData()->ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
    });
}

// The caller owns the copy. It has the class of this item, and the checkpoint is duplicated, so
// the two items never share one.
TCustomRVItemInfo* TCustomRVItemInfo::CreateCopy(TCustomRVData* ARVData, bool CopyCheckpoint) const {
    TCustomRVItemInfo* copy = ItemClass()->Create(ARVData);
    // Set directly, so that the kind is right before the Assign of a derived class runs.
    copy->StyleNo = StyleNo;
    copy->Assign(this);
    if (CopyCheckpoint && Checkpoint) {
        copy->Checkpoint = new TRVCPInfo();
        copy->Checkpoint->Assign(Checkpoint, false);
    }
    copy->Tag = Tag;
    return copy;
}

// The order matters: the clear options are refused while the item still continues a line, so
// SameAsPrev comes first. It also removes a break that the source does not have.
void TCustomRVItemInfo::AssignParaProperties(const TCustomRVItemInfo* Source) {
    SetSameAsPrev(Source->SameAsPrev());
    SetBR(Source->BR());
    SetPageBreakBefore(Source->PageBreakBefore());
    SetClearLeft(Source->ClearLeft());
    SetClearRight(Source->ClearRight());
}

// A line break starts a new line but not a new paragraph, so it counts as a start only with
// CountBR.
bool TCustomRVItemInfo::ParaStart(bool CountBR) const {
    if (ItemOptions.Contains(rvioSameAsPrev)) return false;
    if (!CountBR && ItemOptions.Contains(rvioBR)) return false;
    return true;
}

// May return a negative number for an item without a text style, or rvsDefStyle; the two overloads
// below resolve the latter.
Integer TCustomRVItemInfo::GetActualTextStyleNo() const { return StyleNo >= 0 ? StyleNo : AssociatedTextStyleNo(); }

Integer TCustomRVItemInfo::GetActualTextStyleNo(TCustomRVData* RVData) const {
    Integer n = GetActualTextStyleNo();
    if (!RVData) return n;
    // A default style is the one the paragraph style names, or 0 if the paragraph is out of range
    // or names none. With DefStyleNo 4 the result is 4, with -1 it is 0.
    if (n == rvsDefStyle) {
        n = 0;
        TRVStyle* style = RVData->GetRVStyle();
        if (style && ParaNo >= 0 && ParaNo < style->ParaStyles()->Count()) {
            Integer d = style->ParaStyles()->GetItem(ParaNo)->DefStyleNo();
            if (d >= 0) n = d;
        }
    }
    // Only this overload applies the style template, because that needs the document. The result
    // can thus differ from the one computed from TRVStyle alone.
    if (n >= 0) n = RVData->GetStyleFromStyleTemplate(n, ParaNo);
    return n;
}

Integer TCustomRVItemInfo::GetActualTextStyleNo(const TRVStyle* RVStyle) const {
    Integer n = GetActualTextStyleNo();
    if (RVStyle && n == rvsDefStyle) {
        n = 0;
        if (ParaNo >= 0 && ParaNo < RVStyle->ParaStyles()->Count()) {
            Integer d = RVStyle->ParaStyles()->GetItem(ParaNo)->DefStyleNo();
            if (d >= 0) n = d;
        }
    }
    return n;
}

// ---- word marks

void TCustomRVItemInfo::FreeEmptyWordPaintList() {
    // A null list means that there are no marks, so a list that has become empty is released.
    if (WordPaintList && WordPaintList->Count() == 0) {
        WordPaintList.reset();
    }
}

// StartOffs counts from 1, like the Index of the methods below.
void TCustomRVItemInfo::AddMisspelling(Integer StartOffs, Integer Length) {
    if (!WordPaintList) WordPaintList = std::make_unique<TRVWordPainterList>();
    WordPaintList->Add(new TRVWordMisspellPainter(StartOffs, Length));
}

void TCustomRVItemInfo::ClearLiveSpellingResult() {
    ItemState.Exclude(rvisSpellChecked);
    if (!WordPaintList) return;
    // Goes backwards because Delete moves the later marks down. Marks that are not misspellings
    // stay.
    for (Integer i = WordPaintList->Count() - 1; i >= 0; --i)
        if (WordPaintList->GetItem(i)->IsMisspelling()) WordPaintList->Delete(i);
    FreeEmptyWordPaintList();
}

void TCustomRVItemInfo::ClearWordPainters(Integer Index) {
    ItemState.Exclude(rvisSpellChecked);
    if (!WordPaintList) return;
    // The text is affected from its first character on, so every mark goes.
    if (Index <= 1) {
        WordPaintList.reset();
        return;
    }
    for (Integer i = WordPaintList->Count() - 1; i >= 0; --i) {
        TRVWordPainter* wp = WordPaintList->GetItem(i);
        // Removes the marks that reach Index or go beyond it. A mark at 3 with length 4 covers 3
        // to 6: Index 6 removes it, Index 7 keeps it.
        if (Index < wp->StartOffs + wp->Length) WordPaintList->Delete(i);
    }
    FreeEmptyWordPaintList();
}

// Called for one character ch inserted at Index. Marks before it stay, marks after it move by one,
// and a mark whose word may have changed is removed. Returns true if ch is a delimiter or a mark
// was removed.
bool TCustomRVItemInfo::AdjustWordPaintersOnInsert(Integer Index, const TRVUnicodeString& AText, Char ch,
    TCustomRVData* ARVData) {
    bool d = ARVData ? ARVData->IsDelimiterW(ch) : (ch == u'\t' || ch == u' ');
    // A letter also changes a word it merely touches, a delimiter does not. Take a mark over 5 to
    // 8: a letter at 5 or 9 removes it, while a space at 5 moves it to 6 and a space at 9 leaves
    // it alone.
    Integer a = d ? 0 : 1;
    Integer e = a;
    // After an apostrophe a letter can join the word in front of it. With the mark over 5 to 8 and
    // an apostrophe at 9, a letter inserted at 10 still removes the mark.
    if (!d && Index - 1 >= 1 && Index - 1 <= static_cast<Integer>(AText.size()) && RVIsApostrophe(AText[Index - 2])) e = 2;
    bool deleted = false;
    if (WordPaintList) {
        for (Integer i = WordPaintList->Count() - 1; i >= 0; --i) {
            TRVWordPainter* wp = WordPaintList->GetItem(i);
            if (Index >= wp->StartOffs + wp->Length + e) continue;
            if (wp->StartOffs < Index + a) {
                WordPaintList->Delete(i);
                deleted = true;
            } else {
                ++wp->StartOffs;
            }
        }
        FreeEmptyWordPaintList();
    }
    return d || deleted;
}

bool TCustomRVItemInfo::AdjustWordPaintersOnDelete(Integer Index, Integer Count) {
    bool deleted = false;
    if (!WordPaintList) return false;
    for (Integer i = WordPaintList->Count() - 1; i >= 0; --i) {
        TRVWordPainter* wp = WordPaintList->GetItem(i);
        // Deleted characters at Index..Index+Count-1: a mark is left alone when they all lie
        // beyond the character after it, and goes when they reach it or the character before
        // it (for several characters that is decided by where they start and where they end).
        if (Index >= wp->StartOffs + wp->Length + 1) continue;
        // For a mark over 5 to 8: deleting one character at 3 moves it to 4, deleting at 4 or at 9
        // removes it, and deleting at 10 leaves it alone.
        if (wp->StartOffs <= Index + Count) {
            WordPaintList->Delete(i);
            deleted = true;
        } else {
            wp->StartOffs -= Count;
        }
    }
    FreeEmptyWordPaintList();
    return deleted;
}

// Offs is a position between characters, so the end of the word counts: a mark at 5 with length 4
// is found for 5 to 9. The outputs are set only when the result is true.
bool TCustomRVItemInfo::GetMisspelling(Integer Offs, Integer& MisOffs, Integer& MisLength) const {
    if (!WordPaintList) return false;
    for (Integer i = WordPaintList->Count() - 1; i >= 0; --i) {
        TRVWordPainter* wp = WordPaintList->GetItem(i);
        if (wp->IsMisspelling() && wp->StartOffs <= Offs && Offs <= wp->StartOffs + wp->Length) {
            MisOffs = wp->StartOffs;
            MisLength = wp->Length;
            return true;
        }
    }
    return false;
}

// Index is a character here, so the position after the word is outside: a mark at 5 with length 4
// covers 5 to 8.
bool TCustomRVItemInfo::IsMisspelled(Integer Index) const {
    if (!WordPaintList) return false;
    for (Integer i = 0; i < WordPaintList->Count(); ++i) {
        TRVWordPainter* wp = WordPaintList->GetItem(i);
        if (wp->IsMisspelling() && wp->StartOffs <= Index && Index < wp->StartOffs + wp->Length) return true;
    }
    return false;
}

// Removes the misspelling marks whose text equals AWord exactly, for a word that is now accepted.
// The offsets must fit AItemText, so pass the current text.
bool TCustomRVItemInfo::ValidateMisspelledWord(const TRVUnicodeString& AItemText, const TRVUnicodeString& AWord) {
    if (!WordPaintList) return false;
    bool deleted = false;
    for (Integer i = WordPaintList->Count() - 1; i >= 0; --i) {
        TRVWordPainter* wp = WordPaintList->GetItem(i);
        if (wp->IsMisspelling() && RVCopyW(AItemText, wp->StartOffs, wp->Length) == AWord) {
            WordPaintList->Delete(i);
            deleted = true;
        }
    }
    FreeEmptyWordPaintList();
    return deleted;
}

// ---- RVF property lines

void TCustomRVItemInfo::ReadExtraPropertyLine(const TRVRawByteString& s, bool UTF8Strings, TRVCodePage CodePage) {
    // Split at the first equals sign, so the value may contain more of them: "hint=a=b" gives the
    // hint "a=b". A line without one is ignored.
    size_t eq = s.find('=');
    if (eq == TRVRawByteString::npos) return;
    TRVRawByteString name = s.substr(0, eq), value = s.substr(eq + 1);
    TRVExtraItemProperty ip = RVGetExtraIntPropertyByName(name);
    if (ip != rvepUnknown) {
        Integer v = 0;
        // A value that is not a number counts as 0 and does not fail the load.
        if (!rtl::TryStrToInt(RVAnsiToUnicodeByBytes(value), v)) v = 0;
        // RVF holds colours in the older form without alpha; the item keeps them in the platform's
        // form.
        if (IsColorProperty(ip)) v = static_cast<Integer>(RVLegacyColorToAlphaColor(static_cast<uint32_t>(v)));
        SetExtraIntProperty(ip, v);
        return;
    }
    // Only string values need decoding, so this waits until the name has proved not to be an
    // integer property.
    TRVUnicodeString text = RVDecodeStringField(value, UTF8Strings, CodePage);
    TRVExtraItemStrProperty sp = RVGetExtraStrPropertyByName(name);
    if (sp != rvespUnknown)
        SetExtraStrProperty(sp, text);
    else
        SetExtraCustomProperty(name, text);
}

// ---------------------------------------------------------------- TRVTextItemInfo

bool TRVTextItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    (void)AssStyleNameUsed;
    // Nearly every text record ends here: the code page is asked only for a field to decode.
    if (*P == 0 || *P == '\r' || *P == '\n') return true;
    TRVCodePage cp = ARVData ? ARVData->GetDefaultCodePage() : 0;
    // The tail may hold a plus sign with a quoted string of additional properties, then a space
    // and a quoted hint. Either part may be missing.
    if (*P == '+') {
        ++P;
        // A plus sign without a quoted string is a damaged record, so reading fails.
        if (*P != '"') return false;
        TRVRawByteString raw = RVExtractQuotedStrRaw(P, '"');
        if (!ReadAdditionalPropertiesFromString(RVDecodeStringField(raw, UTF8Strings, cp))) return false;
        if (*P == ' ') ++P;
    }
    if (*P == '"') {
        TRVRawByteString raw = RVExtractQuotedStrRaw(P, '"');
        Hint = RVDecodeStringField(raw, UTF8Strings, cp);
    }
    return true;
}

// The only answer that differs from the base: text need not stand at whole coordinates.
bool TRVTextItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    if (Prop == rvbpIntegerCoords) return false;
    return TCustomRVItemInfo::GetBoolValue(Prop);
}

bool TRVTextItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpJump: case rvbpAllowsFocus: case rvbpXORFocus: case rvbpHotColdJump: {
        if (!RVStyle) return false;
        Integer n = GetActualTextStyleNo(static_cast<const TRVStyle*>(RVStyle));
        // A style number outside the list makes the item ordinary text and not a jump.
        if (n < 0 || n >= RVStyle->TextStyles()->Count()) return false;
        // The hover sensitivity of a jump style is not modelled by the style sheet yet: every
        // jump style reacts to the pointer.
        return RVStyle->TextStyles()->GetItem(n)->Jump();
    }
    case rvbpActualPrintSize:
        return true;
    default:
        return TCustomRVItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

void TRVTextItemInfo::Execute(TCustomRVData* ARVData) {
    // Jumps belong to the formatted document, which runs them itself.
    (void)ARVData;
}

// ---------------------------------------------------------------- TRVCPInfo

void TRVCPInfo::Assign(const TRVCPInfo* Source, bool TagsArePChars) {
    (void)TagsArePChars;
    Name = Source->Name;
    RaiseEvent = Source->RaiseEvent;
    Tag = Source->Tag;
    Persistent = Source->Persistent;
}

// The copy belongs to the caller.
TRVCPInfo* TRVCPInfo::CreateCopy(bool TagsArePChars) const {
    auto* cp = new TRVCPInfo();
    cp->Assign(this, TagsArePChars);
    return cp;
}

// ---------------------------------------------------------------- RVF routines

void RVAdjustRVFItemOptions(TRVItemOptions& Options, bool ForceSameAsPrev, bool NoUnicode) {
    // An item forced to continue a line may keep none of the options that belong to the start of
    // one.
    if (ForceSameAsPrev) {
        Options.Include(rvioSameAsPrev);
        Options.Exclude(rvioPageBreakBefore);
        Options.Exclude(rvioBR);
        Options.Exclude(rvioClearLeft);
        Options.Exclude(rvioClearRight);
    }
    if (NoUnicode) Options.Exclude(rvioUnicode);
}

// Options comes by value, so the adjustment affects only the number written and not the item.
Integer RVGetRVFItemOptions(TRVItemOptions Options, bool ForceSameAsPrev, bool NoUnicode) {
    RVAdjustRVFItemOptions(Options, ForceSameAsPrev, NoUnicode);
    // Only the low six bits are written; the reader below accepts the low eight.
    return static_cast<Integer>(Options.ToMask() & 0x3F);
}

TRVItemOptions RVReadRVFItemOptions(Integer Value) {
    return TRVItemOptions::FromMask(static_cast<uint64_t>(Value) & 0xFF);
}

// A value past the table gives an empty name.
TRVRawByteString RVGetExtraIntPropertyName(TRVExtraItemProperty Prop) {
    return Prop < RVExtraItemPropertyCount ? kExtraIntNames[Prop] : "";
}

TRVRawByteString RVGetExtraStrPropertyName(TRVExtraItemStrProperty Prop) {
    return Prop < RVExtraItemStrPropertyCount ? kExtraStrNames[Prop] : "";
}

// Writes the "name=value" form that ReadExtraPropertyLine splits at the first equals sign, so Name
// must not contain one.
void RVWriteCustomIntProperty(rtl::TStream* Stream, const TRVRawByteString& Name, Integer Value) {
    RVWriteLine(Stream, Name + "=" + RVIntToStrA(Value));
}

void RVWriteCustomStrProperty(rtl::TStream* Stream, const TRVRawByteString& Name, const TRVUnicodeString& Value) {
    RVWriteLine(Stream, Name + "=" + RVEncodeStringField(Value));
}

void RVWriteExtraIntProperty(rtl::TStream* Stream, TRVExtraItemProperty Prop, Integer Value) {
    RVWriteCustomIntProperty(Stream, RVGetExtraIntPropertyName(Prop), Value);
}

void RVWriteExtraStrProperty(rtl::TStream* Stream, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    RVWriteCustomStrProperty(Stream, RVGetExtraStrPropertyName(Prop), Value);
}

TRVExtraItemProperty RVGetExtraIntPropertyByName(const TRVRawByteString& Name) {
    if (Name.empty()) return rvepUnknown;
    // Starts at 1 because entry 0 stands for the unknown property. The comparison is
    // case-sensitive.
    for (Integer i = 1; i < RVExtraItemPropertyCount; ++i)
        if (Name == kExtraIntNames[i]) return static_cast<TRVExtraItemProperty>(i);
    return rvepUnknown;
}

TRVExtraItemStrProperty RVGetExtraStrPropertyByName(const TRVRawByteString& Name) {
    if (Name.empty()) return rvespUnknown;
    for (Integer i = 1; i < RVExtraItemStrPropertyCount; ++i)
        if (Name == kExtraStrNames[i]) return static_cast<TRVExtraItemStrProperty>(i);
    return rvespUnknown;
}

// ---------------------------------------------------------------- TRVItemList

void TRVItemList::AddObject(const TRVUnicodeString& ItemText, TCustomRVItemInfo* Item) {
    Item->ItemText = ItemText;
    Add(Item);
}

void TRVItemList::InsertObject(Integer Index, const TRVUnicodeString& ItemText, TCustomRVItemInfo* Item) {
    Item->ItemText = ItemText;
    Insert(Index, Item);
}

// A delayed renumbering that starts past the last item covers nothing and is dropped. The method
// is const because the numbers callers see do not change.
void TRVItemList::TrimShift() const {
    if (FShiftFrom < Count()) return;
    FShiftFrom = NoShift;
    FShiftBy = 0;
}

// Writes the delayed renumbering into the items up to Index and moves its start behind them. With
// start 3, shift 2 and Index 5, items 3 to 5 get 2 added and the start becomes 6.
void TRVItemList::ResolveShiftTo(Integer Index) const {
    const Integer last = std::min(Index, Count() - 1);
    for (Integer i = FShiftFrom; i <= last; ++i) {
        auto* item = static_cast<TCustomRVItemInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(i)]));
        // A negative number means that the item has no draw item, so it must not be shifted into a
        // valid one.
        if (item && item->DrawItemNo >= 0) item->DrawItemNo += FShiftBy;
    }
    if (last >= FShiftFrom) FShiftFrom = last + 1;
    TrimShift();
}

// Adds the delayed shift while reading and stores nothing. Index must be within the list; -1 means
// no draw item.
Integer TRVItemList::PeekDrawItemNo(Integer Index) const {
    const auto* item =
        static_cast<const TCustomRVItemInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(Index)]));
    if (!item || item->DrawItemNo < 0) return -1;
    return Index >= FShiftFrom ? item->DrawItemNo + FShiftBy : item->DrawItemNo;
}

// Renumbers all items from Index on without visiting them all: one delayed shift covers the tail
// of the list, and only the items between two starts are changed at once.
void TRVItemList::ShiftDrawItemNos(Integer Index, Integer By) {
    if (Index < 0) Index = 0;
    if (Index >= Count() || By == 0) return;
    // With 2 pending from item 3 and a new shift of 1 from item 6, items 3 to 5 get 2 now, and 3
    // is then pending from item 6.
    if (FShiftFrom != NoShift && Index > FShiftFrom) ResolveShiftTo(Index - 1);  // they take the first only
    if (FShiftFrom == NoShift) {
        FShiftFrom = Index;
        FShiftBy = By;
        return;
    }
    // The items between the new start and the pending one take the new renumbering only.
    for (Integer i = Index; i < FShiftFrom; ++i) {
        auto* item = static_cast<TCustomRVItemInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(i)]));
        if (item && item->DrawItemNo >= 0) item->DrawItemNo += By;
    }
    // From the old start on, both shifts apply. With 2 pending from item 3 and a new shift of 1
    // from item 1, items 1 and 2 got 1 above and 3 is pending from item 3.
    FShiftBy += By;
}

void TRVItemList::Insert(Integer Index, void* Item) {
    // The new item is not renumbered: the pending renumbering starts after it when it is
    // inserted at or past the start.
    if (FShiftFrom != NoShift) {
        // Items before the insertion point are settled first, which moves the start to Index. For
        // start 3 and Index 5, items 3 and 4 are settled; the start is then 5 and becomes 6 below.
        if (Index > FShiftFrom) ResolveShiftTo(Index - 1);
        // NoShift is tested again because inserting at the end settles every item and drops the
        // delayed shift.
        if (FShiftFrom != NoShift && Index <= FShiftFrom) ++FShiftFrom;
    }
    rtl::TList::Insert(Index, Item);
    TrimShift();
}

void TRVItemList::Delete(Integer Index) {
    // The item taken out is brought up to date as well (it may be kept, by an undo record).
    if (FShiftFrom != NoShift && Index >= 0 && Index < Count()) {
        // Settled up to and including the deleted item. With start 3 and Index 5 the start becomes
        // 6, and then 5 once the item is gone.
        if (Index >= FShiftFrom) ResolveShiftTo(Index);
        if (FShiftFrom != NoShift && Index < FShiftFrom) --FShiftFrom;
    }
    rtl::TList::Delete(Index);
    // If the last item was deleted, the start may now equal the count.
    TrimShift();
}

// The delayed shift is dropped without being written to the items, unlike in Delete.
void TRVItemList::Clear() {
    FShiftFrom = NoShift;
    FShiftBy = 0;
    rtl::TList::Clear();
}

// ---------------------------------------------------------------- TRVItemFactory

namespace {
std::unique_ptr<TRVItemFactory> gItemFactory;

// All access to the global factory goes through here, so that the main-thread check is not missed.
// The result may hold null.
std::unique_ptr<TRVItemFactory>& ItemFactory() {
    rtl::CheckMainThread("the item factory");
    return gItemFactory;
}
}  // namespace

// A static inside the function is built on the first call, so startup code can fill it whatever
// order the units are initialised in.
TRVBuiltInItemClasses& RVBuiltInItemClasses() {
    static TRVBuiltInItemClasses classes;
    return classes;
}

// The built-in classes are copied once. A class entered in RVBuiltInItemClasses after the factory
// exists does not reach it.
RTL_STARTUP_CODE TRVItemFactory::TRVItemFactory() {
    const TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
    TextItemClass = RVItemClassOf<TRVTextItemInfo>();
    GraphicItemClass = b.Graphic;
    HotGraphicItemClass = b.HotGraphic;
    ControlItemClass = b.Control;
    TabItemClass = b.Tab;
    BulletItemClass = b.Bullet;
    HotspotItemClass = b.Hotspot;
    BreakItemClass = b.Break;
    MarkerItemClass = b.Marker;
}

TRVItemFactory::~TRVItemFactory() = default;

// Returns null when no class is known for StyleNo. Otherwise the caller owns the new item.
TCustomRVItemInfo* TRVItemFactory::CreateItem(Integer StyleNo, TCustomRVData* ARVData) const {
    TRVItemClass cls = nullptr;
    if (StyleNo >= 0) {
        cls = TextItemClass;
    } else {
        switch (StyleNo) {
        case rvsTab: cls = TabItemClass; break;
        case rvsListMarker: cls = MarkerItemClass; break;
        case rvsHotPicture: cls = HotGraphicItemClass; break;
        case rvsBullet: cls = BulletItemClass; break;
        case rvsComponent: cls = ControlItemClass; break;
        case rvsHotspot: cls = HotspotItemClass; break;
        case rvsPicture: cls = GraphicItemClass; break;
        case rvsBreak: cls = BreakItemClass; break;
        default: break;
        }
        // The table class and the registered ones are asked only while no class is found, so a
        // built-in class wins over them.
        if (!cls && StyleNo == TableStyleNo && TableItemClass) cls = TableItemClass;
        if (!cls && FItemClassesList)
            for (Integer i = 0; i < FItemClassesList->Count(); ++i) {
                auto* info = static_cast<TRodoVudaItemTypeInfo*>(FItemClassesList->Get(i));
                if (info->StyleNo == StyleNo) {
                    cls = info->ItemClass;
                    break;
                }
            }
    }
    if (!cls) return nullptr;
    TCustomRVItemInfo* item = cls->Create(ARVData);
    // One class may serve several numbers, so the requested one is stored on the item.
    item->StyleNo = StyleNo;
    return item;
}

RTL_STARTUP_CODE void TRVItemFactory::RegisterItemClass(Integer StyleNo, TRVItemClass ItemClass) {
    if (!FItemClassesList) FItemClassesList = std::make_unique<TRVList>();
    // Numbers from -9 up are reserved, so -10 is the highest that can be registered.
    if (StyleNo >= -9) throw ERodoVudaError(RVErrRegisterItemType);
    for (Integer i = 0; i < FItemClassesList->Count(); ++i) {
        auto* info = static_cast<TRodoVudaItemTypeInfo*>(FItemClassesList->Get(i));
        if (info->StyleNo == StyleNo) {
            // Registering the same pair again does nothing, while a second class for a number in
            // use is an error.
            if (info->ItemClass == ItemClass) return;
            throw ERodoVudaError(RVErrRegisterItemType);
        }
    }
    FItemClassesList->Add(new TRodoVudaItemTypeInfo(StyleNo, ItemClass));
}

void TRVItemFactory::UnregisterItemClass(TRVItemClass ItemClass) {
    if (!FItemClassesList) return;
    // Removes every number registered for the class, going backwards because Delete moves the
    // later entries down.
    for (Integer i = FItemClassesList->Count() - 1; i >= 0; --i)
        if (static_cast<TRodoVudaItemTypeInfo*>(FItemClassesList->Get(i))->ItemClass == ItemClass)
            FItemClassesList->Delete(i);
}

// There is one table class at a time; a new registration replaces the old one.
RTL_STARTUP_CODE void TRVItemFactory::RegisterTableClass(Integer StyleNo, TRVItemClass ItemClass) {
    TableStyleNo = StyleNo;
    TableItemClass = ItemClass;
}

void TRVItemFactory::UnregisterTableClass(TRVItemClass ItemClass) {
    // A class that has been replaced cannot remove its successor. TableStyleNo stays, and
    // CreateItem therefore tests the class too.
    if (TableItemClass == ItemClass) TableItemClass = nullptr;
}

TRVItemFactory* RVGetItemFactory() {
    std::unique_ptr<TRVItemFactory>& factory = ItemFactory();
    if (!factory) factory = std::make_unique<TRVItemFactory>();
    return factory.get();
}

// Never creates the factory, so the result is null before first use and after finalization.
// Unregistering uses it to avoid building a factory only to remove something.
TRVItemFactory* RVGetExistingItemFactory() { return ItemFactory().get(); }

RTL_STARTUP_CODE void RVRegisterItemClass(Integer StyleNo, TRVItemClass ItemClass) { RVGetItemFactory()->RegisterItemClass(StyleNo, ItemClass); }

void RVUnregisterItemClass(TRVItemClass ItemClass) {
    if (TRVItemFactory* f = RVGetExistingItemFactory()) f->UnregisterItemClass(ItemClass);
}

TCustomRVItemInfo* RVCreateItem(Integer StyleNo, TCustomRVData* ARVData) { return RVGetItemFactory()->CreateItem(StyleNo, ARVData); }

// Registered classes go with the factory; a later RVGetItemFactory would build a new one with the
// built-in classes only.
RTL_STARTUP_CODE void fmxRVItemFinalization() { ItemFactory().reset(); }

void TCustomRVItemInfo::SaveRVFHeaderLine(rtl::TStream* Stream, TCustomRVData* ARVData, Integer LineCount,
    Integer AParaNo, bool ForceSameAsPrev, Integer ReadType) {
    // The line is built in one string (every item that is not text writes one).
    std::string s;
    s.reserve(80);
    // to_chars ignores the locale and writes no terminator, hence the append by length. The
    // longest 64-bit number takes 20 characters, so 24 are enough.
    auto number = [&s](Int64 v) {
        char b[24];
        const std::to_chars_result r = std::to_chars(b, b + sizeof b, v);
        s.append(b, static_cast<size_t>(r.ptr - b));
    };
    number(StyleNo);
    s += ' ';
    number(LineCount);
    s += ' ';
    // Uses the paragraph number passed in, not ParaNo, so the caller can save the item with
    // another number.
    s += RVEncodeItemParaField(AParaNo, ARVData, AParaNo < 0);
    s += ' ';
    // The Unicode option is always taken out, since this line is for items that are not text.
    number(RVGetRVFItemOptions(ItemOptions, ForceSameAsPrev, true));
    s += ' ';
    number(ReadType);
    s += ' ';
    s += RVEncodeTagField(Tag);
    s += ' ';
    // The tail comes last because its form depends on the class; ReadRVFHeaderTail parses it.
    s += GetRVFHeaderTail(ARVData);
    RVWriteLine(Stream, s);
}

void TCustomRVItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    (void)DocWidth; (void)dli; (void)sad; (void)State;
    HShift = 0;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) {
        Desc = 0;
        return;
    }
    // Without a canvas the thinnest line is taken as 1 pixel.
    const TRVCoord mlw = RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    Desc = style->GetAsPixels(GetBorderWidth(), ARVData->GetPixelsPerInch(), mlw);
}

std::unique_ptr<TRVDrawLineInfo> TCustomRVItemInfo::CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
    const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) {
    (void)sad; (void)MinLineWidth;
    // The layout's class for the item in its paragraph; a plain draw item without a layout.
    if (TRVDrawLineInfoClass cls = ARVData ? ARVData->GetStandardDrawLineInfoClass(this, ParaStyle) : nullptr)
        return std::unique_ptr<TRVDrawLineInfo>(cls->Create());
    return std::make_unique<TRVDrawLineInfo>();
}

TRVCoord TCustomRVItemInfo::GetFinalPrintingWidth(TRVFMXCanvas* RVCanvas, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
    Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD) {
    (void)RVCanvas; (void)ARVData; (void)PageNo; (void)PageCount; (void)PSaD;
    // The base item prints as wide as it was laid out; dli must not be null.
    return dli->GetObjectWidth();
}

void TCustomRVItemInfo::InitAdditionalHTMLProperties(TCustomRVData* ARVData, Integer ItemNo, bool UseCSS,
    TRVHTMLEncoding Encoding, TRVObjectExportProperties& Props) {
    (void)ARVData; (void)ItemNo; (void)UseCSS; (void)Encoding;
    // Cleared because Props may still hold the values of another item.
    Props.Id.clear();
    Props.Name.clear();
}
