// Style templates in the editor: replacing the whole collection of templates, which recomputes the
// paragraph and text styles derived from them, merges styles that became equal and renumbers the
// items, all recorded into one undo step; and the editor's overrides of renumbering all items,
// which keep the current styles in step.

#include <vector>

#include "editing/fmxRVERVData.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

namespace {

// Renumbers a style reference through Map; a reference outside Map becomes -1.
Integer MapReference(Integer Ref, const TRVIntegerList& Map) {
    if (Ref < 0) return Ref;
    return Ref < Map.Count() ? Map[Ref] : -1;
}

// The extra documents of Root's root properties other than Root; only for the root document.
template <class F>
void ForEachExtraDocument(TCustomRVData* Root, F Action) {
    if (!Root || Root->GetAbsoluteRootData() != Root) return;
    TRVStringList* docs = Root->GetRootProperties()->GetExtraDocuments();
    if (!docs) return;
    for (Integer i = 0; i < docs->Count(); ++i)
        if (auto* doc = dynamic_cast<TCustomRVData*>(docs->Objects(i)))
            if (doc != Root) Action(doc);
}

}  // namespace

bool RVRemoveDuplicateStyles(TCustomRVInfos* Styles, TRVIntegerList& Map) {
    Map.Clear();
    if (!Styles) return false;
    const Integer n = Styles->Count();
    Map.InitWith(-1, n);
    bool found = false;
    for (Integer i = 0; i < n; ++i) {
        if (!Styles->Info(i)->Standard()) Map.Put(i, Styles->FindDuplicate(i));
        if (Map[i] == -1)
            Map.Put(i, i);
        else
            found = true;
    }
    if (!found) return false;
    for (Integer k = n - 1; k >= 0; --k) {
        const Integer target = Map[k];
        if (target == k) continue;
        // Entries pointing at style k go where k goes; entries above k move down, k's own too.
        for (Integer j = 0; j < n; ++j) {
            Integer v = Map[j];
            if (j != k && v == k) v = target;
            if (v > k) --v;
            Map.Put(j, v);
        }
        Styles->Delete(k);
    }
    // The styles that stay refer to each other by index: their base and next styles follow.
    for (Integer i = 0; i < Styles->Count(); ++i) {
        TCustomRVInfo* info = Styles->Info(i);
        if (info->BaseStyleNo() >= 0) info->SetBaseStyleNo(MapReference(info->BaseStyleNo(), Map));
        if (auto* f = dynamic_cast<TFontInfo*>(info)) {
            if (f->NextStyleNo() >= 0) f->SetNextStyleNo(MapReference(f->NextStyleNo(), Map));
        } else if (auto* p = dynamic_cast<TParaInfo*>(info)) {
            if (p->NextParaNo() >= 0) p->SetNextParaNo(MapReference(p->NextParaNo(), Map));
        }
    }
    return true;
}

// ---------------------------------------------------------------- changing the templates

void TRVEditRVData::ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates) {
    TRVStyle* style = GetRVStyle();
    if (!NewStyleTemplates || !style || !GetRootProperties()->UseStyleTemplates) {
        Beep();
        return;
    }
    TRVUndoList* list = GetUndoList();
    auto update = [&](TCustomRVData* Doc) {
        Do_RememberStyles(Doc, list);
        ApplyChangedStyleTemplatesToParagraphs(NewStyleTemplates, Doc, list);
        ApplyChangedStyleTemplatesToText(NewStyleTemplates, Doc, list);
    };
    // The extra documents (headers, footers) whose style sheets take their templates from this one.
    ForEachExtraDocument(this, [&](TCustomRVData* Doc) {
        TRVStyle* docStyle = Doc->GetRVStyle();
        if (docStyle && docStyle != style && docStyle->MainRVStyle() == style) update(Doc);
    });
    update(this);
    Do_ChangeStyleTemplates(NewStyleTemplates);
    CallStyleChangeEvents();
}

bool TRVEditRVData::ApplyChangedStyleTemplatesToParagraphs(const TRVStyleTemplateCollection* NewStyleTemplates,
    TCustomRVData* SubDoc, TRVUndoList* List) {
    TRVStyle* style = SubDoc ? SubDoc->GetRVStyle() : nullptr;
    if (!style || !NewStyleTemplates) return false;
    const TRVStyleTemplateCollection* old = style->StyleTemplates();
    TParaInfos* paras = style->ParaStyles();
    for (Integer i = 0; i < paras->Count(); ++i) {
        TParaInfo* p = paras->GetItem(i);
        const TRVStyleTemplateId id = p->StyleTemplateId();
        if (id <= 0) continue;
        // What differs from the old template was set by hand and survives.
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(old->FindItemById(id), p);
        const TRVStyleTemplate* t = NewStyleTemplates->FindItemById(id);
        if (t && t->Kind() == rvstkText) {
            p->SetStyleTemplateId(-1);
            t = nullptr;
        }
        if (!t) t = NewStyleTemplates->NormalStyleTemplate();
        TRVStyleTemplate::ApplyToParaStyle(t, p);
    }
    TRVIntegerList map;
    if (!RVRemoveDuplicateStyles(paras, map)) return false;
    Do_ChangeAllParas(&map, SubDoc, List, nullptr);
    // Extra documents on this very style sheet number their items by it too.
    ForEachExtraDocument(SubDoc, [&](TCustomRVData* Doc) {
        if (Doc->GetRVStyle() == style) Do_ChangeAllParas(&map, Doc, List, nullptr);
    });
    return true;
}

bool TRVEditRVData::ApplyChangedStyleTemplatesToText(const TRVStyleTemplateCollection* NewStyleTemplates,
    TCustomRVData* SubDoc, TRVUndoList* List) {
    TRVStyle* style = SubDoc ? SubDoc->GetRVStyle() : nullptr;
    if (!style || !NewStyleTemplates) return false;
    const TRVStyleTemplateCollection* old = style->StyleTemplates();
    TFontInfos* texts = style->TextStyles();
    for (Integer i = 0; i < texts->Count(); ++i) {
        TFontInfo* f = texts->GetItem(i);
        const TRVStyleTemplateId id = f->StyleTemplateId(), paraId = f->ParaStyleTemplateId();
        if (id <= 0 && paraId <= 0) continue;
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(old->FindItemById(id), f, old->FindItemById(paraId));
        const TRVStyleTemplate* t = NewStyleTemplates->FindItemById(id);
        const TRVStyleTemplate* p = NewStyleTemplates->FindItemById(paraId);
        if (t && t->Kind() == rvstkPara) {
            f->SetStyleTemplateId(-1);
            t = nullptr;
        }
        if (p && p->Kind() == rvstkText) {
            f->SetParaStyleTemplateId(-1);
            p = nullptr;
        }
        if (f->StyleTemplateId() == f->ParaStyleTemplateId()) {
            f->SetStyleTemplateId(-1);
            t = nullptr;
        }
        if (paraId > 0 && !p) {
            p = NewStyleTemplates->NormalStyleTemplate();
            // Never an id the new collection does not have.
            f->SetParaStyleTemplateId(p ? p->Id() : -1);
        }
        TRVStyleTemplate::ApplyToTextStyle(t, f, p);
    }
    TRVIntegerList map;
    if (!RVRemoveDuplicateStyles(texts, map)) return false;
    // The paragraph styles' default text styles name text styles by index.
    TParaInfos* paras = style->ParaStyles();
    for (Integer i = 0; i < paras->Count(); ++i) {
        TParaInfo* p = paras->GetItem(i);
        if (p->DefStyleNo() >= 0) p->SetDefStyleNo(MapReference(p->DefStyleNo(), map));
    }
    Do_ChangeAllTextStyles(&map, SubDoc, List, nullptr);
    ForEachExtraDocument(SubDoc, [&](TCustomRVData* Doc) {
        if (Doc->GetRVStyle() == style) Do_ChangeAllTextStyles(&map, Doc, List, nullptr);
    });
    return true;
}

// ---------------------------------------------------------------- renumbering all items

void TRVEditRVData::ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    TRodoVudaRVData::ChangeParagraphStyles(ParaMapList, NewIndices, OldIndices, Index);
    if (ParaMapList) {
        if (FCurParaStyleNo >= 0 && FCurParaStyleNo < ParaMapList->Count())
            FCurParaStyleNo = ParaMapList->Get(FCurParaStyleNo);
        return;
    }
    const Integer itemNo = GetCurItemNo();
    if (itemNo >= 0 && itemNo < ItemCount()) SetCurParaStyleNo(GetNonHiddenParaNo(itemNo));
}

void TRVEditRVData::ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
    TRVIntegerList* OldIndices, Integer& Index) {
    TRodoVudaRVData::ChangeTextStyles(TextMapList, NewIndices, OldIndices, Index);
    if (TextMapList) {
        if (FCurTextStyleNo >= 0 && FCurTextStyleNo < TextMapList->Count())
            FCurTextStyleNo = TextMapList->Get(FCurTextStyleNo);
        // The style that caret moves fall back to names the same style as before.
        if (FPrevTextStyleNo >= 0 && FPrevTextStyleNo < TextMapList->Count())
            FPrevTextStyleNo = TextMapList->Get(FPrevTextStyleNo);
        return;
    }
    const Integer itemNo = GetCurItemNo();
    if (itemNo < 0 || itemNo >= ItemCount()) return;
    TCustomRVItemInfo* item = GetItem(itemNo);
    Integer v = item->StyleNo >= 0 ? item->StyleNo : item->AssociatedTextStyleNo();
    // Negative, or the paragraph's default text style (rvsDefStyle): style 0.
    if (v < 0 || v == rvsDefStyle) v = 0;
    TFontInfo* fi = TextStyleOf(v);
    if (!fi || fi->Protection().Contains(rvprDoNotAutoSwitch)) v = 0;
    SetCurTextStyleNo(v);
}
