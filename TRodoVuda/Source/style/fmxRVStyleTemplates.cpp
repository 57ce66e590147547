// Style templates: naming and kinds, parent and next links with their cycle checks, applying
// templates to text and paragraph styles, modified properties, merging, INI persistence and the
// style-template (RVST) files.

#include <algorithm>
#include <unordered_set>

#include "rtl/FileUtils.h"
#include "foundation/fmxRVInputError.h"
#include "style/fmxRVStyle.h"
#include "style/fmxRVStylePropNames.h"

using namespace rtl;

namespace {

// The member names without their four-letter prefix, separated by single blanks.
String SetToWords(uint64_t Mask, const std::vector<String>& Names) {
    // Walks the bits from 0 up, so the words come out in the order of Names, and a mask of 0 gives
    // an empty string. With the names "abcdOne", "abcdTwo" and "abcdSix", the mask 5 (bits 0 and
    // 2) gives "One Six".
    String r;
    // Bit i stands for Names[i], so the name table must follow the order of the set's members. It
    // can hold at most 64 names, because a shift beyond bit 63 is undefined.
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (Mask & (uint64_t(1) << i)) {
            if (!r.empty()) r += u' ';
            r += Names[i].substr(4);
        }
    return r;
}

// Words that name no member are skipped.
uint64_t WordsToSet(const String& S, const std::vector<String>& Names) {
    // The reverse of SetToWords. Words are compared exactly, letter case included, against each
    // name without its first four characters. A repeated word sets the same bit again and changes
    // nothing.
    uint64_t m = 0;
    std::size_t i = 0;
    while (i < S.size()) {
        while (i < S.size() && S[i] == u' ') ++i;
        // The word is the range from i up to j. For "A  B " the ranges are 0 to 1 and 3 to 4; the
        // trailing blank then leaves i == j at the end, which the test below takes as no word.
        std::size_t j = i;
        while (j < S.size() && S[j] != u' ') ++j;
        if (j > i) {
            String w = S.substr(i, j - i);
            for (std::size_t k = 0; k < Names.size(); ++k)
                if (Names[k].substr(4) == w) m |= uint64_t(1) << k;
        }
        i = j;
    }
    return m;
}

// Visits T, its parent, its parent's parent...; a template met twice ends the walk, so a cycle
// read from a file cannot loop. Fn returns false to stop.
template <class F>
void WalkChain(const TRVStyleTemplate* T, F Fn) {
    // The insert both records the template and tells whether it is new, so with A's parent B and
    // B's parent A, a walk from A visits A, then B, and ends. A null T visits nothing.
    std::unordered_set<const TRVStyleTemplate*> seen;
    for (const TRVStyleTemplate* s = T; s && seen.insert(s).second; s = s->Parent())
        if (!Fn(s)) return;
}

// Reads a streamed set into a mask. The names are compared without regard to case, unlike those in
// WordsToSet, and a name that is not in Names is dropped without an error.
void ReadSetProperty(TReader* r, const char16_t* Name, const std::vector<String>& Names, uint64_t& Mask) {
    // NextValue only looks at the type of the value, so it is still unread here and either branch
    // has to consume it.
    if (r->NextValue() != vaSet) {
        // Consume the value before the error leaves, so the stream stays in step.
        r->SkipValue();
        throw ERodoVudaInputError(Format(rvmsg::InvalidPropertyValue, {String(Name)}));
    }
    // Takes the type marker off the stream; after it come the member names, closed by an empty
    // string that ends the loop below.
    r->ReadValue();
    Mask = 0;
    for (String n = r->ReadStr(); !n.empty(); n = r->ReadStr())
        for (std::size_t i = 0; i < Names.size(); ++i)
            if (SameText(Names[i], n)) {
                Mask |= uint64_t(1) << i;
                break;
            }
}

// A set of properties streamed by the names of its members, written when not empty; the set is
// emptied before a read, so a bad value leaves it empty.
template <typename TPropertySet>
void DefineSetProperty(TFiler* Filer, const char16_t* Name, TPropertySet& Set, const std::vector<String>& Names) {
    // The lambdas keep references to Set and Names, so both must outlive the filer's use of them.
    // The callers pass fields of the template being streamed and the property name tables.
    Filer->DefineProperty(
        Name,
        [&Set, Name, &Names](TReader* r) {
            uint64_t m = 0;
            Set = {};
            ReadSetProperty(r, Name, Names, m);
            Set = TPropertySet::FromMask(m);
        },
        [&Set, &Names](TWriter* w) { w->WriteSet(Set.ToMask(), Names); }, !Set.Empty());
}

}  // namespace

// ---------------------------------------------------------------- entries owned by a template

static TRVStyle* TemplateSheet(TRVStyleTemplate* T) {
    // Goes from the template to its collection and on to that collection's owner. The result is
    // null for a template outside a collection, or in one whose owner is not a TRVStyle, such as
    // the ownerless collections used while loading files.
    if (!T) return nullptr;
    TRVStyleTemplateCollection* c = T->Templates();
    return c ? dynamic_cast<TRVStyle*>(c->GetOwner()) : nullptr;
}

namespace {

// The table of a style template's entry: its parent's, with the identity properties never
// stored (they are not valid there; their setters raise).
TPropList WithoutIdentity(const TPropList& Parent) {
    // Works on a copy, so the parent's own table keeps its storage rules. The four properties stay
    // in the table and only their IsStored answer changes.
    TPropList r = Parent;
    for (TPropInfo& p : r)
        if (p.Name == u"BaseStyleNo" || p.Name == u"Standard" || p.Name == u"StyleName" || p.Name == u"StyleTemplateId")
            p.IsStored = [](const TPersistent*) { return false; };
    return r;
}

}  // namespace

// The static table is built on the first call, once per instantiation, since each Base has its own
// parent table.
template <class Base>
const TPropList& TRVSTEntryInfo<Base>::PublishedProperties() const {
    static const TPropList props = WithoutIdentity(Base::PublishedProperties());
    return props;
}

// An entry belongs to its template and not to a style collection, so both the owner and the sheet
// are found through FOwnerTemplate.
template <class Base>
TPersistent* TRVSTEntryInfo<Base>::GetOwner() const {
    return FOwnerTemplate;
}

template <class Base>
TRVStyle* TRVSTEntryInfo<Base>::GetRVStyle() const {
    return TemplateSheet(FOwnerTemplate);
}

// The member bodies live in this .cpp file, so other units can link only to the instantiations
// listed here. A further entry type needs its own line.
template class TRVSTEntryInfo<TCustomRVFontInfo>;
template class TRVSTEntryInfo<TCustomRVParaInfo>;
template class TRVSTEntryInfo<TRVListInfo>;

// ---------------------------------------------------------------- TRVStyleTemplate

TRVStyleTemplate::TRVStyleTemplate()
    : FTextStyle(std::make_unique<TRVSTFontInfo>(this)),
      FParaStyle(std::make_unique<TRVSTParaInfo>(this)),
      FListStyle(std::make_unique<TRVSTListInfo>(this)) {}

// Unhooks the template in both directions, so that no parent or child keeps a pointer to it.
// FParent must still be alive here, which is why the collection cuts all links before it clears
// itself.
TRVStyleTemplate::~TRVStyleTemplate() {
    // The collection has already let go of the template; links from other templates to it
    // (next templates, the "Normal" reference) are dropped by the collection's Update.
    if (FParent) FParent->RemoveChild(this);
    // Children are not owned, so they survive as templates without a parent. Their stored id is
    // reset too; otherwise UpdateReferences would go on looking for an id that has gone.
    for (TRVStyleTemplate* ch : FChildren) {
        ch->FParent = nullptr;
        ch->FParentId = -1;
    }
    FChildren.clear();
}

TRVStyleTemplateCollection* TRVStyleTemplate::Templates() const {
    return dynamic_cast<TRVStyleTemplateCollection*>(Collection());
}

// Tells whether ids are turned into pointers at once. While the collection is loading, or when its
// owner is not a component, the setters store just the numbers and UpdateReferences has to resolve
// them later.
bool TRVStyleTemplate::MaintainsReferences() const {
    TRVStyleTemplateCollection* c = Templates();
    return c && !c->FLoading && dynamic_cast<TComponent*>(c->GetOwner()) != nullptr;
}

// The search keeps the list free of duplicates, so a repeated call for the same child is harmless
// and one RemoveChild is enough to undo it.
void TRVStyleTemplate::AddChild(TRVStyleTemplate* Child) {
    if (std::find(FChildren.begin(), FChildren.end(), Child) == FChildren.end()) FChildren.push_back(Child);
}

void TRVStyleTemplate::RemoveChild(TRVStyleTemplate* Child) {
    FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), Child), FChildren.end());
}

// The identity is drawn at the first request and kept from then on. This happens even through
// const calls: FindById, for instance, gives an id to each template it passes that has none yet.
TRVStyleTemplateId TRVStyleTemplate::Id() const {
    if (FId > 0) return FId;
    TRVStyleTemplateCollection* c = Templates();
    for (;;) {
        TRVStyleTemplateId id = RVRandomStyleId();
        // Zero would count as no identity in the test at the top, so it is replaced by 1.
        if (id == 0) id = 1;
        bool taken = false;
        if (c) {
            // Compares the raw FId and not Id(), because Id() would make the other template draw
            // an identity in the middle of this search.
            for (Integer i = 0; i < c->Count() && !taken; ++i) {
                const TRVStyleTemplate* t = c->GetItem(i);
                // Templates without an identity yet draw theirs later and avoid this one.
                if (t != this && t->FId == id) taken = true;
            }
            // The forbidden list exists only after GetForbiddenIds has been called; until then
            // nothing is ruled out beyond the ids in use.
            if (!taken && c->FForbiddenIds && c->FForbiddenIds->IndexOf(id) >= 0) taken = true;
        }
        if (!taken) {
            FId = id;
            return FId;
        }
    }
}

// Certain names dictate the kind: "Normal" is a paragraph template, "heading 1" to "heading 9" are
// for paragraph and text, and "Hyperlink" is for text. "caption" only may not be text-only, so its
// other two kinds are kept. The match is exact, so "Heading 1" is an ordinary name.
void TRVStyleTemplate::UpdateKindByName() {
    if (FName == u"Normal") {
        if (FKind != rvstkPara) FKind = rvstkPara;
        return;
    }
    if (FKind != rvstkParaText)
        for (int i = 1; i <= 9; ++i)
            if (FName == Format(u"heading %d", {i})) {
                FKind = rvstkParaText;
                return;
            }
    if (FKind != rvstkText && FName == u"Hyperlink") {
        FKind = rvstkText;
        return;
    }
    if (FKind == rvstkText && FName == u"caption") FKind = rvstkPara;
}

// Does not check that the name is free; callers use GetUniqueName or FindItemByName for that. The
// collection's "Normal" reference is kept in step with the name.
void TRVStyleTemplate::SetName(const TRVStyleTemplateName& Value) {
    if (Value == FName) return;
    TRVStyleTemplateCollection* c = Templates();
    // Has to come before the new name is stored: a template that stops being "Normal" gives up the
    // reference, and one that becomes "Normal" takes it below.
    if (c && c->FNormalStyleTemplate == this) c->FNormalStyleTemplate = nullptr;
    FName = Value;
    if (c && FName == u"Normal") c->FNormalStyleTemplate = this;
    UpdateKindByName();
    // "Normal" is the root of its chain, so a parent it had under its former name is dropped,
    // together with its place in that parent's child list.
    if (FName == u"Normal") SetParentId(-1);
}

// The name has the last word: setting rvstkText on "heading 2" ends with rvstkParaText.
void TRVStyleTemplate::SetKind(TRVStyleTemplateKind Value) {
    FKind = Value;
    UpdateKindByName();
}

// Stores the parent's id and, when references are maintained, links both sides. An id that matches
// no template is kept with a null FParent, so a later call or UpdateReferences can still resolve
// it.
void TRVStyleTemplate::SetParentId(TRVStyleTemplateId Value) {
    if (FName == u"Normal") Value = -1;
    if (!MaintainsReferences()) {
        FParentId = Value;
        FParent = nullptr;
        return;
    }
    // The same id is skipped only if there is nothing to resolve or the link already exists. An id
    // stored earlier without a pointer is looked up again.
    if (Value == FParentId && (Value <= 0 || FParent)) return;
    TRVStyleTemplateCollection* c = Templates();
    // The old link is cut before the checks, so when one of them throws, the template is left
    // without a parent and not with its former one. The callers that catch the error rely on this.
    if (FParent) FParent->RemoveChild(this);
    FParentId = Value;
    FParent = nullptr;
    if (Value <= 0) return;
    TRVStyleTemplate* p = c->FindItemById(Value);
    if (!p) return;
    // Text-only templates inherit only from text-only ones, and the other two kinds from each
    // other. An rvstkPara template may thus have an rvstkParaText parent, but not an rvstkText
    // one.
    if ((FKind == rvstkText) != (p->FKind == rvstkText)) {
        FParentId = -1;
        throw ERodoVudaError(rvmsgWrongStyleTemplateParent);
    }
    // IsAncestorFor counts the template itself, so this also refuses a template as its own parent.
    // If A is the parent of B, giving A the parent B finds A in B's chain and throws.
    if (IsAncestorFor(p)) {
        FParentId = -1;
        throw ERodoVudaError(rvmsgStyleTemplateCycle);
    }
    FParent = p;
    p->AddChild(this);
}

// Next links are free of the kind and cycle checks made for parents, so a template may follow
// itself. An unknown id keeps its number and gets a null pointer.
void TRVStyleTemplate::SetNextId(TRVStyleTemplateId Value) {
    FNextId = Value;
    FNext = nullptr;
    if (MaintainsReferences()) FNext = Templates()->FindItemById(Value);
}

// The walk starts at StyleTemplate itself, so a template counts as its own ancestor. SetParentId
// and AssignToStrings depend on that. For null the answer is false.
bool TRVStyleTemplate::IsAncestorFor(const TRVStyleTemplate* StyleTemplate) const {
    bool r = false;
    WalkChain(StyleTemplate, [&](const TRVStyleTemplate* s) {
        r = s == this;
        return !r;
    });
    return r;
}

// The template's own name counts as well, so "Normal" is inherited from "Normal".
bool TRVStyleTemplate::IsInheritedFrom(const TRVStyleTemplateName& AName) const {
    bool r = false;
    WalkChain(this, [&](const TRVStyleTemplate* s) {
        r = s->FName == AName;
        return !r;
    });
    return r;
}

// Copies the formatting, name and kind but not the identity: the target keeps its FId, or draws
// one when first asked.
void TRVStyleTemplate::Assign(const TPersistent* Source) {
    auto* v = dynamic_cast<const TRVStyleTemplate*>(Source);
    if (!v) {
        TCollectionItem::Assign(Source);
        return;
    }
    if (v == this) return;
    FTextStyle->Assign(v->FTextStyle.get());
    FParaStyle->Assign(v->FParaStyle.get());
    // Ids have a meaning only within one collection. Code that copies between collections sets the
    // parent and next links itself after the templates are in place.
    if (Collection() && v->Collection() == Collection()) {
        FParentId = v->FParentId;
        FNextId = v->FNextId;
    }
    // The name goes first because SetKind adjusts the kind to the name in force. In the other
    // order it would be checked against the target's old name.
    SetName(v->FName);
    SetKind(v->FKind);
    FQuickAccess = v->FQuickAccess;
    FValidTextProperties = v->FValidTextProperties;
    FValidParaProperties = v->FValidParaProperties;
}

// Assigning a template to a text or paragraph style applies its whole parent chain, with no
// paragraph template as a second source for text.
void TRVStyleTemplate::AssignTo(TPersistent* Dest) const {
    if (auto* t = dynamic_cast<TCustomRVFontInfo*>(Dest))
        ApplyToTextStyle(this, t, nullptr);
    else if (auto* p = dynamic_cast<TCustomRVParaInfo*>(Dest))
        ApplyToParaStyle(this, p);
    else
        TCollectionItem::AssignTo(Dest);
}

// ---- applying

namespace {

// The properties of the chain of S that Allowed lets through, nearest template first.
TRVFontInfoProperties ApplyTextChain(const TRVStyleTemplate* S, TCustomRVFontInfo* Style,
                                     const TRVFontInfoProperties& Allowed, bool WithDefaults) {
    // Applied collects what nearer templates have already set, so a child wins over its parent. If
    // the child defines A and the parent A and B, the child supplies A and the parent only B.
    TRVFontInfoProperties applied;
    WalkChain(S, [&](const TRVStyleTemplate* s) {
        TRVFontInfoProperties p = Allowed * (s->ValidTextProperties() - applied);
        if (!p.Empty()) {
            Style->AssignSelectedProperties(s->TextStyle(), p);
            applied += p;
        }
        return true;
    });
    // What the chain leaves open is taken from a newly constructed TFontInfo. In that case the
    // result equals Allowed, and the caller has nothing left to fill.
    if (WithDefaults) {
        TRVFontInfoProperties rest = Allowed - applied;
        if (!rest.Empty()) {
            TFontInfo def;
            Style->AssignSelectedProperties(&def, rest);
            applied += rest;
        }
    }
    return applied;
}

}  // namespace

// Fills the style from three sources in falling priority: the chain of T, the chain of
// ParaStyleTemplate and the defaults. Allowed shrinks at each stage, so a later source cannot
// overwrite an earlier one.
void TRVStyleTemplate::ApplyToTextStyle(const TRVStyleTemplate* T, TCustomRVFontInfo* ATextStyle,
                                        const TRVStyleTemplate* ParaStyleTemplate) {
    TRVFontInfoProperties allowed = RVAllFontInfoProperties();
    auto* fi = dynamic_cast<TFontInfo*>(ATextStyle);
    // Properties modified by hand are taken out first, so applying a template leaves them as they
    // are. A caller that wants them replaced clears the set beforehand, as ClearTextFormat does.
    if (fi) allowed -= fi->ModifiedProperties();
    if (T) {
        // A paragraph-only template is not recorded as the template of a text style, though its
        // text properties are still applied in the next line.
        if (fi) fi->SetStyleTemplateId(T->FKind == rvstkPara ? -1 : T->Id());
        allowed -= ApplyTextChain(T, ATextStyle, allowed, false);
    } else if (fi) {
        fi->SetStyleTemplateId(-1);
    }
    if (ParaStyleTemplate && ParaStyleTemplate != T && ParaStyleTemplate->FKind != rvstkText && !allowed.Empty())
        allowed -= ApplyTextChain(ParaStyleTemplate, ATextStyle, allowed, true);
    // Reached with something left only when the paragraph template was not used, since that stage
    // already fills its gaps with defaults.
    if (!allowed.Empty()) {
        TFontInfo def;
        ATextStyle->AssignSelectedProperties(&def, allowed);
    }
}

// Unlike the text version, a null T only removes the template id and leaves the formatting
// untouched.
void TRVStyleTemplate::ApplyToParaStyle(const TRVStyleTemplate* T, TCustomRVParaInfo* AParaStyle) {
    auto* pi = dynamic_cast<TParaInfo*>(AParaStyle);
    if (!T) {
        if (pi) pi->SetStyleTemplateId(-1);
        return;
    }
    TRVParaInfoProperties allowed = RVAllParaInfoProperties();
    if (pi) {
        // Keeps the properties modified by hand, as for text styles; ClearParaFormat empties that
        // set first to have everything replaced.
        allowed -= pi->ModifiedProperties();
        pi->SetStyleTemplateId(T->Id());
    }
    TRVParaInfoProperties applied;
    bool stopped = false;
    WalkChain(T, [&](const TRVStyleTemplate* s) {
        if (s->FKind == rvstkText) {
            stopped = true;
            return false;
        }
        TRVParaInfoProperties p = allowed * (s->ValidParaProperties() - applied);
        if (!p.Empty()) {
            AParaStyle->AssignSelectedProperties(s->ParaStyle(), p);
            applied += p;
        }
        return true;
    });
    // A chain that reaches a text-only template applies nothing more, not even defaults.
    if (stopped) return;
    // What no template in the chain defines goes back to the default, so values left by a
    // previously applied template do not linger.
    TRVParaInfoProperties rest = allowed - applied;
    if (!rest.Empty()) {
        TParaInfo def;
        AParaStyle->AssignSelectedProperties(&def, rest);
    }
}

// Goes the opposite way to ApplyToTextStyle: the style keeps its values and its set of modified
// properties is built anew. Each property is handed over with the nearest template that defines
// it, or with none if the walks do not find one.
void TRVStyleTemplate::UpdateModifiedTextStyleProperties(const TRVStyleTemplate* T, TFontInfo* ATextStyle,
                                                         const TRVStyleTemplate* ParaStyleTemplate) {
    ATextStyle->SetModifiedProperties({});
    TRVFontInfoProperties possible = RVAllFontInfoProperties();
    // With neither template there is nothing to walk, and the whole set goes to the last line.
    bool noPara = !T && !ParaStyleTemplate;
    auto walk = [&](const TRVStyleTemplate* start) {
        WalkChain(start, [&](const TRVStyleTemplate* s) {
            if (possible.Empty()) return false;
            TRVFontInfoProperties p = possible * s->ValidTextProperties();
            if (!p.Empty()) ATextStyle->IncludeModifiedProperties(s->TextStyle(), p);
            // A property is settled by the first template that defines it, so it is withdrawn
            // before the walk goes on to the parent.
            possible -= s->ValidTextProperties();
            // Overwritten at each step, so the last template visited decides. If it is not
            // text-only, the paragraph template is not consulted afterwards.
            noPara = s->FKind != rvstkText;
            return true;
        });
    };
    // A paragraph-only T is passed over here, in keeping with ApplyToTextStyle, which records -1
    // for it.
    if (T && T->FKind != rvstkPara) walk(T);
    if (!noPara && ParaStyleTemplate && ParaStyleTemplate != T && !possible.Empty()) walk(ParaStyleTemplate);
    if (!possible.Empty()) ATextStyle->IncludeModifiedProperties2(possible);
}

// The paragraph counterpart: the nearest template that defines a property is the one it is handed
// over with, and the rest is handed over without a template.
void TRVStyleTemplate::UpdateModifiedParaStyleProperties(const TRVStyleTemplate* T, TParaInfo* AParaStyle) {
    AParaStyle->SetModifiedProperties({});
    TRVParaInfoProperties possible = RVAllParaInfoProperties();
    if (T) {
        bool ended = false;
        WalkChain(T, [&](const TRVStyleTemplate* s) {
            if (possible.Empty()) return false;
            if (s->FKind == rvstkText) {
                ended = true;
                return false;
            }
            TRVParaInfoProperties p = possible * s->ValidParaProperties();
            if (!p.Empty()) AParaStyle->IncludeModifiedProperties(s->ParaStyle(), p);
            possible -= s->ValidParaProperties();
            return true;
        });
        // A text-only template ends the work without touching the rest, just as ApplyToParaStyle
        // then applies no defaults.
        if (ended) return;
    }
    if (!possible.Empty()) AParaStyle->IncludeModifiedProperties2(possible);
}

// Finds the nearest template in the chain that defines tabs. The result is null if there is none
// before the chain ends or meets a text-only template, so callers must test it.
TRVTabInfos* TRVStyleTemplate::GetTabs(const TRVStyleTemplate* T) {
    TRVTabInfos* r = nullptr;
    WalkChain(T, [&](const TRVStyleTemplate* s) {
        if (s->FKind == rvstkText) return false;
        if (s->ValidParaProperties().Contains(rvpiTabs)) {
            r = s->ParaStyle()->Tabs();
            return false;
        }
        return true;
    });
    return r;
}

// ---- streams and INI

const TPropList& TRVStyleTemplate::PublishedProperties() const {
    using C = TRVStyleTemplate;
    // Name stands before ParentId, whose reader tests FName: in a stream written in this order the
    // name is known by then, and a parent stored for "Normal" is dropped. The names given for Kind
    // must follow the order of the enumeration.
    static const TPropList props = InheritProperties(
        TCollectionItem::PublishedProperties(),
        {ObjectProperty<C>(u"TextStyle", [](const C* c) -> TPersistent* { return c->TextStyle(); }, nullptr),
         ObjectProperty<C>(u"ParaStyle", [](const C* c) -> TPersistent* { return c->ParaStyle(); }, nullptr),
         StringProperty<C>(u"Name", &C::Name, &C::SetName),
         // Read while the owner is being loaded: only the numbers are stored, and the links are
         // resolved by UpdateReferences afterwards (the kind may not have been read yet).
         IntegerProperty<C>(u"ParentId", &C::ParentId,
                            [](C* c, TRVStyleTemplateId v) { c->FParentId = c->FName == u"Normal" ? -1 : v; c->FParent = nullptr; },
                            -1),
         IntegerProperty<C>(u"NextId", &C::NextId, [](C* c, TRVStyleTemplateId v) { c->FNextId = v; c->FNext = nullptr; },
                            -1),
         EnumProperty<C, TRVStyleTemplateKind>(u"Kind", &C::Kind, &C::SetKind,
                                               {u"rvstkParaText", u"rvstkPara", u"rvstkText"}, rvstkParaText),
         BooleanProperty<C>(u"QuickAccess", &C::QuickAccess, &C::SetQuickAccess, true)});
    return props;
}

void TRVStyleTemplate::DefineProperties(TFiler* Filer) {
    // The id is written every time, and Id() draws one if needed, so other templates' ParentId and
    // NextId have something to refer to. Reading stores the number as it comes, without a check
    // for duplicates.
    Filer->DefineProperty(
        u"IDProp", [this](TReader* r) { FId = r->ReadInteger(); }, [this](TWriter* w) { w->WriteInteger(Id()); },
        true);
    DefineSetProperty(Filer, u"ValidParaProps", FValidParaProperties, RVParaInfoPropertyNames());
    DefineSetProperty(Filer, u"ValidTextProps", FValidTextProperties, RVFontInfoPropertyNames());
}

// The fs argument is a key pattern that RVFormatKey completes with the name of each value, so that
// many templates can share one section.
void TRVStyleTemplate::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    ini->WriteInteger(Section, key(u"Id"), Id());
    RVWriteUnicodeStringToINI(ini, Section, key(u"Name"), FName, String());
    ini->WriteInteger(Section, key(u"ParentId"), FParentId);
    ini->WriteInteger(Section, key(u"NextId"), FNextId);
    ini->WriteInteger(Section, key(u"Kind"), FKind);
    RVWriteBooleanToINI(ini, Section, key(u"QuickAccess"), FQuickAccess, true);
    // The sets are saved as words and not as numbers, so a file stays readable if members are
    // later reordered.
    ini->WriteString(Section, key(u"ValidTextProperties"), SetToWords(FValidTextProperties.ToMask(), RVFontInfoPropertyNames()));
    ini->WriteString(Section, key(u"ValidParaProperties"), SetToWords(FValidParaProperties.ToMask(), RVParaInfoPropertyNames()));
    // With an empty name RVFormatKey leaves the bare prefix, which then starts a nested pattern:
    // "ST1%s" becomes "ST1", and the font's keys follow "ST1Font%s".
    String base = RVFormatKey(fs, String());
    FTextStyle->SaveToINI(ini, Section, base + u"Font%s", FValidTextProperties);
    FParaStyle->SaveToINI(ini, Section, base + u"Para%s", FValidParaProperties);
}

// Leaves the template with numbers only; the caller must run UpdateReferences once all templates
// are loaded, because a parent may come later in the file. A missing id becomes -1, and Id() then
// draws a new one.
void TRVStyleTemplate::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    FId = RVReadIntegerFromINI(ini, Section, key(u"Id"), -1);
    String name = RVReadUnicodeStringFromINI(ini, Section, key(u"Name"), String());
    FParentId = RVReadIntegerFromINI(ini, Section, key(u"ParentId"), -1);
    FParent = nullptr;
    FNextId = RVReadIntegerFromINI(ini, Section, key(u"NextId"), -1);
    FNext = nullptr;
    // Comes after ParentId has been read, because SetName clears the parent of "Normal". In the
    // other order a parent given in the file would stay.
    SetName(name);
    Integer kind = RVReadIntegerFromINI(ini, Section, key(u"Kind"), 0);
    // Checked before the cast, so a number outside the enumeration, say 7, gives rvstkParaText.
    // The field is set directly, so the file's kind replaces the one SetName chose by name.
    FKind = (kind >= 0 && kind <= rvstkText) ? static_cast<TRVStyleTemplateKind>(kind) : rvstkParaText;
    FQuickAccess = RVReadBooleanFromINI(ini, Section, key(u"QuickAccess"), true);
    FValidTextProperties = TRVFontInfoProperties::FromMask(
        WordsToSet(ini->ReadString(Section, key(u"ValidTextProperties"), String()), RVFontInfoPropertyNames()));
    FValidParaProperties = TRVParaInfoProperties::FromMask(
        WordsToSet(ini->ReadString(Section, key(u"ValidParaProperties"), String()), RVParaInfoPropertyNames()));
    String base = RVFormatKey(fs, String());
    FTextStyle->LoadFromINI(ini, Section, base + u"Font%s", false, crHandPoint);
    FParaStyle->LoadFromINI(ini, Section, base + u"Para%s");
}

// ---------------------------------------------------------------- TRVStyleTemplateCollection

TRVStyleTemplateCollection::TRVStyleTemplateCollection(TPersistent* AOwner)
    : TOwnedCollection(AOwner, ClassOf<TRVStyleTemplate>()) {}

// With FParent null and FChildren empty, the destructor of each template has no other template to
// touch, whatever order the items go in.
TRVStyleTemplateCollection::~TRVStyleTemplateCollection() {
    // Templates refer to each other; drop the links before the items go one by one.
    for (Integer i = 0; i < Count(); ++i) {
        TRVStyleTemplate* t = GetItem(i);
        t->FParent = nullptr;
        t->FNext = nullptr;
        t->FChildren.clear();
    }
    FNormalStyleTemplate = nullptr;
    Clear();
}

// Drops references to templates that have been deleted. Parent and child links are not treated
// here, because the template's destructor cuts them itself.
void TRVStyleTemplateCollection::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    // Only a smaller count can mean a deletion, so other changes just record the new count. Going
    // from 5 to 4 items runs the sweep; going from 4 to 5 does not.
    if (Item || Count() >= FLastCount) {
        FLastCount = Count();
        return;
    }
    FLastCount = Count();
    // The references may point to destroyed objects, so they are only compared with the live
    // pointers and never followed.
    std::unordered_set<const TRVStyleTemplate*> live;
    for (Integer i = 0; i < Count(); ++i) live.insert(GetItem(i));
    if (!live.count(FNormalStyleTemplate)) FNormalStyleTemplate = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        TRVStyleTemplate* t = GetItem(i);
        if (t->FNext && !live.count(t->FNext)) {
            t->FNext = nullptr;
            t->FNextId = -1;
        }
    }
}

const TPropList& TRVStyleTemplateCollection::PublishedProperties() const {
    using C = TRVStyleTemplateCollection;
    // The name pattern is stored only when it differs from "Style %d".
    static const TPropList props = {StringProperty<C>(u"DefStyleName", &C::DefStyleName, &C::SetDefStyleName)
                                        .Stored([](const TPersistent* o) {
                                            return static_cast<const C*>(o)->FDefStyleName != u"Style %d";
                                        })};
    return props;
}

// Outside loading, a new template gets a free generated name. While FLoading is set it stays
// unnamed, since the loading code names it itself.
TRVStyleTemplate* TRVStyleTemplateCollection::Add() {
    auto* t = static_cast<TRVStyleTemplate*>(TCollection::Add());
    if (!FLoading) {
        // The new template is the only one, so numbering starts again and it is named with the
        // number 1.
        if (Count() == 1) FNameCounter = 0;
        t->SetName(GetUniqueName(t));
    }
    return t;
}

// FNameCounter lives on between calls, so the number of a deleted template is not reused at once.
// With the counter at 1 and "Style 3" taken, two calls give "Style 2" and "Style 4".
TRVStyleTemplateName TRVStyleTemplateCollection::GetUniqueName(const TRVStyleTemplate* IgnoreItem) {
    // Bounded: at most one more try than there are templates.
    for (Integer tries = 0; tries <= Count() + 1; ++tries) {
        // Wraps before the increment, which would otherwise overflow a 32-bit signed value.
        if (FNameCounter >= 2147483647) FNameCounter = 0;
        ++FNameCounter;
        String name;
        try {
            // The pattern can be set from outside or read from a stream. One that Format rejects
            // is replaced by the plain "Style " and the number.
            name = Format(FDefStyleName, {FNameCounter});
        } catch (const rtl::EConvertError&) {
            name = u"Style " + IntToStr(FNameCounter);
        }
        bool used = false;
        for (Integer i = 0; i < Count() && !used; ++i)
            used = GetItem(i) != IgnoreItem && GetItem(i)->Name() == name;
        if (!used) return name;
    }
    // Reached when each try hit a used name, for example with a pattern that has no place for the
    // number and so gives the same name each time.
    return MakeNameUnique(u"Style");
}

// Adds underscores until the name is free: with "Style" and "Style_" taken, the result is
// "Style__". A name not in use comes back unchanged.
TRVStyleTemplateName TRVStyleTemplateCollection::MakeNameUnique(const TRVStyleTemplateName& Name) const {
    std::unordered_set<String> names;
    for (Integer i = 0; i < Count(); ++i) names.insert(GetItem(i)->Name());
    String r = Name;
    while (names.count(r)) r += u'_';
    return r;
}

void TRVStyleTemplateCollection::Assign(const TPersistent* Source) {
    // Ids are not copied here, so the copies get identities of their own and their links are
    // rebuilt to match.
    if (auto* v = dynamic_cast<const TRVStyleTemplateCollection*>(Source))
        AssignStyleTemplates(v, false);
    else
        TOwnedCollection::Assign(Source);
}

// Empties the collection after cutting all links, so that the destructors of the templates do not
// reach for each other while they go one by one.
void TRVStyleTemplateCollection::ClearUnlinked() {
    for (Integer i = 0; i < Count(); ++i) {
        GetItem(i)->FParent = nullptr;
        GetItem(i)->FNext = nullptr;
        GetItem(i)->FChildren.clear();
    }
    FNormalStyleTemplate = nullptr;
    Clear();
}

// Replaces the contents with copies of Source. With CopyIds the identities and stored links are
// taken over as they are; without it, new identities are drawn and the links are translated to
// them.
void TRVStyleTemplateCollection::AssignStyleTemplates(const TRVStyleTemplateCollection* Source, bool CopyIds) {
    if (!Source || Source == this) return;
    ClearUnlinked();
    bool was = FLoading;
    // Keeps Add from inventing names and SetParentId from resolving links while the collection is
    // half built. The former value is put back, because the caller may already be loading.
    FLoading = true;
    for (Integer i = 0; i < Source->Count(); ++i) {
        TRVStyleTemplate* t = Add();
        t->Assign(Source->GetItem(i));
        if (CopyIds) {
            t->FId = Source->GetItem(i)->Id();
            t->FParentId = Source->GetItem(i)->FParentId;
            t->FNextId = Source->GetItem(i)->FNextId;
        }
    }
    FLoading = was;
    if (!CopyIds)
        for (Integer i = 0; i < Source->Count(); ++i) {
            const TRVStyleTemplate* s = Source->GetItem(i);
            TRVStyleTemplate* t = GetItem(i);
            // The copies were added in the order of the source, so equal indexes match. If a
            // template's parent is item 1 of Source, its copy gets the Id of item 1 here. This
            // needs resolved pointers in Source, as its ids are not consulted.
            t->FParentId = s->FParent ? GetItem(s->FParent->Index())->Id() : -1;
            t->FNextId = s->FNext ? GetItem(s->FNext->Index())->Id() : -1;
        }
    // Turns the stored numbers into pointers, now that all templates exist.
    UpdateReferences();
}

// Zero and negative ids mean no template and are answered without a search. If ids are repeated,
// the first match wins.
Integer TRVStyleTemplateCollection::FindById(TRVStyleTemplateId Id) const {
    if (Id <= 0) return -1;
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Id() == Id) return i;
    return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemById(TRVStyleTemplateId Id) const {
    Integer i = FindById(Id);
    return i >= 0 ? GetItem(i) : nullptr;
}

// The comparison is exact, letter case included, and the first match wins if a name occurs twice.
Integer TRVStyleTemplateCollection::FindByName(const TRVStyleTemplateName& Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Name() == Name) return i;
    return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemByName(const TRVStyleTemplateName& Name) const {
    Integer i = FindByName(Name);
    return i >= 0 ? GetItem(i) : nullptr;
}

TRVStyleTemplateId TRVStyleTemplateCollection::GetNormalStyleTemplateId() const {
    return FNormalStyleTemplate ? FNormalStyleTemplate->Id() : -1;
}

// The list is made on the first call and stays owned by the collection. Id() avoids the numbers in
// it when drawing an identity.
TRVIntegerList* TRVStyleTemplateCollection::GetForbiddenIds() {
    if (!FForbiddenIds) FForbiddenIds = std::make_unique<TRVIntegerList>();
    return FForbiddenIds.get();
}

// Orders by name. Links between templates are pointers and ids and so survive the move, but
// indexes held from before no longer fit.
void TRVStyleTemplateCollection::Sort() {
    SortItems([](const TCollectionItem* a, const TCollectionItem* b) {
        return static_cast<const TRVStyleTemplate*>(a)->Name() < static_cast<const TRVStyleTemplate*>(b)->Name();
    });
}

// Strings and Ids are filled in step, so entry k of one belongs to entry k of the other. Both are
// emptied first, and Ids may be null.
void TRVStyleTemplateCollection::AssignToStrings(std::vector<String>& Strings, std::vector<TRVStyleTemplateId>* Ids,
                                                 const TRVStyleTemplateKinds& Kinds,
                                                 const TRVStyleTemplate* ExcludeThisStyle) const {
    Strings.clear();
    if (Ids) Ids->clear();
    for (Integer i = 0; i < Count(); ++i) {
        const TRVStyleTemplate* t = GetItem(i);
        if (!Kinds.Contains(t->Kind())) continue;
        // Leaves out the given template and its descendants, as IsAncestorFor counts the template
        // itself. What remains can be offered as its parent without making a cycle.
        if (ExcludeThisStyle && ExcludeThisStyle->IsAncestorFor(t)) continue;
        Strings.push_back(t->Name());
        if (Ids) Ids->push_back(t->Id());
    }
}

// Rebuilds the pointers from the stored ids; needed after loading or copying, when the setters
// stored only numbers. An id without a match keeps its number.
void TRVStyleTemplateCollection::UpdateReferences() {
    // Clearing needs a pass of its own: if item 2 has item 5 as its parent, clearing item 5 on
    // reaching it in the second loop would lose the child just added.
    for (Integer i = 0; i < Count(); ++i) {
        TRVStyleTemplate* t = GetItem(i);
        t->FParent = nullptr;
        t->FChildren.clear();
    }
    FNormalStyleTemplate = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        TRVStyleTemplate* t = GetItem(i);
        // If several templates are called "Normal", the first one is the reference.
        if (t->Name() == u"Normal" && !FNormalStyleTemplate) FNormalStyleTemplate = t;
        TRVStyleTemplate* p = FindItemById(t->FParentId);
        // A template cannot be its own parent; longer cycles from a file are cut by the walks.
        if (p && p != t) {
            t->FParent = p;
            p->AddChild(t);
        }
        if (t->FNextId > 0)
            if (TRVStyleTemplate* n = FindItemById(t->FNextId)) t->FNext = n;
    }
}

void TRVStyleTemplateCollection::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits,
                                                         TRVStyleUnits NewUnits) {
    for (Integer i = 0; i < Count(); ++i) {
        GetItem(i)->TextStyle()->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
        GetItem(i)->ParaStyle()->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    }
}

void TRVStyleTemplateCollection::ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    // Without a TRVStyle as owner there is nothing to convert with, so the values stay as they
    // are.
    if (auto* st = dynamic_cast<TRVStyle*>(GetOwner())) ConvertToDifferentUnits(st, OldUnits, NewUnits);
}

// ---- formatting styles

void TRVStyleTemplateCollection::ClearTextFormat(TCustomRVFontInfo* ATextStyle) const {
    // Only a TFontInfo carries modified properties and a paragraph template id; other text styles
    // are just reset and lose their template.
    auto* fi = dynamic_cast<TFontInfo*>(ATextStyle);
    if (!fi) {
        ATextStyle->Reset();
        if (auto* fp = dynamic_cast<TCustomFontOrParaRVInfo*>(ATextStyle)) fp->SetStyleTemplateId(-1);
        return;
    }
    fi->SetStyleTemplateId(-1);
    // Must be cleared before the template is applied, because ApplyToTextStyle spares modified
    // properties and the old formatting would survive.
    fi->SetModifiedProperties({});
    // Hypertext keeps its look by going back to the "Hyperlink" template. If that is missing, or
    // the style is no link, the formatting comes from the paragraph's template and the defaults.
    const TRVStyleTemplate* t = fi->Jump() ? FindItemByName(u"Hyperlink") : nullptr;
    TRVStyleTemplate::ApplyToTextStyle(t, fi, FindItemById(fi->ParaStyleTemplateId()));
}

void TRVStyleTemplateCollection::ClearParaFormat(TCustomRVParaInfo* AParaStyle) const {
    // Cleared first so that ApplyToParaStyle may replace everything, including what was modified
    // by hand.
    if (auto* pi = dynamic_cast<TParaInfo*>(AParaStyle)) pi->SetModifiedProperties({});
    if (FNormalStyleTemplate) {
        TRVStyleTemplate::ApplyToParaStyle(FNormalStyleTemplate, AParaStyle);
        // ApplyToParaStyle records the id only for a TParaInfo, so it is set here for other
        // paragraph styles too.
        AParaStyle->SetStyleTemplateId(FNormalStyleTemplate->Id());
    } else {
        AParaStyle->Reset();
        AParaStyle->SetStyleTemplateId(-1);
    }
}

// Works on a copy, so the style at ParaNo, which paragraphs may be using, is not altered. The
// sheet then finds the index for the changed copy. Without a TRVStyle as owner the result is -1.
Integer TRVStyleTemplateCollection::MakeParaStyle(Integer ParaNo, const TRVStyleTemplateName& StyleTemplateName,
                                                  TRVStyleTemplateId DefaultStyleTemplateId) const {
    auto* st = dynamic_cast<TRVStyle*>(GetOwner());
    if (!st) return -1;
    TParaInfo copy;
    copy.Assign(st->ParaStyles()->GetItem(ParaNo));
    const TRVStyleTemplate* t = FindItemByName(StyleTemplateName);
    // The id is a fallback for an unknown name. If both fail, ApplyToParaStyle gets null and the
    // copy only loses its template id.
    if (!t) t = FindItemById(DefaultStyleTemplateId);
    TRVStyleTemplate::ApplyToParaStyle(t, &copy);
    return st->FindParaStyle(&copy);
}

Integer TRVStyleTemplateCollection::MakeTextStyle(Integer StyleNo, Integer ParaNo,
                                                  const TRVStyleTemplateName& StyleTemplateName) const {
    auto* st = dynamic_cast<TRVStyle*>(GetOwner());
    if (!st) return -1;
    TFontInfo copy;
    copy.Assign(st->TextStyles()->GetItem(StyleNo));
    const TRVStyleTemplate* t = FindItemByName(StyleTemplateName);
    // The template of the paragraph supplies what the text template leaves open, so the same
    // StyleNo can lead to different results in different paragraphs.
    const TRVStyleTemplate* pt = FindItemById(st->ParaStyles()->GetItem(ParaNo)->StyleTemplateId());
    TRVStyleTemplate::ApplyToTextStyle(t, &copy, pt);
    // Records which paragraph template took part, so ClearTextFormat can later fall back on the
    // same one.
    copy.SetParaStyleTemplateId(pt ? pt->Id() : -1);
    return st->FindTextStyle(&copy);
}

// Adds the templates of Value whose names are missing here; those with a known name keep their own
// formatting. Map receives, for item i of Value, its index in this collection: merging "Normal"
// and "Note" into a lone "Normal" gives 0 and 1.
void TRVStyleTemplateCollection::MergeWith(const TRVStyleTemplateCollection* Value, TRVIntegerList* Map) {
    if (Map) Map->Clear();
    if (!Value || Value == this) return;
    std::vector<std::pair<TRVStyleTemplate*, const TRVStyleTemplate*>> added;
    for (Integer i = 0; i < Value->Count(); ++i) {
        const TRVStyleTemplate* src = Value->GetItem(i);
        Integer j = FindByName(src->Name());
        if (j < 0) {
            TRVStyleTemplate* t = Add();
            t->Assign(src);
            j = Count() - 1;
            added.emplace_back(t, src);
        }
        if (Map) Map->Add(j);
    }
    // Links wait until all templates are added, because a parent may come later in Value. They are
    // matched by name, since the two collections number their templates independently. Templates
    // that were here before keep their links.
    for (auto& [t, src] : added) {
        if (src->Parent())
            if (TRVStyleTemplate* p = FindItemByName(src->Parent()->Name()); p && p != t) {
                try {
                    t->SetParentId(p->Id());
                } catch (const ERodoVudaError&) {
                    // A parent of the wrong kind or a cycle here: the copy keeps no parent.
                }
            }
        if (src->Next())
            if (TRVStyleTemplate* n = FindItemByName(src->Next()->Name())) t->SetNextId(n->Id());
    }
}

// ---- INI and RVST files

void TRVStyleTemplateCollection::SaveToINI(TCustomIniFile* ini, const String& Section) {
    RVSaveStylesToINI(ini, Section, u"STItemCount", u"ST%s", Count(),
        [&](Integer i, const String& fs) { GetItem(i)->SaveToINI(ini, Section, fs); });
}

// Replaces the present templates and leaves only stored ids behind, so the caller has to run
// UpdateReferences, as LoadFromINIEx does.
void TRVStyleTemplateCollection::LoadFromINI(TCustomIniFile* ini, const String& Section) {
    ClearUnlinked();
    bool was = FLoading;
    FLoading = true;
    // The flag must be restored on a failure too; otherwise templates added later would stay
    // unnamed and their links unresolved.
    try {
        RVLoadStylesFromINI(ini, Section, u"STItemCount", u"ST%s", 0,
            [&](Integer, const String& fs) { Add()->LoadFromINI(ini, Section, fs); });
    } catch (...) {
        FLoading = was;
        throw;
    }
    FLoading = was;
}

// The section is fixed as "Styles". It is erased first, so that keys of a longer earlier list do
// not remain beside the new ones.
void TRVStyleTemplateCollection::SaveToINIEx(TCustomIniFile* ini, const String& Section, TRVStyleUnits Units) {
    (void)Section;
    ini->EraseSection(u"Styles");
    SaveToINI(ini, u"Styles");
    // The values are saved in the sheet's units, and this number tells the loader whether it has
    // to convert them.
    ini->WriteInteger(u"Styles", u"Units", Units);
}

void TRVStyleTemplateCollection::LoadFromINIEx(TCustomIniFile* ini, const String& Section, TRVStyleUnits Units,
                                               TRVStyle* ARVStyle) {
    (void)Section;
    LoadFromINI(ini, u"Styles");
    Integer u = RVReadIntegerFromINI(ini, u"Styles", u"Units", 0);
    // A missing number reads as 0, and one outside the enumeration is taken as pixels, so the cast
    // yields only known units.
    TRVStyleUnits fileUnits = (u >= 0 && u <= rvstuEMU) ? static_cast<TRVStyleUnits>(u) : rvstuPixels;
    UpdateReferences();
    if (fileUnits != Units) {
        // Conversion needs a style sheet: the one passed in, or else the owner. If there is
        // neither, the values stay in the file's units.
        TRVStyle* st = ARVStyle ? ARVStyle : dynamic_cast<TRVStyle*>(GetOwner());
        if (st) ConvertToDifferentUnits(st, fileUnits, Units);
    }
}

// Reads into a temporary collection and copies it only after the whole file has been read, so a
// failed read leaves the present templates alone.
bool TRVStyleTemplateCollection::LoadFromIniReplacing(TCustomIniFile* ini, TRVStyleUnits Units,
                                                      TRVStyle* ARVStyle) {
    try {
        TRVStyleTemplateCollection tmp(nullptr);
        // The temporary collection has no owner to convert units with, so this collection's owner
        // is worked out here and passed along.
        tmp.LoadFromINIEx(ini, u"Styles", Units, ARVStyle ? ARVStyle : dynamic_cast<TRVStyle*>(GetOwner()));
        // Ids are copied, so that styles which refer to templates by the ids in the file still
        // find them.
        AssignStyleTemplates(&tmp, true);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TRVStyleTemplateCollection::SaveToStreamRVST(TStream* Stream, TRVStyleUnits Units) {
    try {
        TMemIniFile ini(u"");
        SaveToINIEx(&ini, u"Styles", Units);
        ini.SaveToStream(Stream);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

namespace {
// A style-template file is small; a larger "file" is not one.
constexpr Int64 MaxRVSTFileSize = 64 * 1024 * 1024;

// Step's answer, or false for a failure that a file or the file system can cause
// (InputFailureOnly, which reports any other at the caller's place).
template <typename TStep>
bool RVSTFileStep(TStep&& Step, rtl::TSourcePlace Where = rtl::TSourcePlace::Current()) {
    try {
        return Step();
    } catch (...) {
        rtl::InputFailureOnly(rtl::ifxNone, Where);
        return false;
    }
}
}  // namespace

bool TRVStyleTemplateCollection::SaveToRVST(const String& FileName, TRVStyleUnits Units) {
    return RVSTFileStep([&] {
        // The contents are completed in memory first, and the file is written only if that
        // succeeded, so a failure while saving does not touch an existing file.
        TBytesStream s;
        return SaveToStreamRVST(&s, Units) && WriteFileSafely(FileName, s.Bytes());
    });
}

bool TRVStyleTemplateCollection::LoadFromStreamRVST(TStream* Stream, TRVStyleUnits Units, TRVStyle* ARVStyle) {
    // Creating the INI object parses the stream and may fail as well, so it belongs inside the
    // guarded step.
    return RVSTFileStep([&] {
        TMemIniFile ini(Stream);
        return LoadFromIniReplacing(&ini, Units, ARVStyle);
    });
}

bool TRVStyleTemplateCollection::LoadFromRVST(const String& FileName, TRVStyleUnits Units, TRVStyle* ARVStyle) {
    // A missing or unreadable file is a failure and leaves the templates as they are.
    std::string bytes;
    if (!ReadRegularFile(FileName, MaxRVSTFileSize, bytes)) return false;
    return RVSTFileStep([&] {
        TBytesStream s(bytes);
        return LoadFromStreamRVST(&s, Units, ARVStyle);
    });
}

// Like MergeWith, but the file wins: a template with a known name takes over the file's
// formatting. It keeps its own id, so styles that refer to it stay attached. Templates that the
// file does not mention are left alone.
bool TRVStyleTemplateCollection::InsertFromRVST(const String& FileName, TRVStyleUnits Units, TRVStyle* ARVStyle) {
    std::string bytes;
    if (!ReadRegularFile(FileName, MaxRVSTFileSize, bytes)) return false;
    TRVStyleTemplateCollection tmp(nullptr);
    const bool read = RVSTFileStep([&] {
        TBytesStream s(bytes);
        TMemIniFile ini(&s);
        tmp.LoadFromINIEx(&ini, u"Styles", Units, ARVStyle ? ARVStyle : dynamic_cast<TRVStyle*>(GetOwner()));
        return true;
    });
    // Up to here only the temporary collection has changed, so a failed read has no effect on this
    // one.
    if (!read) return false;
    tmp.UpdateReferences();
    for (Integer i = 0; i < tmp.Count(); ++i) {
        const TRVStyleTemplate* src = tmp.GetItem(i);
        TRVStyleTemplate* t = FindItemByName(src->Name());
        // An added template first gets a generated name, which Assign then replaces with the one
        // from the file.
        if (!t) t = Add();
        t->Assign(src);
    }
    // A second pass, because a parent may follow its child in the file. Links are matched by name
    // and set with the ids valid here. A template that has no parent in the file keeps the one it
    // had.
    for (Integer i = 0; i < tmp.Count(); ++i) {
        const TRVStyleTemplate* src = tmp.GetItem(i);
        TRVStyleTemplate* t = FindItemByName(src->Name());
        if (!t) continue;
        if (src->Parent())
            if (TRVStyleTemplate* p = FindItemByName(src->Parent()->Name()); p && p != t) {
                try {
                    t->SetParentId(p->Id());
                } catch (const ERodoVudaError&) {
                    // Kept without a parent: the file's link is of the wrong kind or a cycle.
                }
            }
        if (src->Next() && src->Next() != src)
            if (TRVStyleTemplate* n = FindItemByName(src->Next()->Name())) t->SetNextId(n->Id());
    }
    return true;
}
