// The style records of an RVF stream on load: the text, paragraph and list style collections
// and the style templates (full or names only). Loading replaces the document's styles;
// inserting merges them into the style sheet and leaves the index mappings that the reader
// applies to every item read afterwards.
#include "document/fmxRVFMisc.h"
#include "document/fmxRVFReaderImpl.h"
#include "rtl/Persistence.h"

// Text and paragraph styles both refer to style templates, so templates take part only when both
// kinds are read as rvf_sInsertMerge. With one kind mapped or ignored, or with no FProps, the
// answer is false: template records are then skipped and inserted styles lose their links.
bool TRVFReader::MergingTemplates() const {
    return FProps && FProps->UseStyleTemplates && FProps->RVFTextStylesReadMode == rvf_sInsertMerge &&
           FProps->RVFParaStylesReadMode == rvf_sInsertMerge;
}

// Decodes one streamed collection into Collection. False means the data does not start with a
// collection; an error further on goes to DoOnStyleReaderError, and an exception passes to the
// caller, which has to undo its own temporary state.
bool TRVFReader::ReadCollectionFromBytes(const TRVRawByteString& Bytes, rtl::TCollection* Collection) {
    rtl::TMemoryViewStream stream(Bytes.data(), static_cast<Int64>(Bytes.size()));
    rtl::TReader reader(&stream, 4096);
    reader.OnError = [this](rtl::TReader* R, const String& Message, bool& Handled) {
        FData->DoOnStyleReaderError(R, Message, Handled);
    };
    // The first value must be a collection.
    if (reader.ReadValue() != rtl::vaCollection) return false;
    // ReadValue has already consumed the collection marker, so ReadCollection starts at the first
    // item.
    reader.ReadCollection(Collection);
    return true;
}

// Subtype 1 holds text styles, 2 paragraph styles and 4 list styles. The result is false when the
// line is not valid hex or its data is not a collection; a record that is merely not wanted gives
// true. The styles are read into a temporary collection, brought to the sheet's units and
// templates there, and reach the style sheet only in the last step, so a failed read leaves the
// sheet's own styles as they were.
bool TRVFReader::ReadStyleCollection(const TRVRawByteString& Line, Integer Subtype) {
    if (!FStyle || !FProps) return true;
    TRVRawByteString bytes;
    if (FReadType == 2)
        bytes = Line;
    else if (!RVDecodeHexToString(Line, bytes))
        return false;
    // Style records belong to the stream's root: inside a sub-document, or once items of this
    // read refer to the styles, a replacement would leave those items pointing at other styles.
    const bool subDoc = FData->State.Contains(rvstLoadingAsSubDoc);
    const bool replace = FLoadMode && !FRVFInserted && !subDoc;
    // List styles have no mode of their own: with rvf_sIgnore for paragraph styles, Subtype 4 is
    // dropped as well.
    const TRVFReaderStyleMode mode = Subtype == 1 ? FProps->RVFTextStylesReadMode : FProps->RVFParaStylesReadMode;
    // 1. Units of the whole style sheet.
    if (Subtype != 4 && !subDoc) {
        // When the styles are to be replaced, the sheet itself may take the stream's units. The
        // units are then equal, so there is no warning below and step 3 has nothing to convert. In
        // the other cases the sheet keeps its units and the incoming lengths are converted.
        if (replace && FOptions.Contains(rvfoCanChangeUnits) && FStyle->Units() != FGlobal->Units)
            FStyle->ConvertToDifferentUnits(FGlobal->Units);
        if (FStyle->Units() != FGlobal->Units) FProps->RVFWarnings.Include(rvfwConvUnits);
    }
    // 2. The temporary collection.
    std::unique_ptr<TCustomRVInfos> styles;
    if (Subtype == 1)
        styles = std::make_unique<TFontInfos>(FStyle->GetTextStyleClass(), FStyle);
    else if (Subtype == 2)
        styles = std::make_unique<TParaInfos>(FStyle->GetParaStyleClass(), FStyle);
    else
        styles = std::make_unique<TRVListInfos>(FStyle);
    // With no data or an ignored mode the temporary collection stays empty, and step 5 returns at
    // its Count() test.
    if (!bytes.empty() && mode != rvf_sIgnore) {
        // The default is saved here and put back on both the normal and the exception path, so a
        // change made to it during the read does not outlast this record.
        const bool unicodeStyles = FStyle->DefaultUnicodeStyles();
        auto* lists = dynamic_cast<TRVListInfos*>(styles.get());
        // The list styles have the document at hand only while they are read; both paths below
        // clear the pointer again.
        if (lists) lists->FRVData = FData;
        bool ok = false;
        try {
            ok = ReadCollectionFromBytes(bytes, styles.get());
        } catch (...) {
            FStyle->SetDefaultUnicodeStyles(unicodeStyles);
            if (lists) lists->FRVData = nullptr;
            throw;
        }
        FStyle->SetDefaultUnicodeStyles(unicodeStyles);
        if (lists) lists->FRVData = nullptr;
        if (!ok) return false;
    }
    // 3. Lengths into the style sheet's units.
    if (FStyle->Units() != FGlobal->Units) styles->ConvertToDifferentUnits(FStyle, FGlobal->Units, FStyle->Units());
    // 4. Links to style templates.
    if (Subtype != 4 && (!FLoadMode || !FTemplates)) {
        // Reached on insertion, and on a load that has brought no full templates. After a load
        // with full templates these have been assigned to the document's collection, so the ids in
        // the styles stay as read.
        if (Subtype == 1)
            LinkTextStyles(static_cast<TFontInfos*>(styles.get()));
        else
            LinkParaStyles(static_cast<TParaInfos*>(styles.get()));
    }
    // 5. Replace or merge.
    std::unique_ptr<TRVIntegerList>& mapping = Subtype == 1   ? FGlobal->TextStylesMapping
                                               : Subtype == 2 ? FGlobal->ParaStylesMapping
                                                              : FGlobal->ListStylesMapping;
    // A mapping that exists already means styles of this kind were merged before. Merging a second
    // collection would replace the index mapping, so the first record wins.
    if (styles->Count() == 0 || mode == rvf_sIgnore || mapping) return true;
    TCustomRVInfos* target = Subtype == 1   ? static_cast<TCustomRVInfos*>(FStyle->TextStyles())
                             : Subtype == 2 ? static_cast<TCustomRVInfos*>(FStyle->ParaStyles())
                                            : static_cast<TCustomRVInfos*>(FStyle->ListStyles());
    if (FLoadMode) {
        // Loading without replacement (inserted RVF or a sub-document) leaves the sheet alone and
        // makes no mapping.
        if (!replace) return true;
        if (Subtype == 4) {
            TRVListInfos* lists = FStyle->ListStyles();
            // The flag is up just for this Assign and is lowered on an exception too, so later
            // assignments to the list styles do not run with it.
            lists->FRodoVudaAllowAssignListID = true;
            try {
                lists->Assign(styles.get());
            } catch (...) {
                lists->FRodoVudaAllowAssignListID = false;
                throw;
            }
            lists->FRodoVudaAllowAssignListID = false;
        } else {
            target->Assign(styles.get());
        }
        return true;
    }
    // The map is handed to FGlobal only after MergeWith returns; if it throws, the mapping stays
    // null.
    auto map = std::make_unique<TRVIntegerList>();
    // TextStylesMapping lets paragraph and list styles follow text styles merged earlier. It is
    // null while the text styles themselves are merged, because the test above has returned
    // otherwise.
    target->MergeWith(styles.get(), mode == rvf_sInsertMap ? rvs_merge_Map : rvs_merge_SmartMerge, map.get(),
        FGlobal->TextStylesMapping.get(), FData);
    mapping = std::move(map);
    return true;
}

// This record has to come before the text and paragraph styles, since their links are resolved
// through FTemplates when they are read. StyleTemplateInsertMode matters for insertion only; a
// load takes the templates whatever it says.
bool TRVFReader::ReadStyleTemplates(const TRVRawByteString& Line) {
    if (!FStyle || !FProps || !MergingTemplates()) return true;
    if (!FLoadMode && FProps->StyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates) return true;
    if (FData->State.Contains(rvstLoadingAsSubDoc)) return true;
    if (FTemplates) return false;  // a second template record
    TRVRawByteString bytes;
    if (FReadType == 2)
        bytes = Line;
    else if (!RVDecodeHexToString(Line, bytes))
        return false;
    FOwnTemplates = std::make_unique<TRVStyleTemplateCollection>(nullptr);
    FTemplates = FOwnTemplates.get();
    FTemplatesRead = true;
    TRVStyleTemplateCollection* docTemplates = FStyle->StyleTemplates();
    // On load the stream's templates take the place of the document's, so an empty record leaves
    // the document with none.
    if (FLoadMode) docTemplates->Clear();
    if (!bytes.empty() && !ReadCollectionFromBytes(bytes, FTemplates)) return false;
    if (FStyle->Units() != FGlobal->Units) FTemplates->ConvertToDifferentUnits(FStyle, FGlobal->Units, FStyle->Units());
    FTemplates->UpdateReferences();
    // No id mapping is kept after a merge. FindTemplates later goes from the source id to the name
    // in FTemplates, and from the name to the document's template.
    if (FLoadMode)
        docTemplates->AssignStyleTemplates(FTemplates, true);
    else
        docTemplates->MergeWith(FTemplates, nullptr);
    return true;
}

bool TRVFReader::ReadStyleTemplateName(const TRVRawByteString& Line, Integer LineNo) {
    if (!FStyle || !FProps || !MergingTemplates()) return true;
    if (FProps->StyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates) return true;
    if (FData->State.Contains(rvstLoadingAsSubDoc)) return true;
    if (LineNo == 0) {
        if (FTemplateNames) return false;  // a second names record
        FOwnTemplateNames = std::make_unique<TRVStringList>();
        FTemplateNames = FOwnTemplateNames.get();
        FTemplatesRead = true;
    }
    if (!FTemplateNames) return false;
    if (LineNo % 2 == 0) {
        // The -1 stands until the next line brings the id. FindTemplates looks up ids from 0 up,
        // so a name still without its id is not matched.
        FTemplateNames->AddUnicodeStringWithInt(DecodeField(Line), -1);
        return true;
    }
    Integer id = 0;
    const char* P = Line.c_str();
    if (!RVParseInteger(P, id)) return false;
    if (FTemplateNames->Count() > 0) FTemplateNames->SetIntObject(FTemplateNames->Count() - 1, id);
    return true;
}

// Source is the template in the stream with this Id, Target the document's template of the same
// name. Ids are local to each collection, so the name is the link between them. Source stays null
// when the stream has names only. With Fallback, an Id that is negative, unknown or has no
// namesake in the document gives the normal template; callers still have to test Target for null.
void TRVFReader::FindTemplates(TRVStyleTemplateId Id, bool Fallback, const TRVStyleTemplate*& Source,
    const TRVStyleTemplate*& Target) const {
    Source = nullptr;
    Target = nullptr;
    TRVStyleTemplateCollection* doc = FStyle->StyleTemplates();
    if (!FLoadMode && FProps->StyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates) {
        if (Fallback) Target = doc->NormalStyleTemplate();
        return;
    }
    bool named = false;
    TRVStyleTemplateName name;
    if (Id >= 0) {
        if (FTemplateNames) {
            for (Integer i = 0; i < FTemplateNames->Count(); ++i)
                if (FTemplateNames->GetIntObject(i) == Id) {
                    name = FTemplateNames->Strings(i);
                    named = true;
                    break;
                }
        } else if (FTemplates) {
            if (const TRVStyleTemplate* t = FTemplates->FindItemById(Id)) {
                Source = t;
                name = t->Name();
                named = true;
            }
        }
    }
    if (named) Target = doc->FindItemByName(name);
    if (!Target && Fallback) Target = doc->NormalStyleTemplate();
}

// Points each paragraph style at a template of the document, or at none (-1).
void TRVFReader::LinkParaStyles(TParaInfos* Styles) {
    if (!MergingTemplates()) {
        // Inserted ids belong to the stream's templates and could hit an unrelated one in the
        // document, so they are cleared. A load keeps them as read.
        if (!FLoadMode)
            for (Integer i = 0; i < Styles->Count(); ++i) Styles->GetItem(i)->SetStyleTemplateId(-1);
        return;
    }
    // Formatting is reapplied when the insertion asks for the target's look, or when a load has
    // names only and the document's template of that name may look different.
    const bool apply = (!FLoadMode && FProps->StyleTemplateInsertMode == rvstimUseTargetFormatting) ||
                       (FLoadMode && FTemplateNames);
    for (Integer i = 0; i < Styles->Count(); ++i) {
        TParaInfo* p = Styles->GetItem(i);
        const TRVStyleTemplate *source, *target;
        FindTemplates(p->StyleTemplateId(), true, source, target);
        if (!target) {
            p->SetStyleTemplateId(-1);
            continue;
        }
        p->SetStyleTemplateId(target->Id());
        if (apply) {
            // The comparison with the source template has to see the style as read, so it comes
            // before ApplyToParaStyle changes the properties. With names only there is no source
            // template to compare with.
            if (!FTemplateNames) TRVStyleTemplate::UpdateModifiedParaStyleProperties(source, p);
            TRVStyleTemplate::ApplyToParaStyle(target, p);
        }
    }
}

// A text style carries two links, to its own template and to that of its paragraph, and both are
// resolved here. The paragraph link falls back to the normal template; the text link does not, so
// a text style without a match gets -1.
void TRVFReader::LinkTextStyles(TFontInfos* Styles) {
    if (!MergingTemplates()) {
        if (!FLoadMode)
            for (Integer i = 0; i < Styles->Count(); ++i) {
                Styles->GetItem(i)->SetStyleTemplateId(-1);
                Styles->GetItem(i)->SetParaStyleTemplateId(-1);
            }
        return;
    }
    const bool ignoreSource = !FLoadMode && FProps->StyleTemplateInsertMode == rvstimIgnoreSourceStyleTemplates;
    const bool apply = (!FLoadMode && FProps->StyleTemplateInsertMode == rvstimUseTargetFormatting) ||
                       (FLoadMode && FTemplateNames);
    TRVStyleTemplateCollection* doc = FStyle->StyleTemplates();
    for (Integer i = 0; i < Styles->Count(); ++i) {
        TFontInfo* t = Styles->GetItem(i);
        const TRVStyleTemplate *paraSource, *paraTarget, *textSource, *textTarget;
        FindTemplates(t->ParaStyleTemplateId(), true, paraSource, paraTarget);
        if (ignoreSource) {
            // The stream's templates do not count in this mode, but a hypertext style still takes
            // the document's Hyperlink template if there is one. The apply flag is false in this
            // mode, so the formatting is not touched.
            textSource = nullptr;
            textTarget = t->Jump() ? doc->FindItemByName(u"Hyperlink") : nullptr;
        } else {
            FindTemplates(t->StyleTemplateId(), false, textSource, textTarget);
        }
        // The paragraph template already covers the text, so the same template is not linked a
        // second time as a text template.
        if (textTarget == paraTarget) textTarget = nullptr;
        t->SetStyleTemplateId(textTarget ? textTarget->Id() : -1);
        t->SetParaStyleTemplateId(paraTarget ? paraTarget->Id() : -1);
        if ((textTarget || paraTarget) && apply) {
            if (!FTemplateNames) TRVStyleTemplate::UpdateModifiedTextStyleProperties(textSource, t, paraSource);
            TRVStyleTemplate::ApplyToTextStyle(textTarget, t, paraTarget);
        }
    }
}
