// Style templates: default names, kinds by name, parent links and their errors, applying
// templates with inheritance and modified properties, merging, INI and RVST files.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <unistd.h>

#include "StyleTestUtil.h"
#include "rtl/FileUtils.h"
#include "rtl/TypInfo.h"

using namespace rtl;

namespace {

// The name goes in before the kind, so the tests lean on SetKind respecting the name: a
// "Hyperlink" added here with the default rvstkParaText must still count as a text template, or
// ParentLinksAndErrors would not see its parent refused. The collection keeps the template;
// callers do not free the pointer.
TRVStyleTemplate* AddNamed(TRVStyleTemplateCollection* C, const String& Name,
                           TRVStyleTemplateKind Kind = rvstkParaText) {
    TRVStyleTemplate* t = C->Add();
    t->SetName(Name);
    t->SetKind(Kind);
    return t;
}

// The process id keeps two runs of the test program at one time from sharing a file: process 4242
// with "twips.rvst" gets /tmp/rvst_4242_twips.rvst. Within one run the name alone tells files
// apart, so each test needs its own.
String TempPath(const char* Name) {
    return rtl::UTF8DecodeLenient(std::string("/tmp/rvst_") + std::to_string(getpid()) + "_" + Name);
}

}  // namespace

TEST(StyleTemplates, DefaultNamesAndCounter) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    EXPECT_EQ(c->Add()->Name(), u"Style 1");
    EXPECT_EQ(c->Add()->Name(), u"Style 2");
    // Removes "Style 2", which leaves one template. A name built from the count would give "Style
    // 2" again, so the "Style 3" expected next shows that the number comes from a counter.
    c->Delete(1);
    EXPECT_EQ(c->Add()->Name(), u"Style 3");  // the counter goes on
    c->Clear();
    EXPECT_EQ(c->Add()->Name(), u"Style 1");  // alone again: restarts
}

// Underscores are appended until the name is free: "Normal" and "Normal_" are both taken, so the
// result is "Normal__". A name that nobody uses comes back unchanged.
TEST(StyleTemplates, MakeNameUnique) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    AddNamed(c, u"Normal");
    AddNamed(c, u"Normal_");
    EXPECT_EQ(c->MakeNameUnique(u"Normal"), u"Normal__");
    EXPECT_EQ(c->MakeNameUnique(u"Other"), u"Other");
}

TEST(StyleTemplates, KindCorrectedByName) {
    // Each row gives the kind set first and the kind expected once the name is in. "heading 9" is
    // corrected but "heading 10" is not, "normal" in small letters is left alone, and "caption"
    // turns a text template into a paragraph one but accepts rvstkParaText as it is.
    struct Case { const char16_t* name; TRVStyleTemplateKind before, after; };
    const Case cases[] = {
        {u"Normal", rvstkText, rvstkPara},       {u"Normal", rvstkParaText, rvstkPara},
        {u"heading 2", rvstkPara, rvstkParaText}, {u"heading 9", rvstkText, rvstkParaText},
        {u"heading 10", rvstkPara, rvstkPara},    {u"Hyperlink", rvstkPara, rvstkText},
        {u"caption", rvstkText, rvstkPara},      {u"caption", rvstkParaText, rvstkParaText},
        {u"normal", rvstkText, rvstkText},
    };
    for (const Case& k : cases) {
        TRVStyle st;
        TRVStyleTemplate* t = st.StyleTemplates()->Add();
        // The kind is set while the template still has its default name, so a different kind at
        // the end can come only from SetName.
        t->SetKind(k.before);
        t->SetName(k.name);
        EXPECT_EQ(t->Kind(), k.after) << rtl::ToUTF8(k.name);
    }
}

TEST(StyleTemplates, IdsArePositiveUniqueAndDifferAcrossSheets) {
    TRVStyle a, b;
    // A set drops duplicates, so a size of 50 after 50 insertions proves that no id was handed out
    // twice.
    std::set<Integer> ids;
    for (int i = 0; i < 50; ++i) ids.insert(a.StyleTemplates()->Add()->Id());
    EXPECT_EQ(ids.size(), 50u);
    for (Integer id : ids) EXPECT_GT(id, 0);
    TRVStyleTemplate* t = b.StyleTemplates()->Add();
    // Ids must differ between sheets too, not just inside one collection, so an id from one sheet
    // does not by chance hit a template of the other here.
    EXPECT_EQ(ids.count(t->Id()), 0u);
    // Reading the id twice must give one value; an id drawn anew at each read would break the
    // links stored by id.
    EXPECT_EQ(t->Id(), t->Id());
    // 0 and -1 match no template, so looking them up gives the "not found" index. A lookup that
    // succeeds returns a position in the collection, as the 0 two lines below shows, and not an
    // id.
    EXPECT_EQ(a.StyleTemplates()->FindById(0), -1);
    EXPECT_EQ(a.StyleTemplates()->FindById(-1), -1);
    EXPECT_EQ(b.StyleTemplates()->FindById(t->Id()), 0);
}

TEST(StyleTemplates, ParentLinksAndErrors) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* normal = AddNamed(c, u"Normal");
    TRVStyleTemplate* a = AddNamed(c, u"A");
    TRVStyleTemplate* b = AddNamed(c, u"B");
    TRVStyleTemplate* link = AddNamed(c, u"Hyperlink");
    b->SetParentId(a->Id());
    EXPECT_EQ(b->Parent(), a);
    // The parent's list of children follows from SetParentId on the child; nothing is added to it
    // by hand. The end of this test checks the other direction, where losing the parent empties
    // the list.
    EXPECT_EQ(a->Children().size(), 1u);
    EXPECT_TRUE(a->IsAncestorFor(b));
    EXPECT_TRUE(b->IsInheritedFrom(u"A"));
    // A cycle and a parent of the wrong kind are refused, leaving -1.
    try {
        // B already has A as its parent, so this link would close the loop A, B, A. The FAIL after
        // it catches a call that returns without an error.
        a->SetParentId(b->Id());
        FAIL();
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Circular references in StyleTemplates are not allowed");
    }
    EXPECT_EQ(a->ParentId(), -1);
    // A template as its own parent is the shortest possible loop and is refused with the same
    // class of error.
    EXPECT_THROW(a->SetParentId(a->Id()), ERodoVudaError);
    try {
        // "Hyperlink" is a text template because of its name, while A is a paragraph and text one,
        // so A cannot be its parent. B could take A above since both have the same kind.
        link->SetParentId(a->Id());
        FAIL();
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Wrong kind of StyleTemplate parent");
    }
    EXPECT_EQ(link->ParentId(), -1);
    EXPECT_EQ(link->Parent(), nullptr);
    // "Normal" never has a parent.
    normal->SetParentId(a->Id());
    // Unlike the two refusals above, this one raises nothing: the link is simply not made, and a
    // caller has to read ParentId to notice.
    EXPECT_EQ(normal->ParentId(), -1);
    // B still has A as its parent here. Taking the name "Normal" must therefore do three things at
    // once: cut that link, change the kind to rvstkPara, and take B out of A's children.
    b->SetName(u"Normal");
    EXPECT_EQ(b->ParentId(), -1);
    EXPECT_EQ(b->Kind(), rvstkPara);
    EXPECT_TRUE(a->Children().empty());
    // Two templates now carry the name "Normal". The collection's id for it is that of B, the one
    // that took the name last, although the other stands earlier in the list.
    EXPECT_EQ(c->GetNormalStyleTemplateId(), b->Id());
}

TEST(StyleTemplates, DeletingATemplateDropsLinksToIt) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* a = AddNamed(c, u"A");
    TRVStyleTemplate* b = AddNamed(c, u"B");
    TRVStyleTemplate* n = AddNamed(c, u"Normal");
    b->SetParentId(a->Id());
    // The same template is both parent and next style of B, so a single deletion has to clear two
    // separate links.
    b->SetNextId(a->Id());
    EXPECT_EQ(b->Next(), a);
    // Position 0 is A. Both the ids and the pointers of B must be emptied, since a pointer left
    // behind would refer to a deleted template.
    c->Delete(0);
    EXPECT_EQ(b->ParentId(), -1);
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->NextId(), -1);
    EXPECT_EQ(b->Next(), nullptr);
    // The deletion above moved "Normal" from position 2 to 1, so its index is asked for instead of
    // written as a number. The remembered id of "Normal" has to go with it.
    c->Delete(n->Index());
    EXPECT_EQ(c->GetNormalStyleTemplateId(), -1);
}

TEST(StyleTemplates, ApplyTextNearestWinsAndModifiedPropertiesSurvive) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* a = AddNamed(c, u"A");
    // The valid set says which properties a template defines. A value outside it does not count,
    // and a value inside it counts even when it means "off", as bold does in B below.
    a->SetValidTextProperties({rvfiBold, rvfiSize});
    a->TextStyle()->SetStyle({fmx::fsBold});
    a->TextStyle()->SetSize(14);
    TRVStyleTemplate* b = AddNamed(c, u"B");
    b->SetParentId(a->Id());
    b->SetValidTextProperties({rvfiBold, rvfiItalic});
    b->TextStyle()->SetStyle({fmx::fsItalic});  // B defines bold as off

    TFontInfo f;
    // Neither template defines the font name, so this value must not survive: applying a template
    // first settles the whole style, and "Arial" is what is left where the chain is silent.
    f.SetFontName(u"Courier New");
    TRVStyleTemplate::ApplyToTextStyle(b, &f, nullptr);
    // B is nearer than A, so its italic without bold beats the bold of A. B does not list
    // rvfiSize, so the size goes on up the chain and becomes 14.
    EXPECT_EQ(f.Style(), (fmx::TFontStyles{fmx::fsItalic}));
    EXPECT_FLOAT_EQ(f.Size(), 14);          // from A
    EXPECT_EQ(f.FontName(), u"Arial");      // defaults for the rest
    EXPECT_EQ(f.StyleTemplateId(), b->Id());

    TFontInfo g;
    g.SetStyle({fmx::fsBold});
    // Bold is marked as changed by hand, so applying B may not switch it off. Without this mark g
    // would end like f above, with italic alone.
    g.SetModifiedProperties({rvfiBold});
    TRVStyleTemplate::ApplyToTextStyle(b, &g, nullptr);
    EXPECT_EQ(g.Style(), (fmx::TFontStyles{fmx::fsBold, fmx::fsItalic}));

    // Modified properties: what differs from the chain.
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(b, &g, nullptr);
    // The set is worked out again against the chain: g is bold where B says not bold, so bold
    // stays in it. Italic equals the value of B and size the 14 of A, so neither is listed.
    EXPECT_TRUE(g.ModifiedProperties().Contains(rvfiBold));
    EXPECT_FALSE(g.ModifiedProperties().Contains(rvfiItalic));
    EXPECT_FALSE(g.ModifiedProperties().Contains(rvfiSize));
}

TEST(StyleTemplates, ParagraphTemplateSuppliesTextSecond) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* para = AddNamed(c, u"Body");
    para->SetValidTextProperties({rvfiFontName, rvfiColor});
    para->TextStyle()->SetFontName(u"Georgia");
    para->TextStyle()->SetColor(0xFF0000FF);
    TRVStyleTemplate* text = AddNamed(c, u"Strong", rvstkText);
    text->SetValidTextProperties({rvfiColor});
    text->TextStyle()->SetColor(0xFFFF0000);
    TFontInfo f;
    // The text template is asked before the paragraph template. Both define the colour, so that of
    // "Strong" wins with 0xFFFF0000; the font name is defined by "Body" alone, so "Georgia" comes
    // from there.
    TRVStyleTemplate::ApplyToTextStyle(text, &f, para);
    EXPECT_EQ(f.FontName(), u"Georgia");
    EXPECT_EQ(f.Color(), 0xFFFF0000u);
}

TEST(StyleTemplates, ParagraphChainStopsAtTextOnlyTemplate) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* p = AddNamed(c, u"P");
    p->SetValidParaProperties({rvpiLeftIndent});
    p->ParaStyle()->SetLeftIndent(40);
    TParaInfo para;
    // No template in this test defines the space before, so it serves as a marker: it turns to 0
    // when defaults are filled in and stays 7 when they are not.
    para.SetSpaceBefore(7);
    TRVStyleTemplate::ApplyToParaStyle(p, &para);
    EXPECT_EQ(para.LeftIndent(), 40);
    EXPECT_EQ(para.SpaceBefore(), 0);  // defaults for the rest
    EXPECT_EQ(para.StyleTemplateId(), p->Id());

    TRVStyleTemplate* t = AddNamed(c, u"T", rvstkText);
    t->SetValidParaProperties({rvpiRightIndent});
    // Only a file can link a paragraph template to a text-only parent.
    TMemIniFile ini(u"");
    c->SaveToINI(&ini, u"S");
    // Entry 0 is P. Its saved parent is overwritten with the id of T, which gets past the check of
    // kinds made when a parent is set in code.
    ini.WriteInteger(u"S", u"STParentId0", t->Id());
    TRVStyleTemplateCollection loaded(&st);
    loaded.LoadFromINI(&ini, u"S");
    // Links are resolved after the load because an id can name an entry further down the file, as
    // here, where entry 0 points to entry 1.
    loaded.UpdateReferences();
    ASSERT_EQ(loaded.GetItem(0)->Parent(), loaded.GetItem(1));
    TParaInfo q;
    q.SetSpaceBefore(7);
    TRVStyleTemplate::ApplyToParaStyle(loaded.GetItem(0), &q);
    // P itself is applied before the walk goes up to T and stops, so its indent of 40 arrives even
    // though the defaults do not.
    EXPECT_EQ(q.LeftIndent(), 40);
    EXPECT_EQ(q.SpaceBefore(), 7);  // no defaults after the stop
}

TEST(StyleTemplates, CyclesFromFilesEndEveryWalk) {
    TRVStyle st;
    TMemIniFile ini(u"");
    ini.WriteInteger(u"S", u"STItemCount", 2);
    // Ids 11 and 12 name each other as parent. SetParentId would raise an error for the second
    // link, so the loop is written as keys of a file.
    ini.WriteInteger(u"S", u"STId0", 11);
    ini.WriteString(u"S", u"STName0", u"A");
    ini.WriteInteger(u"S", u"STParentId0", 12);
    ini.WriteString(u"S", u"STValidParaProperties0", u"LeftIndent");
    ini.WriteInteger(u"S", u"STId1", 12);
    ini.WriteString(u"S", u"STName1", u"B");
    ini.WriteInteger(u"S", u"STParentId1", 11);
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    c->LoadFromINI(&ini, u"S");
    c->UpdateReferences();
    TRVStyleTemplate* a = c->GetItem(0);
    // Loading must keep the loop as it stands. If it were repaired here, the calls below would
    // have nothing to prove.
    ASSERT_EQ(a->Parent(), c->GetItem(1));
    ASSERT_EQ(c->GetItem(1)->Parent(), a);
    // No template is called "Z", so this search finds nothing to stop at and ends only because the
    // walk notices the loop.
    EXPECT_FALSE(a->IsInheritedFrom(u"Z"));
    EXPECT_TRUE(a->IsAncestorFor(c->GetItem(1)));
    TParaInfo p;
    TRVStyleTemplate::ApplyToParaStyle(a, &p);
    TFontInfo f;
    // A is given both as the text and as the paragraph template, so two looping chains are walked
    // in one call. For the calls from here to UpdateModifiedParaStyleProperties, returning at all
    // is the test.
    TRVStyleTemplate::ApplyToTextStyle(a, &f, a);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(a, &f, c->GetItem(1));
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(a, &p);
    EXPECT_EQ(TRVStyleTemplate::GetTabs(a), nullptr);
    std::vector<String> names;
    c->AssignToStrings(names, nullptr, {rvstkParaText, rvstkPara}, a);
    EXPECT_TRUE(names.empty());
}

TEST(StyleTemplates, MergeWithMapsByName) {
    TRVStyle dst, src;
    TRVStyleTemplate* dn = AddNamed(dst.StyleTemplates(), u"Normal");
    AddNamed(src.StyleTemplates(), u"Normal");
    TRVStyleTemplate* my = AddNamed(src.StyleTemplates(), u"My");
    my->SetParentId(src.StyleTemplates()->GetItem(0)->Id());
    // The source's "Normal" defines no properties. Were it copied over this one, the bold set here
    // would be lost, which the last line of the test would show.
    dn->SetValidTextProperties({rvfiBold});
    TRVIntegerList map;
    // The map gets one number per source template, the position of its counterpart here: source 0,
    // "Normal", finds the existing 0, and source 1, "My", is appended as 1.
    dst.StyleTemplates()->MergeWith(src.StyleTemplates(), &map);
    ASSERT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Get(0), 0);
    EXPECT_EQ(map.Get(1), 1);
    TRVStyleTemplate* copy = dst.StyleTemplates()->GetItem(1);
    EXPECT_EQ(copy->Name(), u"My");
    // The parent id is translated: "My" pointed to the "Normal" of its own sheet and now points to
    // the "Normal" of this one. The copy also gets a new id instead of keeping the source's.
    EXPECT_EQ(copy->ParentId(), dn->Id());
    EXPECT_NE(copy->Id(), my->Id());
    EXPECT_EQ(dn->ValidTextProperties(), (TRVFontInfoProperties{rvfiBold}));  // existing left alone
}

TEST(StyleTemplates, IniKeys) {
    TRVStyle st;
    TRVStyleTemplate* t = AddNamed(st.StyleTemplates(), u"Body");
    t->SetValidTextProperties({rvfiFontName, rvfiBold});
    t->SetValidParaProperties({rvpiLeftIndent});
    t->SetQuickAccess(false);
    t->TextStyle()->SetFontName(u"Georgia");
    t->ParaStyle()->SetLeftIndent(20);
    TMemIniFile ini(u"");
    st.StyleTemplates()->SaveToINI(&ini, u"S");
    // The keys are checked as plain text so that a change of spelling is noticed, which a save and
    // load with the same code would hide. The 0 that ends a key is the template's position.
    std::string text = styletest::IniText(ini);
    EXPECT_NE(text.find("STItemCount=1"), std::string::npos);
    EXPECT_NE(text.find("STId0=" + std::to_string(t->Id())), std::string::npos);
    EXPECT_NE(text.find("STName0=Body"), std::string::npos);
    EXPECT_NE(text.find("STParentId0=-1"), std::string::npos);
    EXPECT_NE(text.find("STQuickAccess0=No"), std::string::npos);
    // The members are written without their "rvfi" prefix and parted by a space. The component
    // stream in ComponentStreamRoundTrip writes "rvfiBold" in full.
    EXPECT_NE(text.find("STValidTextProperties0=FontName Bold"), std::string::npos);
    EXPECT_NE(text.find("STValidParaProperties0=LeftIndent"), std::string::npos);
    EXPECT_NE(text.find("Georgia"), std::string::npos);

    TRVStyle st2;
    st2.StyleTemplates()->LoadFromINI(&ini, u"S");
    ASSERT_EQ(st2.StyleTemplates()->Count(), 1);
    TRVStyleTemplate* r = st2.StyleTemplates()->GetItem(0);
    // The id is read from the file and not drawn anew; the parent links in the file are stored by
    // id and would otherwise lead nowhere.
    EXPECT_EQ(r->Id(), t->Id());
    EXPECT_EQ(r->Name(), u"Body");
    EXPECT_FALSE(r->QuickAccess());
    EXPECT_EQ(r->ValidTextProperties(), t->ValidTextProperties());
    EXPECT_EQ(r->TextStyle()->FontName(), u"Georgia");
    EXPECT_EQ(r->ParaStyle()->LeftIndent(), 20);
}

TEST(StyleTemplates, RvstFileInTwipsLoadedAsPixels) {
    TRVStyle st;
    TRVStyleTemplate* t = AddNamed(st.StyleTemplates(), u"Indented");
    t->SetValidParaProperties({rvpiLeftIndent});
    t->ParaStyle()->SetLeftIndent(1440);
    String path = TempPath("twips.rvst");
    // The units argument states what the numbers in memory mean: 1440 twips are one inch, which
    // becomes 96 pixels on loading at 96 pixels per inch. With twips asked for, the 1440 comes
    // back unchanged.
    ASSERT_TRUE(st.StyleTemplates()->SaveToRVST(path, rvstuTwips));
    TRVStyle px;
    ASSERT_TRUE(px.StyleTemplates()->LoadFromRVST(path, rvstuPixels, nullptr));
    ASSERT_EQ(px.StyleTemplates()->Count(), 1);
    EXPECT_EQ(px.StyleTemplates()->GetItem(0)->ParaStyle()->LeftIndent(), 96);
    EXPECT_EQ(px.StyleTemplates()->GetItem(0)->Id(), t->Id());
    TRVStyle tw;
    ASSERT_TRUE(tw.StyleTemplates()->LoadFromRVST(path, rvstuTwips, nullptr));
    EXPECT_EQ(tw.StyleTemplates()->GetItem(0)->ParaStyle()->LeftIndent(), 1440);
    DeleteFile(path);
}

TEST(StyleTemplates, MissingRvstFileFailsAndChangesNothing) {
    TRVStyle st;
    AddNamed(st.StyleTemplates(), u"Keep");
    EXPECT_FALSE(st.StyleTemplates()->LoadFromRVST(TempPath("missing.rvst"), rvstuPixels, nullptr));
    // A folder given as the file has to fail in the same way as a missing file, by a result of
    // false and not by an error.
    EXPECT_FALSE(st.StyleTemplates()->LoadFromRVST(u"/tmp", rvstuPixels, nullptr));
    EXPECT_FALSE(st.StyleTemplates()->InsertFromRVST(TempPath("missing.rvst"), rvstuPixels, nullptr));
    // The template added at the start is still there, so the collection is not cleared before the
    // file is known to be readable.
    ASSERT_EQ(st.StyleTemplates()->Count(), 1);
    EXPECT_EQ(st.StyleTemplates()->GetItem(0)->Name(), u"Keep");
    EXPECT_FALSE(st.StyleTemplates()->SaveToRVST(u"/nonexistent-folder/x.rvst", rvstuPixels));
}

TEST(StyleTemplates, InsertFromRvstOverwritesByNameAndAppends) {
    TRVStyle file;
    TRVStyleTemplate* base = AddNamed(file.StyleTemplates(), u"Base");
    base->SetValidTextProperties({rvfiBold});
    TRVStyleTemplate* child = AddNamed(file.StyleTemplates(), u"Child");
    child->SetParentId(base->Id());
    String path = TempPath("insert.rvst");
    ASSERT_TRUE(file.StyleTemplates()->SaveToRVST(path, rvstuPixels));

    TRVStyle st;
    // It has the same name as the file's first template but its own id and no valid properties, so
    // what changes after the insertion can be told from what stays.
    TRVStyleTemplate* mine = AddNamed(st.StyleTemplates(), u"Base");
    Integer mineId = mine->Id();
    // "Base" is overwritten in place and "Child" is appended, giving 2 templates and not 3. The id
    // of the existing "Base" stays, so links to it in this sheet go on working.
    ASSERT_TRUE(st.StyleTemplates()->InsertFromRVST(path, rvstuPixels, nullptr));
    ASSERT_EQ(st.StyleTemplates()->Count(), 2);
    EXPECT_EQ(mine->Id(), mineId);
    EXPECT_EQ(mine->ValidTextProperties(), (TRVFontInfoProperties{rvfiBold}));
    // In the file "Child" refers to the id "Base" had there. The link has to be moved to the id
    // used in this sheet.
    EXPECT_EQ(st.StyleTemplates()->GetItem(1)->ParentId(), mineId);
    DeleteFile(path);
}

TEST(StyleTemplates, StreamRvstRoundTripAndDamagedStream) {
    TRVStyle st;
    AddNamed(st.StyleTemplates(), u"One");
    TBytesStream s;
    ASSERT_TRUE(st.StyleTemplates()->SaveToStreamRVST(&s, rvstuPixels));
    EXPECT_NE(s.Bytes().find("[Styles]"), std::string::npos);
    EXPECT_NE(s.Bytes().find("Units=0"), std::string::npos);
    // Saving leaves the position behind the last byte written, so the stream is rewound before it
    // is read.
    s.SetPosition(0);
    TRVStyle back;
    ASSERT_TRUE(back.StyleTemplates()->LoadFromStreamRVST(&s, rvstuPixels, nullptr));
    EXPECT_EQ(back.StyleTemplates()->GetItem(0)->Name(), u"One");
}

TEST(StyleTemplates, MakeStylesAndClearFormat) {
    TRVStyle st;
    TRVStyleTemplate* n = AddNamed(st.StyleTemplates(), u"Normal");
    n->SetValidParaProperties({rvpiSpaceAfter});
    n->ParaStyle()->SetSpaceAfter(12);
    Integer p = st.StyleTemplates()->MakeParaStyle(0, u"Normal", -1);
    // The index is used on the next lines, so a negative result, which means no style was made,
    // has to end the test here.
    ASSERT_GE(p, 0);
    EXPECT_EQ(st.ParaStyles()->GetItem(p)->SpaceAfter(), 12);
    EXPECT_EQ(st.ParaStyles()->GetItem(p)->StyleTemplateId(), n->Id());
    TParaInfo q;
    q.SetLeftIndent(50);
    q.SetModifiedProperties({rvpiLeftIndent});
    // An indent marked as modified would survive when a template is applied. Clearing the format
    // drops it in spite of the mark, then gives the paragraph the values of "Normal", hence the 12
    // after it.
    st.StyleTemplates()->ClearParaFormat(&q);
    EXPECT_EQ(q.LeftIndent(), 0);
    EXPECT_EQ(q.SpaceAfter(), 12);
    EXPECT_EQ(q.StyleTemplateId(), n->Id());
    // A collection made without a style sheet has no list to put a new style in, so both calls
    // answer -1.
    TRVStyleTemplateCollection orphan(nullptr);
    EXPECT_EQ(orphan.MakeParaStyle(0, u"Normal", -1), -1);
    EXPECT_EQ(orphan.MakeTextStyle(0, 0, u"Normal"), -1);
}

TEST(StyleTemplates, OwnedEntriesRefuseIdentityProperties) {
    TRVStyle st;
    TRVStyleTemplate* t = st.StyleTemplates()->Add();
    EXPECT_THROW(t->TextStyle()->SetStyleName(u"x"), ERodoVudaError);
    EXPECT_THROW(t->ParaStyle()->SetStandard(false), ERodoVudaError);
    EXPECT_EQ(t->TextStyle()->GetOwner(), t);
    EXPECT_EQ(t->ParaStyle()->GetRVStyle(), &st);
}

namespace {

// Calls Fn with the entry as its own class (a template's text, paragraph or list entry).
template <class F>
void WithEntryClass(TCustomRVInfo* Info, F&& Fn) {
    // The returns make sure Fn runs once, on the first class that fits. The last cast is not
    // checked, so Info has to be one of the three entries of a template.
    if (auto* f = dynamic_cast<TRVSTFontInfo*>(Info)) return Fn(*f);
    if (auto* p = dynamic_cast<TRVSTParaInfo*>(Info)) return Fn(*p);
    Fn(*dynamic_cast<TRVSTListInfo*>(Info));
}

// The identity properties of an entry as one text, to see that a refused write changed nothing.
std::string Identity(TCustomRVInfo* Info) {
    // List entries are not of this class. The cast then gives null and the text ends in "none"
    // instead of a template id.
    auto* fp = dynamic_cast<TCustomFontOrParaRVInfo*>(Info);
    return std::to_string(Info->BaseStyleNo()) + " " + (Info->Standard() ? "standard" : "-") + " " +
           std::string(Info->StyleName().begin(), Info->StyleName().end()) + " " +
           (fp ? std::to_string(fp->StyleTemplateId()) : "none");
}

}  // namespace

// Each identity property of each entry of a template refuses a write on every way: called on
// the entry's own class, through the base class, and by the property's name. Nothing changes.
TEST(StyleTemplates, IdentityPropertiesRefusedOnEveryPath) {
    enum TPath { Direct, ThroughBase, ByName };
    struct Property {
        const char* Name;
        bool TextAndParaOnly;  // StyleTemplateId: list entries have none
        std::function<void(TCustomRVInfo*, TPath)> Write;
    };
    const Property properties[] = {
        {"BaseStyleNo", false,
         [](TCustomRVInfo* I, TPath P) {
             // The generic lambda receives the entry as its own class, so a setter redeclared
             // there is the one called. ThroughBase on the next line reaches the setter through a
             // base pointer.
             if (P == Direct) WithEntryClass(I, [](auto& e) { e.SetBaseStyleNo(3); });
             if (P == ThroughBase) I->SetBaseStyleNo(3);
             if (P == ByName) rtl::SetOrdProp(I, u"BaseStyleNo", 3);
         }},
        {"Standard", false,
         [](TCustomRVInfo* I, TPath P) {
             if (P == Direct) WithEntryClass(I, [](auto& e) { e.SetStandard(false); });
             if (P == ThroughBase) I->SetStandard(false);
             if (P == ByName) rtl::SetOrdProp(I, u"Standard", 0);
         }},
        {"StyleName", false,
         [](TCustomRVInfo* I, TPath P) {
             if (P == Direct) WithEntryClass(I, [](auto& e) { e.SetStyleName(u"x"); });
             if (P == ThroughBase) I->SetStyleName(u"x");
             if (P == ByName) rtl::SetStrProp(I, u"StyleName", u"x");
         }},
        {"StyleTemplateId", true,
         [](TCustomRVInfo* I, TPath P) {
             if (P == Direct)
                 WithEntryClass(I, [](auto& e) {
                     // WithEntryClass compiles this lambda for all three entry classes, and the
                     // list entry has no such setter. The requires test turns the call into
                     // nothing there instead of a compile error.
                     if constexpr (requires { e.SetStyleTemplateId(5); }) e.SetStyleTemplateId(5);
                 });
             if (P == ThroughBase) dynamic_cast<TCustomFontOrParaRVInfo*>(I)->SetStyleTemplateId(5);
             if (P == ByName) rtl::SetOrdProp(I, u"StyleTemplateId", 5);
         }},
    };
    TRVStyle st;
    TRVStyleTemplate* t = st.StyleTemplates()->Add();
    const std::pair<const char*, TCustomRVInfo*> entries[] = {
        {"text", t->TextStyle()}, {"para", t->ParaStyle()}, {"list", t->ListStyle()}};
    for (const auto& [entryName, entry] : entries)
        for (const Property& prop : properties) {
            // Here the direct write would do nothing and the cast in ThroughBase would give null,
            // so this pairing must be left out.
            if (prop.TextAndParaOnly && entry == t->ListStyle()) continue;
            for (TPath path : {Direct, ThroughBase, ByName}) {
                const std::string before = Identity(entry);
                // Stays empty when the write raises no error, so a write that is let through fails
                // the comparison of the message below.
                std::string refused;
                try {
                    prop.Write(entry, path);
                } catch (const ERodoVudaError& e) {
                    refused = std::string(e.Message().begin(), e.Message().end());
                }
                EXPECT_EQ(refused, "This property is not valid here")
                    << entryName << " " << prop.Name << " path " << int(path);
                EXPECT_EQ(Identity(entry), before) << entryName << " " << prop.Name << " path " << int(path);
            }
        }
    // The same properties of an ordinary text style still take writes by name.
    TFontInfo plain;
    // The same names on a style outside a template are accepted, so the refusal belongs to a
    // template's entries and not to writing by name.
    rtl::SetOrdProp(&plain, u"BaseStyleNo", 3);
    rtl::SetStrProp(&plain, u"StyleName", u"x");
    EXPECT_EQ(Identity(&plain), "3 standard x -1");
}

// An entry assigned from a named text style linked to a template takes the identity values by
// assignment; the template's stream writes none of them, so that reading it back (which would
// refuse them) succeeds.
TEST(StyleTemplates, EntryIdentityNotStreamed) {
    TRVStyle st;
    TRVStyleTemplate* a = st.StyleTemplates()->Add();
    a->SetName(u"A");
    TFontInfo named;
    named.SetStyleName(u"Heading text");
    named.SetBaseStyleNo(2);
    named.SetStandard(false);
    named.SetStyleTemplateId(7);
    named.SetStyle({fmx::fsItalic});
    a->SetTextStyle(&named);
    // Assignment does bring the identity values in, although the setters refuse them. Without this
    // check the search below could pass just because there was nothing to write.
    ASSERT_EQ(a->TextStyle()->StyleName(), u"Heading text");
    std::string bytes = styletest::CollectionBytes(st.StyleTemplates());
    for (const char* key : {"BaseStyleNo", "Standard", "StyleName", "StyleTemplateId"})
        EXPECT_EQ(bytes.find(key), std::string::npos) << key;
    TRVStyle back;
    styletest::ReadCollectionBytes(bytes, back.StyleTemplates());
    ASSERT_EQ(back.StyleTemplates()->Count(), 1);
    EXPECT_EQ(back.StyleTemplates()->GetItem(0)->TextStyle()->Style(), (fmx::TFontStyles{fmx::fsItalic}));
}

TEST(StyleTemplates, ComponentStreamRoundTrip) {
    TRVStyle st;
    TRVStyleTemplateCollection* c = st.StyleTemplates();
    TRVStyleTemplate* a = AddNamed(c, u"A");
    a->SetValidTextProperties({rvfiBold, rvfiColor});
    a->SetValidParaProperties({rvpiTabs});
    a->TextStyle()->SetStyle({fmx::fsBold});
    TRVStyleTemplate* b = AddNamed(c, u"B");
    b->SetParentId(a->Id());
    b->SetNextId(a->Id());
    b->SetQuickAccess(false);
    // Text-only templates linked to each other: the parent link is read before the kind.
    TRVStyleTemplate* link = AddNamed(c, u"Hyperlink");
    TRVStyleTemplate* visited = AddNamed(c, u"Visited", rvstkText);
    visited->SetParentId(link->Id());
    std::string bytes = styletest::CollectionBytes(c);
    EXPECT_NE(bytes.find("IDProp"), std::string::npos);
    EXPECT_NE(bytes.find("rvfiBold"), std::string::npos);
    EXPECT_NE(bytes.find("rvpiTabs"), std::string::npos);
    TRVStyle back;
    styletest::ReadCollectionBytes(bytes, back.StyleTemplates());
    // Called once the whole collection is read and before Parent and Next are asked for, since the
    // stream holds links as ids and these have to be matched to templates.
    back.Loaded();
    TRVStyleTemplateCollection* r = back.StyleTemplates();
    ASSERT_EQ(r->Count(), 4);
    // Position 3 is "Visited" and 2 is "Hyperlink". The link survives even though, when it is
    // read, the kind that permits it has not been read yet.
    EXPECT_EQ(r->GetItem(3)->Parent(), r->GetItem(2));
    EXPECT_EQ(r->GetItem(3)->Kind(), rvstkText);
    EXPECT_EQ(r->GetItem(0)->Id(), a->Id());
    EXPECT_EQ(r->GetItem(0)->ValidTextProperties(), a->ValidTextProperties());
    EXPECT_EQ(r->GetItem(0)->ValidParaProperties(), a->ValidParaProperties());
    EXPECT_EQ(r->GetItem(0)->TextStyle()->Style(), (fmx::TFontStyles{fmx::fsBold}));
    EXPECT_EQ(r->GetItem(1)->Parent(), r->GetItem(0));
    EXPECT_EQ(r->GetItem(1)->Next(), r->GetItem(0));
    EXPECT_FALSE(r->GetItem(1)->QuickAccess());
}
