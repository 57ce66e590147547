// The container's remaining duties: style-template resolution that carries template
// properties, the alert sound, the thumbnail cache on item release, the print-field list, and
// the document objects with their component-stream form.
#include "DocTestUtil.h"

#include "document/fmxRVDocParams.h"
#include "style/fmxRVRTFSave.h"
#include "foundation/fmxRVClasses.h"
#include "os/Sound.h"
#include "rtl/Persistence.h"

using namespace doctest;
using namespace std::string_literals;

namespace {

// ---------------------------------------------------------------- style templates

TRVStyleTemplate* AddTemplate(TRVStyle* Style, const char* Name, TRVStyleTemplateKind Kind) {
    TRVStyleTemplate* t = Style->StyleTemplates()->Add();
    t->SetName(U(Name));
    t->SetKind(Kind);
    return t;
}

// A sheet with two paragraph templates: "Body" (Verdana) on paragraph style 0 and "Head"
// (Georgia 20) on paragraph style 1, and a text template "Strong" (red).
class TemplateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        style = MakeStyle(4, 3);
        body = AddTemplate(style.get(), "Body", rvstkParaText);
        body->SetValidTextProperties({rvfiFontName});
        body->TextStyle()->SetFontName(u"Verdana");
        head = AddTemplate(style.get(), "Head", rvstkParaText);
        head->SetValidTextProperties({rvfiFontName, rvfiSize});
        head->TextStyle()->SetFontName(u"Georgia");
        head->TextStyle()->SetSize(20);
        strong = AddTemplate(style.get(), "Strong", rvstkText);
        strong->SetValidTextProperties({rvfiColor});
        strong->TextStyle()->SetColor(0xFFFF0000);
        style->ParaStyles()->GetItem(0)->SetStyleTemplateId(body->Id());
        style->ParaStyles()->GetItem(1)->SetStyleTemplateId(head->Id());
        doc = std::make_unique<TRVTestRootData>(style.get());
        doc->Props.UseStyleTemplates = true;
    }
    void TearDown() override { doc.reset(); }

    // Text style 3 as a body paragraph gives it: Verdana, plus Fn applied on top.
    TFontInfo* BodyText() {
        TFontInfo* t = style->TextStyles()->GetItem(3);
        t->SetFontName(u"Verdana");
        t->SetParaStyleTemplateId(body->Id());
        return t;
    }
    // Adds "x" in text style 3 to a paragraph of style ParaNo and resolves it.
    TFontInfo* Resolve(Integer ParaNo) {
        doc->AddNL(u"x", 3, ParaNo);
        Integer r = doc->GetItemStyle(doc->ItemCount() - 1);
        EXPECT_EQ(doc->GetItem(doc->ItemCount() - 1)->StyleNo, r);
        return style->TextStyles()->GetItem(r);
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TRVTestRootData> doc;
    TRVStyleTemplate *body = nullptr, *head = nullptr, *strong = nullptr;
};

TEST_F(TemplateFixture, MovingToAnotherParagraphTemplateTakesItsPropertiesAndKeepsOwnOnes) {
    BodyText()->SetStyle({fmx::fsBold});  // the text's own formatting
    TFontInfo* r = Resolve(1);
    EXPECT_EQ(r->FontName(), u"Georgia");
    EXPECT_FLOAT_EQ(r->Size(), 20);
    EXPECT_EQ(r->Style(), (fmx::TFontStyles{fmx::fsBold}));
    EXPECT_EQ(r->ParaStyleTemplateId(), head->Id());
    EXPECT_EQ(r->StyleTemplateId(), -1);
    EXPECT_EQ(doc->AddedStyles, 1);
    // The original style is untouched.
    EXPECT_EQ(style->TextStyles()->GetItem(3)->FontName(), u"Verdana");
}

TEST_F(TemplateFixture, OwnFontSurvivesTheMove) {
    BodyText()->SetFontName(u"Courier New");  // differs from what Body gives
    TFontInfo* r = Resolve(1);
    EXPECT_EQ(r->FontName(), u"Courier New");
    EXPECT_FLOAT_EQ(r->Size(), 20);
}

TEST_F(TemplateFixture, StaleModifiedSetIsRecomputedBeforeTheMove) {
    // The style claims its font as its own although it is exactly what Body gives: the claim is
    // recomputed against the current templates, so the heading's font wins.
    BodyText()->SetModifiedProperties({rvfiFontName});
    TFontInfo* r = Resolve(1);
    EXPECT_EQ(r->FontName(), u"Georgia");
}

TEST_F(TemplateFixture, TextTemplateStaysAndIsAppliedFirst) {
    TFontInfo* t = BodyText();
    t->SetStyleTemplateId(strong->Id());
    t->SetColor(0xFFFF0000);
    TFontInfo* r = Resolve(1);
    EXPECT_EQ(r->StyleTemplateId(), strong->Id());
    EXPECT_EQ(r->Color(), 0xFFFF0000u);
    EXPECT_EQ(r->FontName(), u"Georgia");
    EXPECT_EQ(r->ParaStyleTemplateId(), head->Id());
}

TEST_F(TemplateFixture, ParagraphTemplateUsedAsTextTemplateIsNormalised) {
    // Text style 3 already sits on Head paragraphs but also names Head as its own template.
    TFontInfo* t = style->TextStyles()->GetItem(3);
    t->SetFontName(u"Georgia");
    t->SetSize(20);
    t->SetParaStyleTemplateId(head->Id());
    t->SetStyleTemplateId(head->Id());
    TFontInfo* r = Resolve(1);
    EXPECT_NE(r, t);
    EXPECT_EQ(r->StyleTemplateId(), -1);
    EXPECT_EQ(r->ParaStyleTemplateId(), head->Id());
    EXPECT_EQ(r->FontName(), u"Georgia");
    EXPECT_FLOAT_EQ(r->Size(), 20);
}

TEST_F(TemplateFixture, BackToTheFirstTemplateFindsAnEqualStyle) {
    BodyText()->SetStyle({fmx::fsItalic});
    TFontInfo* moved = Resolve(1);
    Integer movedNo = doc->GetItem(0)->StyleNo;
    EXPECT_EQ(moved->FontName(), u"Georgia");
    // The item goes back to a Body paragraph: the result equals style 3, which is found, not
    // added again.
    doc->GetItem(0)->ParaNo = 0;
    EXPECT_EQ(doc->GetItemStyle(0), 3);
    EXPECT_EQ(doc->GetItem(0)->StyleNo, 3);
    EXPECT_NE(movedNo, 3);
    EXPECT_EQ(doc->AddedStyles, 1);
}

// ---------------------------------------------------------------- alert sound

class BeeperScope {
public:
    BeeperScope() : saved_(os::SetBeeper([this] { ++Count; })) {}
    ~BeeperScope() { os::SetBeeper(saved_); }
    int Count = 0;

private:
    os::TBeeper saved_;
};

TEST(DocumentBeep, SoundsOnlyWhenTheStyleSheetAsksForIt) {
    BeeperScope beeper;
    auto style = MakeStyle();
    TRVTestRootData doc(style.get());
    EXPECT_TRUE(style->UseSound());  // sound is on in a new style sheet
    style->SetUseSound(false);
    doc.Beep();
    EXPECT_EQ(beeper.Count, 0);
    style->SetUseSound(true);
    doc.Beep();
    EXPECT_EQ(beeper.Count, 1);
    TRVTestRootData noStyle;
    noStyle.Beep();
    EXPECT_EQ(beeper.Count, 1);
}

TEST(DocumentBeep, DesktopSoundIsSilentOnTheOffscreenPlatform) {
    BeeperScope counting;
    // The empty player restores the desktop's sound and answers the player it replaces.
    os::TBeeper replaced = os::SetBeeper({});
    ASSERT_TRUE(replaced);
    // The desktop's bell: on the offscreen platform it returns at once, unheard, and the player
    // that was replaced is not asked.
    os::MessageBeep();
    EXPECT_EQ(counting.Count, 0);
    replaced();
    EXPECT_EQ(counting.Count, 1);
    // Put back, the counting player hears the next alert.
    os::SetBeeper(replaced);
    os::MessageBeep();
    EXPECT_EQ(counting.Count, 2);
}

// ---------------------------------------------------------------- thumbnail cache

class TThumbPicture : public TCustomRVItemInfo, public IRVThumbnailOwner {
public:
    explicit TThumbPicture(TCustomRVData* d = nullptr) : TCustomRVItemInfo(d) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TThumbPicture)
    void FreeThumbnailForCache() override { ++Freed; }
    int Freed = 0;
};

TEST(ThumbnailCache, ReleasedPictureLeavesTheRootCache) {
    TRVTestRootData doc;
    TRVThumbnailCache* cache = doc.Props.GetThumbnailCache();
    EXPECT_EQ(doc.Props.GetThumbnailCache(), cache);
    cache->MaxCount = 1;
    auto* first = new TThumbPicture(&doc);
    doc.AddItem(u"", first);
    auto* second = new TThumbPicture(&doc);
    doc.AddItem(u"", second);
    cache->AddThumbnail(first);
    doc.DeleteItems(0, 1);
    EXPECT_EQ(cache->Count(), 0);
    // Were the freed picture still listed, the full cache would ask it to drop its thumbnail.
    cache->AddThumbnail(second);
    EXPECT_EQ(cache->Count(), 1);
    EXPECT_EQ(second->Freed, 0);
    doc.Clear();
    EXPECT_EQ(cache->Count(), 0);
}

TEST(ThumbnailCache, ReleasingItemsCreatesNoCacheAndClearingKeepsThumbnails) {
    TRVTestRootData doc;
    doc.AddItem(u"", new TThumbPicture(&doc));
    doc.Clear();
    EXPECT_EQ(doc.Props.ExistingThumbnailCache(), nullptr);

    auto* pic = new TThumbPicture(&doc);
    doc.AddItem(u"", pic);
    doc.Props.GetThumbnailCache()->AddThumbnail(pic);
    doc.Props.ClearThumbnailCache();
    EXPECT_EQ(doc.Props.ExistingThumbnailCache()->Count(), 0);
    EXPECT_EQ(pic->Freed, 0);
    TRVGraphicCache* g = doc.Props.GetGraphicCache();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(doc.Props.GetGraphicCache(), g);
}

// ---------------------------------------------------------------- print fields

class TPrintField : public TCustomRVItemInfo {
public:
    explicit TPrintField(TCustomRVData* d = nullptr) : TCustomRVItemInfo(d) { StyleNo = -209; }
    RV_ITEM_CLASS(TPrintField)
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        return Prop == rvbpIsPrintField || TCustomRVItemInfo::GetBoolValue(Prop);
    }
};

// A root that owns its print-field list, as the viewer's document does.
class TPrintRoot : public TRVTestRootData {
public:
    ~TPrintRoot() override { Clear(); }
    rtl::TList* GetPrintFieldList(bool AllowCreate) override {
        if (!List && AllowCreate) {
            List = std::make_unique<rtl::TList>();
            ++Created;
        }
        return List.get();
    }
    void DestroyPrintFieldList() override { List.reset(); }
    std::unique_ptr<rtl::TList> List;
    int Created = 0;
};

TEST(PrintFieldList, AddedFieldsAreListedInOrderAndTheLastOneDestroysTheList) {
    TPrintRoot doc;
    doc.AddNL(u"a", 0, 0);
    EXPECT_EQ(doc.List, nullptr);  // text is no print field
    auto* f1 = new TPrintField(&doc);
    doc.AddItem(u"", f1);
    auto* note = new TTestNoteItem(&doc);
    doc.AddItem(u"", note);
    auto* f2 = new TPrintField(&note->Doc);
    note->Doc.AddItem(u"", f2);  // a sub-document registers in the root's list
    ASSERT_NE(doc.List, nullptr);
    ASSERT_EQ(doc.List->Count(), 2);
    EXPECT_EQ(doc.List->Get(0), f1);
    EXPECT_EQ(doc.List->Get(1), f2);
    // Registering again (as after an append) lists nothing twice.
    doc.DoOnAddSpecialItem(1);
    EXPECT_EQ(doc.List->Count(), 2);
    // An item added as it is is not registered, and releasing it leaves the list alone.
    doc.AddItemAsIs(u"", new TPrintField(&doc));
    EXPECT_EQ(doc.List->Count(), 2);
    doc.DeleteItems(3, 1);
    EXPECT_EQ(doc.List->Count(), 2);

    doc.DeleteItems(1, 1);
    ASSERT_NE(doc.List, nullptr);
    EXPECT_EQ(doc.List->Count(), 1);
    note->Doc.Clear();
    EXPECT_EQ(doc.List, nullptr);
    EXPECT_EQ(doc.Created, 1);
}

// A root that owns no lists (the base answers none at the top).
class TListlessRoot : public TRVTestRootData {
public:
    ~TListlessRoot() override { Clear(); }
    TRVSeqList* GetSeqList(bool) override { return nullptr; }
    rtl::TList* GetPrintFieldList(bool) override { return nullptr; }
    TRVMarkerList* GetMarkers(bool) override { return nullptr; }
};

TEST(PrintFieldList, DocumentsWithoutAnOwnerOfTheListRegisterNothing) {
    TListlessRoot doc;
    doc.AddItem(u"", new TPrintField(&doc));
    EXPECT_EQ(doc.GetPrintFieldList(true), nullptr);
    EXPECT_EQ(doc.GetSeqList(true), nullptr);
    EXPECT_EQ(doc.GetMarkers(true), nullptr);
    doc.Clear();
}

// ---------------------------------------------------------------- document objects

class TNoteDocObject : public TRVDocObject {
public:
    String ClassName() const override { return u"TNoteDocObject"; }
    const rtl::TPropList& PublishedProperties() const override {
        static const rtl::TPropList props = rtl::InheritProperties(
            TRVDocObject::PublishedProperties(),
            {rtl::StringProperty<TNoteDocObject>(u"Text", &TNoteDocObject::Text, &TNoteDocObject::SetText)});
        return props;
    }
    void Assign(const rtl::TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TNoteDocObject*>(Source)) FText = s->FText;
        TRVDocObject::Assign(Source);
    }
    const String& Text() const { return FText; }
    void SetText(const String& v) { FText = v; }

private:
    String FText;
};

class TCountedNote : public TNoteDocObject {
public:
    String ClassName() const override { return u"TCountedNote"; }
    const rtl::TPropList& PublishedProperties() const override {
        static const rtl::TPropList props = rtl::InheritProperties(
            TNoteDocObject::PublishedProperties(),
            {rtl::IntegerProperty<TCountedNote>(u"Num", &TCountedNote::Num, &TCountedNote::SetNum, 0)});
        return props;
    }
    void Assign(const rtl::TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TCountedNote*>(Source)) FNum = s->FNum;
        TNoteDocObject::Assign(Source);
    }
    Integer Num() const { return FNum; }
    void SetNum(Integer v) { FNum = v; }

private:
    Integer FNum = 0;
};

class TOtherDocObject : public TRVDocObject {
public:
    String ClassName() const override { return u"TOtherDocObject"; }
};

struct RegisteredDocObjects {
    RegisteredDocObjects() {
        RVRegisterDocObjectClassGroup();
        rtl::RegisterClass<TNoteDocObject>();
        rtl::RegisterClass<TCountedNote>();
    }
    ~RegisteredDocObjects() {
        rtl::UnRegisterClass(rtl::ClassOf<TNoteDocObject>());
        rtl::UnRegisterClass(rtl::ClassOf<TCountedNote>());
    }
};

TEST(DocObjects, FirstObjectOfAClassOrADescendant) {
    TRVDocObjectCollection objects;
    EXPECT_EQ(objects.GetFirstObject<TNoteDocObject>(false), nullptr);
    EXPECT_EQ(objects.Count(), 0);
    auto* counted = objects.GetFirstObject<TCountedNote>(true);
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(objects.Count(), 1);
    EXPECT_EQ(counted->Collection(), &objects);
    // A descendant answers for its ancestor class; the ancestor does not answer for it.
    EXPECT_EQ(objects.GetFirstObject<TNoteDocObject>(true), counted);
    EXPECT_EQ(objects.GetFirstObject<TRVDocObject>(false), counted);
    EXPECT_EQ(objects.GetFirstObject<TOtherDocObject>(false), nullptr);
    auto* other = objects.GetFirstObject<TOtherDocObject>(true);
    EXPECT_EQ(objects.Count(), 2);
    EXPECT_EQ(objects.GetItem(1), other);
    EXPECT_EQ(objects.GetFirstObject<TOtherDocObject>(true), other);
    EXPECT_EQ(objects.Count(), 2);
}

TEST(DocObjects, AssignMakesObjectsOfTheSameClasses) {
    RegisteredDocObjects reg;
    TRVDocObjectCollection source;
    auto* a = new TNoteDocObject;
    a->SetText(u"first");
    a->SetCollection(&source);
    auto* b = new TCountedNote;
    b->SetText(u"second");
    b->SetNum(7);
    b->SetCollection(&source);
    source.Add();  // a plain document object

    TRVDocObjectCollection dest;
    dest.GetFirstObject<TCountedNote>(true)->SetNum(99);  // replaced by the copy
    dest.Assign(&source);
    ASSERT_EQ(dest.Count(), 3);
    EXPECT_EQ(dest.GetItem(0)->ClassName(), u"TNoteDocObject");
    EXPECT_EQ(static_cast<TNoteDocObject*>(dest.GetItem(0))->Text(), u"first");
    ASSERT_EQ(dest.GetItem(1)->ClassName(), u"TCountedNote");
    EXPECT_EQ(static_cast<TCountedNote*>(dest.GetItem(1))->Text(), u"second");
    EXPECT_EQ(static_cast<TCountedNote*>(dest.GetItem(1))->Num(), 7);
    EXPECT_EQ(dest.GetItem(2)->ClassName(), u"TRVDocObject");
    EXPECT_NE(dest.GetItem(1), b);
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(dest.UpdateCount(), 0);

    // An object of a class nobody registered cannot be recreated.
    (new TOtherDocObject)->SetCollection(&source);
    EXPECT_THROW(dest.Assign(&source), rtl::EClassNotFound);
    EXPECT_EQ(dest.UpdateCount(), 0);
}

TEST(DocObjects, RegistrationMakesTheBaseClassFindableOnce) {
    RVRegisterDocObjectClassGroup();
    RVRegisterDocObjectClassGroup();
    ASSERT_NE(rtl::GetClass(u"TRVDocObject"), nullptr);
    EXPECT_EQ(rtl::GetClass(u"TRVDocObject")->Create()->ClassName(), u"TRVDocObject");
}

// The form RVF stores them in: the collection wrapped in a collection builder, written as one
// collection value.
TEST(DocObjects, ComponentStreamRoundTripKeepsClassesAndData) {
    RegisteredDocObjects reg;
    TRVDocObjectCollection objects;
    auto* note = objects.GetFirstObject<TNoteDocObject>(true);
    note->SetText(u"hi");
    auto* counted = new TCountedNote;
    counted->SetNum(300);
    counted->SetCollection(&objects);

    rtl::TBytesStream out;
    {
        TRVWriter w(&out, 4096);
        TRVCollectionBuilder builder(nullptr, &objects);
        w.WriteCollection(&builder);
    }
    EXPECT_EQ(out.Bytes(),
              "\x0E"
              "\x01\x0DItemClassName\x06\x0ETNoteDocObject\x09Item.Text\x06\x02hi\x00"
              "\x01\x0DItemClassName\x06\x0CTCountedNote\x08Item.Num\x03\x2C\x01\x00"
              "\x00"s);

    TRVDocObjectCollection back;
    back.GetFirstObject<TRVDocObject>(true);  // cleared by the read
    rtl::TBytesStream in(out.Bytes());
    rtl::TReader r(&in, 4096);
    TRVCollectionBuilder builder(nullptr, &back);
    ASSERT_EQ(r.ReadValue(), rtl::vaCollection);
    r.ReadCollection(&builder);
    builder.BuildCollection();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetFirstObject<TNoteDocObject>(false), back.GetItem(0));
    EXPECT_EQ(static_cast<TNoteDocObject*>(back.GetItem(0))->Text(), u"hi");
    ASSERT_EQ(back.GetItem(1)->ClassName(), u"TCountedNote");
    EXPECT_EQ(static_cast<TCountedNote*>(back.GetItem(1))->Num(), 300);
}

// ---------------------------------------------------------------- text encoders

TEST(RTFEscape, ByteTable) {
    struct Case {
        std::string in;
        bool raw, nbsp, hex, quotes;
        std::string out;
    } cases[] = {
        {"a\\b{c}", false, false, false, false, "a\\\\b\\{c\\}"},
        {"a\\b{c}", true, false, false, false, "a\\b{c}"},
        {"a\\b{c}", false, false, true, false, "a\\'5cb\\'7bc\\'7d"},
        {"\x01\x1F\x7F\x80\xFF", false, false, false, false, "\\'01\\'1f\x7F\\'80\\'ff"},
        {"\x01\x80", true, false, false, false, "\\'01\\'80"},
        {"x\xA0y", false, false, false, false, "x\\'a0y"},
        {"x\xA0y", false, true, false, false, "x\\~y"},
        {"say \"hi\"", false, false, false, true, "say \\\\\"hi\\\\\""},
        {"say \"hi\"", true, false, false, true, "say \"hi\""},
        {"", false, false, false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RVEscapeRTFString(c.in, c.raw, c.nbsp, c.hex, c.quotes), c.out) << c.in;
}

TEST(DocParamsEncoders, CorePropertiesUseTheSharedXMLEncoders) {
    TRVDocParameters p;
    p.Author = u"O'Neil \"Q\"";
    p.Title = u"a\x01" u"b";
    p.Comments = u"it's \"x\"\tend";
    rtl::TBytesStream s;
    p.SaveOOXMLCoreProperties(&s);
    EXPECT_EQ(s.Bytes(),
              "<dc:creator>O&apos;Neil &quot;Q&quot;</dc:creator><dc:title>a?b</dc:title>"
              "<dc:description>it's \"x\"\tend</dc:description>");
}

TEST(DocParamsEncoders, RTFInfoEntriesEscapeThroughTheSharedEncoder) {
    TRVDocParameters p;
    p.Title = u"{a}\\b";
    rtl::TBytesStream s;
    p.SaveToRTF(&s, true);
    EXPECT_NE(s.Bytes().find("{\\info{\\title \\{a\\}\\\\b}}\r\n"), std::string::npos) << s.Bytes();
}

}  // namespace
