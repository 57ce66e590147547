#include "import_html/fmxRVHtmlReader.h"

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

// Escapes an attribute value for the opening-tag text: "&", ">", "<", two blanks (as a
// non-breaking-space reference and a blank), both quotation marks, then control characters
// other than TAB and U+FFFE/U+FFFF as "?" (the HTML writer's escaping of attribute values).
String EscapeAttributeValue(const String& S) {
    String r = RVReplaceAllW(S, u"&", u"&amp;");
    r = RVReplaceAllW(r, u">", u"&gt;");
    r = RVReplaceAllW(r, u"<", u"&lt;");
    r = RVReplaceAllW(r, u"  ", u"&nbsp; ");
    r = RVReplaceAllW(r, u"\"", u"&quot;");
    r = RVReplaceAllW(r, u"'", u"&apos;");
    return RVReplaceControlCharsW(r);
}

bool IsBlank(Char C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f'; }

}  // namespace

// ================================================================ TRVTagInfo

TRVTagInfo::TRVTagInfo(const String& ATagName) : FAttributes(std::make_unique<TRVStringList>()), FTagName(ATagName) {}

TRVTagInfo::~TRVTagInfo() = default;

void TRVTagInfo::Assign(const TRVTagInfo* Source, bool CopyID) {
    if (!Source || Source == this) return;
    FIsInline = Source->FIsInline;
    FIsBlock = Source->FIsBlock;
    FIsTextFormatting = Source->FIsTextFormatting;
    FIsTextFormattingIsolate = Source->FIsTextFormattingIsolate;
    FTagName = Source->FTagName;
    FTagParser = Source->FTagParser;
    FAttributes->Assign(Source->FAttributes.get());
    if (Source->FClasses) {
        FClasses = std::make_unique<TRVStringList>();
        FClasses->Assign(Source->FClasses.get());
    } else
        FClasses.reset();
    if (CopyID)
        FID = Source->FID;
    else {
        FID.clear();
        for (Integer i = FAttributes->Count() - 1; i >= 0; --i)
            if (rtl::SameText(FAttributes->Names(i), u"id")) FAttributes->Delete(i);
    }
}

void TRVTagInfo::DoOnInsertChild(TRVTagInfo* Child, bool Preliminary) { DoOnInsertChild(this, Child, Preliminary); }

void TRVTagInfo::DoOnInsertChild(TRVTagInfo* Parent, TRVTagInfo* Child, bool Preliminary) {
    if (!Parent || !Child) return;
    Child->FIndexInParent = Parent->FCurrentChildIndex;
    if (!Preliminary) ++Parent->FCurrentChildIndex;
}

String TRVTagInfo::GetTagStr() const {
    String r = u"<" + FTagName;
    for (Integer i = 0; i < FAttributes->Count(); ++i)
        r += u" " + FAttributes->Names(i) + u"=\"" + EscapeAttributeValue(FAttributes->ValueFromIndex(i)) + u"\"";
    return r + u">";
}

void TRVTagInfo::FillClassesAndID() {
    bool idFound = false, classFound = false;
    for (Integer i = 0; i < FAttributes->Count() && !(idFound && classFound); ++i) {
        const String name = FAttributes->Names(i);
        if (!idFound && rtl::SameText(name, u"id")) {
            FID = FAttributes->ValueFromIndex(i);
            idFound = true;
        } else if (!classFound && rtl::SameText(name, u"class")) {
            const String value = FAttributes->ValueFromIndex(i);
            FClasses = std::make_unique<TRVStringList>();
            size_t a = 0;
            while (a < value.size()) {
                while (a < value.size() && IsBlank(value[a])) ++a;
                size_t b = a;
                while (b < value.size() && !IsBlank(value[b])) ++b;
                if (b > a) FClasses->Add(value.substr(a, b - a));
                a = b;
            }
            classFound = true;
        }
    }
}

// ================================================================ TRVTagInfoStack

void TRVTagInfoStack::Push(TRVTagInfo* Info) { FList.Add(Info); }

String TRVTagInfoStack::Pop() {
    if (Count() == 0) return String();
    const String name = Last()->TagName();
    FList.Delete(FList.Count() - 1);
    return name;
}

void TRVTagInfoStack::PopWithoutFreeing() {
    if (Count() > 0) FList.DeleteAsPointer(FList.Count() - 1);
}

TRVTagInfo* TRVTagInfoStack::Extract() {
    TRVTagInfo* info = Last();
    if (info) FList.DeleteAsPointer(FList.Count() - 1);
    return info;
}

void TRVTagInfoStack::DeleteItem(Integer Index) { FList.Delete(Index); }

void TRVTagInfoStack::Clear() { FList.Clear(); }

String TRVTagInfoStack::LastTagName() const {
    const TRVTagInfo* last = Last();
    return last ? last->TagName() : String();
}

bool TRVTagInfoStack::Contains(const String& TagName) const {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->TagName() == TagName) return true;
    return false;
}

void TRVTagInfoStack::SetHasContent() {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->HasContent()) break;
        info->SetHasContent(true);
    }
}

TRVTagInfo* TRVTagInfoStack::GetLastTagWithName(const String& TagName, bool AfterIsolates) const {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->TagName() == TagName) return info;
        if (AfterIsolates && info->IsTextFormattingIsolate()) return nullptr;
    }
    return nullptr;
}

TRVTagInfo* TRVTagInfoStack::GetLastListContainer() const {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TRVTagInfo* info = GetItem(i);
        if (info->TagName() == u"ul" || info->TagName() == u"ol") return info;
        if (info->IsTextFormattingIsolate()) return nullptr;
    }
    return nullptr;
}
