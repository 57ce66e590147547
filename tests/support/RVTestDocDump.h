// A plain-text dump of a document for tests, and a root document to build documents in.
//
// One line per item:  <kind> s<StyleNo> p<ParaNo> <para|br|cont>[ pb] [tag="..."] [cp="..."] "text"
//   kind: text (StyleNo >= 0; MaxInt shows as "s*"), break, picture, hotspot, control, bullet,
//   hotpicture, marker, tab, table, label, seq, or "item" for any other kind. Labels and
//   sequence fields add text="..." (the text they display) after the item text.
//   para: the item starts a paragraph; br: it starts a new line in the paragraph; cont: it
//   continues the line; pb: a page break comes before it.
// Sub-documents of an item follow it, indented by two more spaces per level. A table (kind
// "table") adds rows=R cols=C and its non-default bw=, heading= and color=, then one line per row
// ("row R" with valign=, pb, keep when set) and per cell that stands at a position ("cell R,C"
// with span=CxR, color=#AARRGGBB, valign=, bw=, bh= when not default), each cell's items
// indented below it:
//     table s-60 p0 para "" rows=1 cols=2
//       row 0
//         cell 0,0 span=2x1
//           text s0 p0 para "a"
//           text s0 p0 para "b"
// Example:
//     text s0 p0 para "Hello"
//     text s1 p0 cont tag="http://x" "world"
//     marker s-11 p2 para ""
#pragma once

#include <memory>
#include <string>

#include "document/fmxCRVData.h"

namespace rvtest {

std::string DumpDocument(TCustomRVData* RVData);

// A root document: its own root properties and events, a style sheet it does not own, and the
// flag rvflRoot. RTF reader properties may be given.
class TRVTestRootData : public TCustomRVData {
public:
    explicit TRVTestRootData(TRVStyle* AStyle = nullptr) : FStyle(AStyle) {}
    ~TRVTestRootData() override { Clear(); }
    String ClassName() const override { return u"TRVTestRootData"; }
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    void SetRVStyle(TRVStyle* Value) { FStyle = Value; }
    TRVOptions GetOptions() override { return Options; }
    void SetOptions(TRVOptions Value) override { Options = Value; }
    TRVCustomRTFReaderProperties* GetRTFProperties() override { return RTFProperties; }
    TRVBiDiMode GetBiDiMode() override { return BiDiMode; }
    TRVDocRotation GetRotation() override { return Rotation; }
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData) override;
    void AfterAddStyle(TCustomRVInfo* StyleInfo) override { (void)StyleInfo; ++AddedStyles; }
    // Hints: "<upper>|<item hint>" for an item, "doc" for the document itself.
    TRVUnicodeString GetItemHint(TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& Upper) override {
        return ItemNo < 0 ? TRVUnicodeString(u"doc") : Upper + u"|" + RVData->GetItem(ItemNo)->Hint.Get();
    }
    void SetControlHint(const TRVUnicodeString& Hint) override { ShownHint = Hint; }
    // The text style conversion of the editor: adds ConversionDelta to the style number.
    void DoCurrentTextStyleConversion(Integer& StyleNo, Integer, Integer, void*, bool) override { StyleNo += ConversionDelta; }
    TRVUnicodeString ShownHint;
    Integer ConversionDelta = 0;
    // The root owns the sequence and print-field lists of its tree, as the viewer's document
    // does in the program.
    TRVSeqList* GetSeqList(bool AllowCreate) override;
    void DestroySeqList() override { FSeqList.reset(); }
    rtl::TList* GetPrintFieldList(bool AllowCreate) override;
    void DestroyPrintFieldList() override { FPrintFields.reset(); }
    // ... and its marker list, which gets PrevMarkers (set by a test) as the markers before it.
    TRVMarkerList* GetMarkers(bool AllowCreate) override;
    void DestroyMarkers() override { FMarkers.reset(); }
    TRVMarkerList* GetPrevMarkers() override { return PrevMarkers; }
    TRVMarkerList* PrevMarkers = nullptr;

    TRVDataRootProperties Props;
    TRVDataRootEvents Events;
    TRVOptions Options;
    TRVCustomRTFReaderProperties* RTFProperties = nullptr;
    TRVBiDiMode BiDiMode = rvbdUnspecified;
    TRVDocRotation Rotation = rvrotNone;
    // Every ItemAction as "<action> <text>", one per line.
    std::string ActionLog;
    bool LogActions = false;
    Integer AddedStyles = 0;

private:
    TRVStyle* FStyle;
    TRVFlags FFlags{rvflRoot};
    std::unique_ptr<TRVSeqList, TRVSeqListDeleter> FSeqList;
    std::unique_ptr<rtl::TList> FPrintFields;
    std::unique_ptr<TRVMarkerList, TRVMarkerListDeleter> FMarkers;
};

// A root document whose saved selection is set by hand (S, SO .. E, EO as item positions).
class TRVTestSelectionData : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    void GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override {
        TCustomRVData::GetRangeForSaving(SaveScope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart, EndPart,
            SelectedItem);
        if (SaveScope != rvfss_Selection) return;
        StartItemNo = S, StartOffs = SO, EndItemNo = E, EndOffs = EO;
    }
    Integer S = -1, SO = 0, E = -1, EO = 0;
};

}  // namespace rvtest
