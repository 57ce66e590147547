// Shared by the RVF reader fuzz targets (fuzz_rvf_text, fuzz_rvf_binary, fuzz_rvf_insert): a root
// document with its own style sheet, item kinds that write and read their own records (a
// full-width break, a note that owns a sub-document; list markers are the engine's own), the reader's options taken
// from a flag byte, checks of a document's consistency after a read, and the seed documents.
//
// Seeds: run a target's replay program with RV_FUZZ_WRITE_SEEDS=<folder> to write its seeds
// there (tests/data/fuzz/<name>/ holds the ones made so).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzQt.h"
#include "document/fmxCRVData.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSidenote.h"
#include "foundation/fmxRVGrHandler.h"
#include "tables/fmxRVTable.h"
#include "document/fmxRVFieldItems.h"

namespace rvfuzz {

// ---------------------------------------------------------------- documents and kinds

class Root : public TCustomRVData {
public:
    explicit Root(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~Root() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    // The root numbers its list markers, and keeps the markers that precede a loaded page.
    TRVMarkerList* GetMarkers(bool AllowCreate) override {
        if (!FMarkers && AllowCreate) {
            FMarkers = std::make_unique<TRVMarkerList>();
            FMarkers->PrevMarkerList = &PrevMarkers;
        }
        return FMarkers.get();
    }
    void DestroyMarkers() override { FMarkers.reset(); }
    TRVMarkerList* GetPrevMarkers() override { return &PrevMarkers; }
    // A saved page runs from item PageFrom to the end (the whole document while it is -1).
    void GetRangeForSaving(TRVFSaveScope Scope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override {
        TCustomRVData::GetRangeForSaving(Scope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart, EndPart,
            SelectedItem);
        if (PageFrom >= 0 && PageFrom < ItemCount()) {
            StartItemNo = PageFrom;
            StartOffs = GetOffsBeforeItem(PageFrom);
        }
    }
    // The root numbers the sequence fields of its tree.
    TRVSeqList* GetSeqList(bool AllowCreate) override {
        if (!FSeqList && AllowCreate) FSeqList = std::make_unique<TRVSeqList>();
        return FSeqList.get();
    }
    void DestroySeqList() override { FSeqList.reset(); }
    TRVDataRootProperties Props;
    TRVMarkerList PrevMarkers;
    Integer PageFrom = -1;

private:
    TRVStyle* FStyle;
    std::unique_ptr<TRVMarkerList> FMarkers;
    std::unique_ptr<TRVSeqList> FSeqList;
};

inline std::string OptionsNumber(const TCustomRVItemInfo* Item, bool ForceSameAsPrev) {
    return std::to_string(RVGetRVFItemOptions(Item->ItemOptions, ForceSameAsPrev, true));
}

// A horizontal line: full width, its record is the header and its extra properties.
class Break : public TCustomRVItemInfo {
public:
    explicit Break(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = rvsBreak; }
    RV_ITEM_CLASS(Break)
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        return Prop == rvbpFullWidth || TCustomRVItemInfo::GetBoolValue(Prop);
    }
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool ForceSameAsPrev) override {
        RVWriteLine(Stream, "-1 " + std::to_string(GetRVFExtraPropertyCount()) + " " + std::to_string(AParaNo) + " " +
                                OptionsNumber(this, ForceSameAsPrev) + " 0 " + RVEncodeTagField(Tag));
        SaveRVFExtraProperties(Stream);
    }
};

// A note: one sub-document, written as a block and read back through LoadRVFSubDocument.
class Note : public TCustomRVItemInfo {
public:
    static constexpr Integer Kind = -81;
    explicit Note(TCustomRVData* d) : TCustomRVItemInfo(d), Sub(this, d) { StyleNo = Kind; }
    RV_ITEM_CLASS(Note)
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool ForceSameAsPrev) override {
        RVWriteLine(Stream, std::to_string(Kind) + " 1 " + std::to_string(AParaNo) + " " +
                                OptionsNumber(this, ForceSameAsPrev) + " 2 " + RVEncodeTagField(Tag));
        Sub.SaveRVFSubDocument(Stream);
    }
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData*, TRVFReadMode, Integer, Integer, TRVRawByteString&,
        TRVFReadMode&, TRVFReadState&, bool, bool, bool&, Integer) override {
        std::string block(4, '\0');
        const uint32_t n = static_cast<uint32_t>(s.size());
        for (int i = 0; i < 4; ++i) block[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        block += s;
        rtl::TBytesStream stream(block);
        try {
            Sub.LoadRVFSubDocument(&stream);
        } catch (const rtl::EReadError&) {
            return false;
        }
        return true;
    }
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData*) override {
        StoreState = 0;
        return Position == rvdFirst ? &Sub : nullptr;
    }
    TRVSubData Sub;
};

inline void RegisterKinds() {
    static bool done = [] {
        TRVItemFactory* f = RVGetItemFactory();
        f->BreakItemClass = RVItemClassOf<Break>();
        fmxRVMarkerInitialization();
        f->MarkerItemClass = RVItemClassOf<TRVMarkerItemInfo>();
        RVRegisterItemClass(Note::Kind, RVItemClassOf<Note>());
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        // Footnotes, endnotes and note references read their nested documents themselves.
        fmxRVNoteInitialization();
        // Sidenotes and text boxes: notes with their box lines.
        fmxRVSidenoteInitialization();
        // Tables: their records hold component streams with the cells' documents.
        fmxRVTableInitialization();
        // Page-number and page-count fields (start-up row 13).
        fmxRVFieldItemsInitialization();
        return true;
    }();
    (void)done;
}

// A style sheet with NText text styles and NPara paragraph styles, each a little different.
inline std::unique_ptr<TRVStyle> MakeStyle(int NText, int NPara, int NList) {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < NText) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < NPara) style->ParaStyles()->Add();
    while (style->ListStyles()->Count() < NList) style->ListStyles()->Add()->Levels()->Add();
    for (int i = 0; i < style->TextStyles()->Count(); ++i) {
        style->TextStyles()->GetItem(i)->SetStyleName(u"T" + rtl::IntToStr(i));
        style->TextStyles()->GetItem(i)->SetSize(static_cast<float>(8 + i));
    }
    for (int i = 0; i < style->ParaStyles()->Count(); ++i) {
        style->ParaStyles()->GetItem(i)->SetStyleName(u"P" + rtl::IntToStr(i));
        style->ParaStyles()->GetItem(i)->SetSpaceBefore(i * 3);
    }
    return style;
}

// ---------------------------------------------------------------- options

// Flag byte of an input: bit 0 styles out of range become 0; bit 1 the background is read; bit 2
// the layout is read; bit 3 the style sheet may change units; bit 4 the document uses style
// templates; bit 5 (insertion) styles are mapped instead of merged, (load) text styles are
// ignored; bit 6 document properties are not read; bit 7 a loaded document is saved and read
// back.
struct Flags {
    explicit Flags(uint8_t b) : Bits(b) {}
    bool Has(int Bit) const { return (Bits >> Bit) & 1; }
    void Apply(TRVDataRootProperties& P, bool Insert) const {
        if (Has(0)) P.RVFOptions.Include(rvfoConvUnknownStylesToZero);
        if (Has(1)) P.RVFOptions.Include(rvfoLoadBack);
        if (Has(2)) P.RVFOptions.Include(rvfoLoadLayout);
        if (Has(3)) P.RVFOptions.Include(rvfoCanChangeUnits);
        P.UseStyleTemplates = Has(4);
        if (Has(5)) {
            if (Insert) {
                P.RVFTextStylesReadMode = rvf_sInsertMap;
                P.RVFParaStylesReadMode = rvf_sInsertMap;
            } else {
                P.RVFTextStylesReadMode = rvf_sIgnore;
            }
        }
        if (Has(6)) P.RVFOptions.Exclude(rvfoLoadDocProperties);
    }
    uint8_t Bits;
};

// ---------------------------------------------------------------- consistency

[[noreturn]] inline void Fail(const char* What) {
    std::fprintf(stderr, "RVF document check failed: %s\n", What);
    std::abort();
}

// What every read must leave: style references inside the style sheet, paragraphs that start
// where they should and share one paragraph style, and a checkpoint chain that matches the items.
inline void CheckDocument(TCustomRVData* D, TRVStyle* Style, int Depth = 0) {
    if (Depth > 100) Fail("nesting");
    const Integer nText = Style->TextStyles()->Count(), nPara = Style->ParaStyles()->Count();
    Integer paraNo = -1;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (!item) Fail("null item");
        if (item->StyleNo >= 0 && item->StyleNo != rvsDefStyle && item->StyleNo >= nText) Fail("text style");
        if (item->ParaNo < 0 || item->ParaNo >= nPara) Fail("paragraph style");
        if (i == 0 && (item->SameAsPrev() || item->BR())) Fail("first item continues nothing");
        if (item->CanBeBorderStart())
            paraNo = item->ParaNo;
        else if (item->ParaNo != paraNo)
            Fail("paragraph style inside a paragraph");
        Integer ass = item->AssociatedTextStyleNo();
        if (item->StyleNo < 0 && ass >= nText && ass != rvsDefStyle) Fail("associated text style");
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            if (m->ListNo >= Style->ListStyles()->Count()) Fail("list style of a marker");
            if (m->Level > RVMaxMarkerLevel) Fail("marker level");
        }
    }
    // The registered markers stand in document order (only those of this document are checked).
    if (TRVMarkerList* markers = Depth == 0 ? D->GetMarkers(false) : nullptr) {
        Integer last = -1;
        for (Integer i = 0; i < markers->Count(); ++i) {
            Integer at = D->GetItemNo(markers->GetItem(i));
            if (at < 0) continue;  // a marker inside a nested document
            if (at <= last) Fail("marker list order");
            last = at;
        }
    }
    // Checkpoints: in item order, each on its own item, counted.
    Integer count = 0, lastIndex = -1;
    TRVCPInfo* prev = nullptr;
    for (TRVCPInfo* cp = D->FirstCP; cp; cp = cp->Next) {
        if (++count > D->ItemCount()) Fail("checkpoint chain longer than the items");
        if (cp->Prev != prev) Fail("checkpoint back link");
        if (!cp->ItemInfo || cp->ItemInfo->Checkpoint != cp) Fail("checkpoint item");
        Integer index = D->GetItemNo(cp->ItemInfo);
        if (index <= lastIndex) Fail("checkpoint order");
        lastIndex = index;
        prev = cp;
    }
    if (D->LastCP != prev) Fail("last checkpoint");
    if (D->NotAddedCP) {
        ++count;
        if (D->NotAddedCP->ItemInfo) Fail("end checkpoint on an item");
    }
    if (count != D->CPCount) Fail("checkpoint count");
    Integer withCP = 0;
    for (Integer i = 0; i < D->ItemCount(); ++i)
        if (D->GetItem(i)->Checkpoint) ++withCP;
    if (withCP + (D->NotAddedCP ? 1 : 0) != count) Fail("checkpoints outside the chain");
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        Integer state = 0;
        if (TCustomRVData* sub = D->GetItem(i)->GetSubRVData(state, rvdFirst, nullptr)) CheckDocument(sub, Style, Depth + 1);
        if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(D->GetItem(i))) CheckDocument(note->Document(), Style, Depth + 1);
        // A table: its grid is sound and every cell's document is checked.
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
            if (!RVCheckTableGrid(table->Rows()).empty()) Fail("table grid");
            if (table->StreamSaveInfo()) Fail("table still streaming");
            for (Integer r = 0; r < table->RowCount(); ++r)
                for (Integer c = 0; c < table->ColCount(); ++c)
                    if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c)) CheckDocument(cell, Style, Depth + 1);
        }
    }
}

inline std::string Save(TCustomRVData* D, bool Binary, TRVBackgroundProperties* Back = nullptr,
    TRVLayoutInfo* Layout = nullptr, TRVColor Color = 0, TRVFSaveScope Scope = rvfss_Full) {
    TRVDataRootProperties* p = D->GetRootProperties();
    if (Binary)
        p->RVFOptions.Include(rvfoSaveBinary);
    else
        p->RVFOptions.Exclude(rvfoSaveBinary);
    rtl::TBytesStream s;
    if (!D->SaveRVFToStreamEx(&s, Scope, Color, Back, Layout, true)) return {};
    return s.Bytes();
}

// ---------------------------------------------------------------- seeds

// A document with every kind this harness knows: paragraphs of several styles in shared records,
// continuations, line breaks, tags, hints, checkpoints (the last one ends the document), a
// break, a list marker, notes nested two deep; with document properties and parameters.
inline void BuildSeedDocument(Root& D, int Variant) {
    auto text = [&D](TCustomRVData* Into, const char16_t* s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag = {}) {
        Into->AddNLW(s, StyleNo, ParaNo, Tag, false);
    };
    text(&D, u"First paragraph", 0, 0);
    text(&D, u"second", 1, 1);
    text(&D, u"third", 1, 1);
    text(&D, u" continues \u00e9\u4e2d", 2, -1, u"http://x/?a=\"b\"");
    D.AddNamedCheckpointExTag(u"mark", true, u"cp tag");
    auto* br = RVCreateItem(rvsBreak, &D);
    br->ParaNo = 0;
    br->Hint = u"a line";
    D.AddItem(u"", br);
    const Integer lists = D.GetRVStyle()->ListStyles()->Count();
    auto* marker = RVCreateMarkerItem(&D, std::min<Integer>(1, lists - 1), 1, 3, Variant == 1);
    marker->ParaNo = 2;
    marker->NoHTMLImageSize = Variant == 2;
    D.AddItem(u"", marker);
    D.DoOnAddSpecialItem(D.ItemCount() - 1);
    text(&D, u"item text", 3, -1);
    auto* line = RVCreateItem(0, &D);
    line->StyleNo = 4;
    line->ParaNo = 2;
    line->SetBR(true);
    D.AddItem(u"new line", line);
    auto* note = new Note(&D);
    note->ParaNo = -1;
    text(&note->Sub, u"in the note", 5, 3);
    auto* inner = new Note(&note->Sub);
    inner->ParaNo = -1;
    text(&inner->Sub, u"deeper", 1, 0);
    note->Sub.AddItem(u"", inner);
    D.AddItem(u"", note);
    // A label and two sequence fields (one restarting, in Roman numerals with a pattern).
    auto* label = new TRVLabelItemInfo(&D, 2, u"label \u00e9");
    label->ParaNo = -1;
    label->SetMinWidth(30);
    label->SetUseTypoMetric(false);
    D.AddItem(u"lbl", label);
    D.AddItem(u"", new TRVSeqItemInfo(&D, u"Figure", rvseqDecimal, 1, 0, false));
    auto* seq = new TRVSeqItemInfo(&D, u"figure", rvseqUpperRoman, 3, 5, true);
    seq->FormatString = u"(%s)";
    D.AddItem(u"", seq);
    text(&D, u"default style", rvsDefStyle, 3);
    if (Variant > 0) {
        for (int i = 0; i < 5 * Variant; ++i) text(&D, u"more text", i % 6, i % 4);
        D.Props.GetDocProperties()->Add(u"Author=Someone");
        TRVDocParameters* p = D.GetDocParameters(true);
        p->Units = rvuCentimeters;
        p->Title = u"Seed";
    }
    D.AddNamedCheckpoint(u"end");
}

// Writes the seeds of a target into the folder named by RV_FUZZ_WRITE_SEEDS: the flag byte (and
// for insertion an index byte), then the RVF of the seed documents in the given variants.
inline void WriteSeeds(bool Text, bool Binary, bool IndexByte = false) {
    const char* dir = std::getenv("RV_FUZZ_WRITE_SEEDS");
    if (!dir) return;
    RegisterKinds();
    const uint8_t flagSets[] = {0x00, 0x86, 0x13, 0x21};
    int n = 0;
    for (int variant = 0; variant < 3; ++variant)
        for (bool binary : {false, true}) {
            if ((binary && !Binary) || (!binary && !Text)) continue;
            auto style = MakeStyle(8, 5, 2);
            Root d(style.get());
            d.Props.RVFOptions.Include(rvfoSaveBack);
            d.Props.RVFOptions.Include(rvfoSaveLayout);
            if (variant == 2) {
                d.Props.UseStyleTemplates = true;
                style->StyleTemplates()->Add()->SetName(u"Normal");
                style->StyleTemplates()->Add()->SetName(u"heading 1");
                style->StyleTemplates()->UpdateReferences();
                style->ParaStyles()->GetItem(1)->SetStyleTemplateId(style->StyleTemplates()->GetItem(1)->Id());
            }
            BuildSeedDocument(d, variant);
            for (Integer i = 0; i < d.ItemCount(); ++i) d.GetItemStyle(i);
            TRVBackgroundProperties back(false, nullptr);
            back.SetItemBackgroundStyle(variant == 1 ? rvbsCentered : rvbsTiled);
            TRVLayoutInfo layout;
            layout.LeftMargin = 5;
            layout.MaxTextWidth = 700;
            std::string bytes = Save(&d, binary, &back, &layout, variant == 1 ? 0x80FF0000 : 0xFFFFFFFF);
            std::ofstream f(std::string(dir) + "/seed" + std::to_string(n) + (binary ? ".bin" : ".txt"),
                std::ios::binary);
            f.put(static_cast<char>(flagSets[n % 4]));
            if (IndexByte) f.put(static_cast<char>(n * 5));
            f << bytes;
            ++n;
        }
    // Tables written by the writer: merged cells, colours, a background picture, a table nested
    // in a cell, and the record of a cell selection.
    for (bool binary : {false, true}) {
        if ((binary && !Binary) || (!binary && !Text)) continue;
        auto style = MakeStyle(8, 5, 2);
        Root d(style.get());
        d.AddNLW(u"before", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(&d, 3, 3);
        d.AddItem(u"", t);
        t->MergeCells(0, 0, 2, 2, true, false);
        t->SetColor(rvtcOddRowsColor, 0x80FF0000u);
        t->Rows()->Get(2)->SetVAlign(rvcMiddle);
        t->Cells(0, 0)->SetItemTextW(0, u"merged");
        t->Cells(0, 2)->SetColor(0x40123456u);
        std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(2, 2, true, 0xFF00FF00);
        t->Cells(2, 1)->SetBackgroundImage(pic.get());
        TRVTableCellData* host = t->Cells(2, 2);
        host->Clear();
        TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 2);
        host->AddItem(u"", inner);
        inner->MergeCells(0, 0, 1, 2, true, false);
        d.AddNLW(u"after", 1, 0);
        std::string bytes = Save(&d, binary);
        std::ofstream f(std::string(dir) + "/seed_table" + (binary ? ".bin" : ".txt"), std::ios::binary);
        f.put(static_cast<char>(0x80));
        if (IndexByte) f.put(static_cast<char>(1));
        f << bytes;
        // The selected cells of row 1 (the merged cell reaches into it).
        t->State().Include(rvtsSelExists);
        t->FSelStartRow = 1;
        t->FSelStartCol = 0;
        t->FSelColOffs = 2;
        rtl::TBytesStream sel;
        sel.WriteBytes("-8 1 3 2\r\n");
        t->SaveRVFSelection(&sel, &d, 1, 0);
        std::ofstream g(std::string(dir) + "/seed_tablesel" + (binary ? ".bin" : ".txt"), std::ios::binary);
        g.put(static_cast<char>(0x80));
        if (IndexByte) g.put(static_cast<char>(0));
        g << sel.Bytes();
    }
    // A page that starts inside a list paragraph: the layout names the marker's list and level,
    // and the markers before the page come first (document record 6); read with the layout.
    for (bool binary : {false, true}) {
        if ((binary && !Binary) || (!binary && !Text)) continue;
        auto style = MakeStyle(8, 5, 2);
        Root d(style.get());
        d.Props.RVFOptions.Include(rvfoSaveLayout);
        BuildSeedDocument(d, 0);
        auto* second = RVCreateMarkerItem(&d, 0, 0, 0, false);
        second->ParaNo = 1;
        d.AddItem(u"", second);
        d.DoOnAddSpecialItem(d.ItemCount() - 1);
        d.AddNLW(u"on the page", 1, -1, TRVTag(), false);
        d.PageFrom = d.ItemCount() - 1;
        TRVLayoutInfo layout;
        std::string bytes = Save(&d, binary, nullptr, &layout, 0, rvfss_Page);
        std::ofstream f(std::string(dir) + "/seed_page" + (binary ? ".bin" : ".txt"), std::ios::binary);
        f.put(static_cast<char>(0x04));
        if (IndexByte) f.put(static_cast<char>(3));
        f << bytes;
    }
}

// ---------------------------------------------------------------- the load targets

// Loads the input (after its flag byte) into a new document; on success the document is checked
// and, with flag bit 7, saved in the given variant and read back, which must succeed; what was
// read back saves, reads back and saves again as the same bytes.
inline void RunLoad(const uint8_t* Data, size_t Size, bool Binary) {
    RegisterKinds();
    if (Size == 0) return;
    Flags flags(Data[0]);
    std::string bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    auto style = MakeStyle(6, 4, 1);
    Root d(style.get());
    flags.Apply(d.Props, false);
    TRVBackgroundProperties back(false, nullptr);
    TRVLayoutInfo layout;
    TRVColor color = 0;
    rtl::TBytesStream stream(bytes);
    bool ok = d.LoadRVFFromStream(&stream, color, flags.Has(1) ? &back : nullptr, flags.Has(2) ? &layout : nullptr);
    CheckDocument(&d, style.get());
    if (!ok || !flags.Has(7) || flags.Has(4)) return;
    std::string again = Save(&d, Binary);
    if (d.ItemCount() > 0 && again.empty()) Fail("saving what was read");
    auto style2 = MakeStyle(6, 4, 1);
    Root e(style2.get());
    rtl::TBytesStream stream2(again);
    TRVColor color2 = 0;
    if (!e.LoadRVFFromStream(&stream2, color2, nullptr, nullptr)) Fail("reading back what was saved");
    CheckDocument(&e, style2.get());
    // What the writer wrote reads back and saves as the same bytes. (The first save may differ
    // from the one after it where the input held a value the format does not keep, such as an
    // empty font name, which is not stored and reads back as the default one.)
    const std::string second = Save(&e, Binary);
    if (e.ItemCount() > 0 && second.empty()) Fail("saving what was read back");
    auto style3 = MakeStyle(6, 4, 1);
    Root f(style3.get());
    rtl::TBytesStream stream3(second);
    TRVColor color3 = 0;
    if (!f.LoadRVFFromStream(&stream3, color3, nullptr, nullptr)) Fail("reading back the second save");
    if (Save(&f, Binary) != second) Fail("saved bytes changed after a round trip");
}

}  // namespace rvfuzz
