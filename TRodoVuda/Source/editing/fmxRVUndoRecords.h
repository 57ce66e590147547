// The undo records of the editor's primitive changes. Each record holds what is needed to reverse
// one change; its Undo calls the opposite primitive of TRVEditRVData, which records again into the
// other list (redo while undoing, undo while redoing). A record that holds an item, a run of items
// or a checkpoint owns it until its Undo gives it back to the document (then the field is cleared
// first, so nothing is freed twice).
#pragma once

#include <memory>
#include <vector>

#include "document/fmxRVBack.h"
#include "document/fmxRVItem.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVNote.h"
#include "editing/fmxRVUndo.h"
#include "layout/fmxRVRVData.h"
#include "rtl/StringList.h"

class TRVEditRVData;

// Frees an item that a record still owns: the owning document is told rviaDestroying and
// rvcaDestroyInUndoList (so that an embedded control is released), the tags are cleared and the
// item with its checkpoint is freed.
void RVFreeUndoListItem(TRVUndoInfo* Record, TCustomRVItemInfo* Item);

// ---------------------------------------------------------------- intermediate classes

// A record that owns one item (s is its text).
class TRVUndoItemInfo : public TRVUndoRawStringInfo {
public:
    ~TRVUndoItemInfo() override;
    String ClassName() const override { return u"TRVUndoItemInfo"; }
    TCustomRVItemInfo* Item = nullptr;  // owned while set
};

// A record that owns a run of items (with their texts).
class TRVUndoItemListInfo : public TRVUndoInfo {
public:
    TRVUndoItemListInfo();
    ~TRVUndoItemListInfo() override;
    String ClassName() const override { return u"TRVUndoItemListInfo"; }
    std::unique_ptr<TRVItemList> List;
};

class TRVUndoItemRangeInfo : public TRVUndoItemListInfo {
public:
    String ClassName() const override { return u"TRVUndoItemRangeInfo"; }
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override;
    Integer StartItemNo = 0;
    Integer LastAffectedItemNo = -1;
};

class TRVUndoListInfo : public TRVUndoInfo {
public:
    String ClassName() const override { return u"TRVUndoListInfo"; }
    TRVIntegerList List;
};

class TRVUndoExtraProperty : public TRVUndoItemNoInfo {
public:
    String ClassName() const override { return u"TRVUndoExtraProperty"; }
    bool RequiresFormat() override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    TRVCoord OldWidth = -1;
    Integer Prop = 0;
    TRVReformatType ReformatType = rvrfNone;
};

class TRVUndoChangeAllInfos : public TRVUndoInfo {
public:
    String ClassName() const override { return u"TRVUndoChangeAllInfos"; }
    bool ChangesStyles() override { return true; }
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return true; }
    TCustomRVData* SubDoc = nullptr;
    TRVIntegerList Indices;
};

// ---------------------------------------------------------------- items

class TRVUndoDeleteItemInfo : public TRVUndoItemInfo {
public:
    TRVUndoDeleteItemInfo() { Action = rvuDeleteItem; }
    String ClassName() const override { return u"TRVUndoDeleteItemInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    Integer ItemsAdded() override { return 1; }
    bool FR = false;
};

class TRVUndoInsertItemInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoInsertItemInfo() { Action = rvuInsertItem; }
    String ClassName() const override { return u"TRVUndoInsertItemInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return FR; }
    Integer ItemsAdded() override { return -1; }
    bool FR = false;
};

class TRVUndoDeleteItemsInfo : public TRVUndoItemRangeInfo {
public:
    TRVUndoDeleteItemsInfo() { Action = rvuDeleteItems; }
    String ClassName() const override { return u"TRVUndoDeleteItemsInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    Integer ItemsAdded() override { return List->Count(); }
    Integer EndItemNo = -1;
    bool FR = false;
};

class TRVUndoInsertItemsInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoInsertItemsInfo() { Action = rvuInsertItems; }
    String ClassName() const override { return u"TRVUndoInsertItemsInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return FR; }
    Integer ItemsAdded() override { return -Count; }
    bool FR = false;
    Integer Count = 0;
};

// Items at scattered places, inserted or deleted in one pass over the item list (the list
// operation's markers over a long document). ItemNos ascend: the numbers the items have while
// they are in the document.
class TRVUndoInsertItemsAtInfo : public TRVUndoInfo {
public:
    TRVUndoInsertItemsAtInfo() { Action = rvuInsertItems; }
    String ClassName() const override { return u"TRVUndoInsertItemsAtInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return FR; }
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override;
    Integer ItemsAdded() override { return -static_cast<Integer>(ItemNos.size()); }
    std::vector<Integer> ItemNos;
    Integer LastAffectedItemNo = -1;
    bool FR = false;
};

// List holds the deleted items in the order of ItemNos.
class TRVUndoDeleteItemsAtInfo : public TRVUndoItemListInfo {
public:
    TRVUndoDeleteItemsAtInfo() { Action = rvuDeleteItems; }
    String ClassName() const override { return u"TRVUndoDeleteItemsAtInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override;
    Integer ItemsAdded() override { return static_cast<Integer>(ItemNos.size()); }
    std::vector<Integer> ItemNos;
    bool FR = false;
};

// ---------------------------------------------------------------- text

class TRVUndoDeleteSubstringInfo : public TRVUndoSubStringInfo {
public:
    TRVUndoDeleteSubstringInfo() { Action = rvuDeleteSubstring; }
    String ClassName() const override { return u"TRVUndoDeleteSubstringInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    TRVCoord OldWidth = 0;
};

class TRVUndoChangeTextInfo : public TRVUndoRawStringInfo {
public:
    TRVUndoChangeTextInfo() { Action = rvuChangeText; }
    String ClassName() const override { return u"TRVUndoChangeTextInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    TRVCoord OldWidth = 0;
    bool AllowEvent = false;
};

class TRVUndoModifyItemInfo : public TRVUndoItemInfo {
public:
    TRVUndoModifyItemInfo() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyItemInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
};

class TRVUndoReplaceItemInfo : public TRVUndoItemInfo {
public:
    TRVUndoReplaceItemInfo() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoReplaceItemInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
};

// ---------------------------------------------------------------- paragraph structure

class TRVUndoNewLineInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoNewLineInfo() { Action = rvuNewLine; }
    String ClassName() const override { return u"TRVUndoNewLineInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return FR; }
    bool FR = false;
    bool WasSameAsPrev = false;
    Integer WasParaNo = 0;
};

class TRVUndoBRInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoBRInfo() { Action = rvuBR; }
    String ClassName() const override { return u"TRVUndoBRInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool WasBR = false;
};

class TRVUndoPageBreakInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoPageBreakInfo() { Action = rvuPageBreak; }
    String ClassName() const override { return u"TRVUndoPageBreakInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool WasPageBreak = false;
};

class TRVUndoClearTextFlowInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoClearTextFlowInfo() { Action = rvuPageBreak; }
    String ClassName() const override { return u"TRVUndoClearTextFlowInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool WasClearLeft = false, WasClearRight = false;
};

class TRVUndoParaListInfo : public TRVUndoListInfo {
public:
    TRVUndoParaListInfo() { Action = rvuPara; }
    String ClassName() const override { return u"TRVUndoParaListInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return FR; }
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override {
        (void)RVData;
        StartItem = StartItemNo;
        EndItem = StartItemNo + List.Count();
    }
    bool FR = false;
    Integer StartItemNo = 0;
};

// ---------------------------------------------------------------- styles, tags, properties

class TRVUndoStyleNoInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoStyleNoInfo() { Action = rvuStyleNo; }
    String ClassName() const override { return u"TRVUndoStyleNoInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    TRVCoord OldWidth = 0;
    Integer WasStyleNo = 0;
};

class TRVUndoAssociatedTextStyleNoInfo : public TRVUndoStyleNoInfo {
public:
    String ClassName() const override { return u"TRVUndoAssociatedTextStyleNoInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
};

class TRVUndoTagInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoTagInfo() { Action = rvuTag; }
    String ClassName() const override { return u"TRVUndoTagInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    TRVTag WasTag;
    bool TagsArePChars = false;
};

class TRVUndoChangeVAlignInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoChangeVAlignInfo() { Action = rvuChangeText; }
    String ClassName() const override { return u"TRVUndoChangeVAlignInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    TRVVAlign VAlign = rvvaBaseline;
};

class TRVUndoExtraIntProperty : public TRVUndoExtraProperty {
public:
    TRVUndoExtraIntProperty() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoExtraIntProperty"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer OldValue = 0;
};

class TRVUndoExtraStrProperty : public TRVUndoExtraProperty {
public:
    TRVUndoExtraStrProperty() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoExtraStrProperty"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    TRVUnicodeString OldValue;
};

class TRVUndoReformateRange : public TRVUndoItemNoInfo {
public:
    TRVUndoReformateRange() { Action = rvuMisc; }
    String ClassName() const override { return u"TRVUndoReformateRange"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresSuperFormat() override { return SuperReformat; }
    bool RequiresSubDocumentLayout() override { return SubDocuments; }
    bool SuperReformat = false;
    bool SubDocuments = false;
};

// ---------------------------------------------------------------- checkpoints

class TRVUndoAddCPInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoAddCPInfo() { Action = rvuCheckpoint; }
    String ClassName() const override { return u"TRVUndoAddCPInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
};

class TRVUndoDeleteCPInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoDeleteCPInfo() { Action = rvuCheckpoint; }
    ~TRVUndoDeleteCPInfo() override;
    String ClassName() const override { return u"TRVUndoDeleteCPInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    TRVCPInfo* Checkpoint = nullptr;  // owned while set
    bool TagsArePChars = false;
};

// A note's document replaced (the note's own record inside): undoing puts the old one back.
// The note is re-measured with the pages, not by formatting.
class TRVUndoChangeItemDocInfo : public TRVUndoItemNoInfo {
public:
    explicit TRVUndoChangeItemDocInfo(std::unique_ptr<TRVNoteDocUndo> ADoc);
    String ClassName() const override { return u"TRVUndoChangeItemDocInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    bool RequiresRepagination(TCustomRVFormattedData* RVData) override {
        (void)RVData;
        return true;
    }
    TRVNoteDocUndo* Doc() const { return FDoc.get(); }

private:
    std::unique_ptr<TRVNoteDocUndo> FDoc;
};

// ---------------------------------------------------------------- document-wide

class TRVUndoChangeAllParasInfo : public TRVUndoChangeAllInfos {
public:
    TRVUndoChangeAllParasInfo() { Action = rvuPara; }
    String ClassName() const override { return u"TRVUndoChangeAllParasInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
};

class TRVUndoChangeAllTextStyleInfo : public TRVUndoChangeAllInfos {
public:
    TRVUndoChangeAllTextStyleInfo() { Action = rvuPara; }
    String ClassName() const override { return u"TRVUndoChangeAllTextStyleInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
};

class TRVUndoEditorIntProp : public TRVUndoInfo {
public:
    TRVUndoEditorIntProp() { Action = rvuProperty; }
    String ClassName() const override { return u"TRVUndoEditorIntProp"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    // Only the margins, the text width limits and the BiDi mode change the layout.
    bool RequiresFormat() override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { (void)RVData; return RequiresFormat(); }
    TRVIntProperty Prop = rvipLeftMargin;
    Integer OldValue = 0;
};

class TRVUndoEditorStrProp : public TRVUndoInfo {
public:
    TRVUndoEditorStrProp() { Action = rvuProperty; }
    String ClassName() const override { return u"TRVUndoEditorStrProp"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    TRVStrProperty Prop = rvspDPTitle;
    TRVUnicodeString OldValue;
};

class TRVUndoEditorFloatProp : public TRVUndoInfo {
public:
    TRVUndoEditorFloatProp() { Action = rvuProperty; }
    String ClassName() const override { return u"TRVUndoEditorFloatProp"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    TRVFloatProperty Prop = rvfpDPLeftMargin;
    TRVLength OldValue = 0;
};

class TRVUndoBackgroundProperty : public TRVUndoInfo {
public:
    TRVUndoBackgroundProperty() { Action = rvuProperty; }
    String ClassName() const override { return u"TRVUndoBackgroundProperty"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    TRVBackgroundPropertyId Prop = rvbpidHorizontalAlignment;
    Integer OldValue = 0;
};

// ---------------------------------------------------------------- more records: sizes and named properties

// A control item's old size; undoing resizes the control back without formatting.
class TRVUndoResizeInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoResizeInfo() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoResizeInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    TRVCoord OldWidth = 0;
    TRVCoord Width = 0, Height = 0;
};

// The old value of a published integer (ordinal) property of the item or of SubObject.
class TRVUndoModifyItemIntProperty : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyItemIntProperty() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyItemIntProperty"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoModifyItemIntProperty>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    String PropertyName;
    Integer Value = 0;
};

// The old value of a published string property.
class TRVUndoModifyItemStrProperty : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyItemStrProperty() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyItemStrProperty"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoModifyItemStrProperty>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    String PropertyName;
    TRVUnicodeString Value;
};

// The old values of several published integer properties, as "name=value" lines in the order in
// which they were changed; undoing walks them last first, so the last change is reverted first.
class TRVUndoModifyItemIntProperties : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyItemIntProperties() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyItemIntProperties"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override {
        return RVUndoClassOf<TRVUndoModifyItemIntProperties>();
    }
    void Undo(TCustomRVFormattedData* RVData) override;
    rtl::TStringList PropList;
};

// ---------------------------------------------------------------- more records: whole documents and styles

// The control whose root document RVData is; null for any other document.
TCustomRodoVuda* RVControlOfRootData(TCustomRVData* RVData);

// The content of a sub-document (header, footer, note text) as RVF; undoing reloads it.
class TRVUndoChangeSubDoc : public TRVUndoInfo {
public:
    TRVUndoChangeSubDoc() { Action = rvuMisc; }
    String ClassName() const override { return u"TRVUndoChangeSubDoc"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    bool RequiresRepagination(TCustomRVFormattedData* RVData) override { (void)RVData; return true; }
    TCustomRVData* SubDoc = nullptr;          // not owned
    std::unique_ptr<TRVMemoryStream> Stream;  // owned
};

// A copy of the style sheet's style templates (ids kept).
class TRVUndoStyleTemplate : public TRVUndoInfo {
public:
    TRVUndoStyleTemplate() { Action = rvuMisc; }
    String ClassName() const override { return u"TRVUndoStyleTemplate"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    std::unique_ptr<TRVStyleTemplateCollection> OldStyleTemplates;
};

// Copies of the text and paragraph styles of SubDoc's style sheet; undoing gives the sheet these
// collections back (and records the present ones).
class TRVUndoTextParaStyles : public TRVUndoInfo {
public:
    TRVUndoTextParaStyles() { Action = rvuMisc; }
    String ClassName() const override { return u"TRVUndoTextParaStyles"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool ChangesStyles() override { return true; }
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override { return RVData == SubDoc; }
    bool RequiresRepagination(TCustomRVFormattedData* RVData) override { return RVData != SubDoc; }
    TCustomRVData* SubDoc = nullptr;  // not owned
    std::unique_ptr<TFontInfos> OldTextStyles;
    std::unique_ptr<TParaInfos> OldParaStyles;
};

// A copy of the root control's old background picture (null: it had none).
class TRVUndoBackgroundImage : public TRVUndoInfo {
public:
    TRVUndoBackgroundImage() { Action = rvuProperty; }
    String ClassName() const override { return u"TRVUndoBackgroundImage"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFormat() override { return false; }
    std::unique_ptr<TRVGraphicFM> OldGraphic;
};
