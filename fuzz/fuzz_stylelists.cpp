// Fuzz target: the readers of list styles and style templates. The first byte chooses what the
// rest is read as: 0 a list-style collection value, 1 a style-template collection value, 2 an
// INI text with list styles, 3 a style-template (RVST) text. What was read is then used: list
// styles are compared, searched, merged, written and read back; templates have their links
// resolved and are applied to styles (walking parent chains that may hold cycles), merged and
// saved again. An rtl::Exception is a clean failure; crashes, hangs and sanitizer reports are
// faults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtl/IniFiles.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

void ReadCollection(const std::string& Bytes, TCollection* C) {
    TBytesStream s(Bytes);
    TReader r(&s, 4096);
    r.CheckValue(vaCollection);
    r.ReadCollection(C);
}

void ExerciseLists(TRVStyle& St) {
    TRVListInfos* ls = St.ListStyles();
    Integer n = std::min<Integer>(ls->Count(), 32);
    for (Integer i = 0; i < n; ++i) {
        TRVListInfo* l = ls->GetItem(i);
        ls->FindSuchStyle(l, false);
        l->SimilarityValue(ls->GetItem(0));
        for (Integer j = 0; j < std::min<Integer>(l->Levels()->Count(), 16); ++j)
            l->Levels()->GetItem(j)->FormatMarkerText({u"1", u"2", u"3"});
    }
    TBytesStream s;
    TRVWriter w(&s, 4096);
    w.WriteCollection(ls);
    TRVStyle again;
    ReadCollection(s.Bytes(), again.ListStyles());
    if (again.ListStyles()->Count() != ls->Count()) abort();
    TMemIniFile ini(u"");
    ls->SaveToINI(&ini, u"S");
    again.ListStyles()->LoadFromINI(&ini, u"S");
    TRVIntegerList map;
    again.ListStyles()->MergeWith(ls, rvs_merge_SmartMerge, &map, nullptr);
    St.ConvertToTwips();
}

void ExerciseTemplates(TRVStyle& St) {
    TRVStyleTemplateCollection* c = St.StyleTemplates();
    c->UpdateReferences();
    Integer n = std::min<Integer>(c->Count(), 32);
    for (Integer i = 0; i < n; ++i) {
        TRVStyleTemplate* t = c->GetItem(i);
        TFontInfo f;
        TParaInfo p;
        TRVStyleTemplate::ApplyToTextStyle(t, &f, c->GetItem(0));
        TRVStyleTemplate::ApplyToParaStyle(t, &p);
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, &f, c->GetItem(0));
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, &p);
        TRVStyleTemplate::GetTabs(t);
        t->IsInheritedFrom(u"Normal");
        t->IsAncestorFor(c->GetItem(0));
    }
    std::vector<String> names;
    c->AssignToStrings(names, nullptr, {rvstkParaText, rvstkPara, rvstkText}, n ? c->GetItem(0) : nullptr);
    TRVStyle other;
    TRVIntegerList map;
    other.StyleTemplates()->MergeWith(c, &map);
    if (map.Count() != c->Count()) abort();
    TBytesStream s;
    if (!c->SaveToStreamRVST(&s, rvstuTwips)) abort();
    s.SetPosition(0);
    if (!other.StyleTemplates()->LoadFromStreamRVST(&s, rvstuPixels, &St)) abort();
    c->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const bool init = (fmxRVStyleInitialization(), true);
    (void)init;
    if (Size < 1) return 0;
    std::string rest(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    TRVStyle st;
    int mode = Data[0] % 4;
    try {
        switch (mode) {
        case 0: ReadCollection(rest, st.ListStyles()); break;
        case 1: ReadCollection(rest, st.StyleTemplates()); break;
        case 2: {
            TBytesStream s(rest);
            TMemIniFile ini(&s);
            st.ListStyles()->LoadFromINI(&ini, u"Styles");
            break;
        }
        case 3: {
            TBytesStream s(rest);
            if (!st.StyleTemplates()->LoadFromStreamRVST(&s, rvstuPixels, nullptr)) return 0;
            break;
        }
        }
    } catch (const rtl::Exception&) {
        return 0;
    }
    try {
        if (mode == 0 || mode == 2) ExerciseLists(st);
        if (mode == 1 || mode == 3) ExerciseTemplates(st);
    } catch (const rtl::Exception&) {
        // Using what was read once must not fail.
        abort();
    }
    return 0;
}
