// Style templates in the editor: removing duplicate styles (a table of collections and the maps
// they give), and replacing the whole collection of templates through the editor control, which
// recomputes the derived styles, merges the styles that became equal, renumbers the items and
// the current styles, in the extra documents that share the templates too, as one undo step.
#include <memory>
#include <string>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "test_editor_ops_fixture.h"

namespace {

using editoropstest::EditorOpsTest;
using editdatatest::Dump;
using editdatatest::Narrow;

std::string MapText(const TRVIntegerList& Map) {
    std::string r;
    for (Integer i = 0; i < Map.Count(); ++i) r += (i ? "," : "") + std::to_string(Map[i]);
    return r;
}

// ---------------------------------------------------------------- removing duplicate styles

// A text style by its size; '*' marks a standard style.
struct DupRow {
    const char* Name;
    std::vector<std::pair<int, bool>> Styles;  // size, standard
    bool Result;
    const char* Map;
    const char* Remaining;  // sizes of the styles left, '*' for standard
};

class RemoveDuplicates : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        Style = std::make_unique<TRVStyle>();
    }
    std::string Sizes(TCustomRVInfos* Styles) {
        std::string r;
        for (Integer i = 0; i < Styles->Count(); ++i) {
            auto* f = static_cast<TFontInfo*>(Styles->Info(i));
            r += (i ? " " : "") + std::to_string(static_cast<int>(f->Size())) + (f->Standard() ? "*" : "");
        }
        return r;
    }
    std::unique_ptr<TRVStyle> Style;
};

TEST_F(RemoveDuplicates, MapsOldIndexesToNewOnes) {
    const DupRow rows[] = {
        {"no duplicates", {{10, false}, {12, false}}, false, "0,1", "10 12"},
        {"A B A'", {{10, false}, {12, false}, {10, false}}, true, "0,1,0", "10 12"},
        // The standard one stays; the removed style's own entry moves down with the others.
        {"A B A'standard", {{10, false}, {12, false}, {10, true}}, true, "1,0,1", "12 10*"},
        {"Astandard B A'", {{10, true}, {12, false}, {10, false}}, true, "0,1,0", "10* 12"},
        {"standard styles are never merged", {{10, true}, {10, true}}, false, "0,1", "10* 10*"},
        {"three equal", {{10, false}, {10, false}, {10, false}}, true, "0,0,0", "10"},
        {"two pairs", {{10, false}, {12, false}, {10, false}, {12, false}, {14, false}}, true, "0,1,0,1,2",
            "10 12 14"},
        {"a pair after a unique style", {{14, false}, {10, false}, {10, false}, {12, false}}, true, "0,1,1,2",
            "14 10 12"},
    };
    for (const DupRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFontInfos* texts = Style->TextStyles();
        texts->Clear();
        for (const auto& [size, standard] : row.Styles) {
            TFontInfo* f = texts->Add();
            f->SetSize(static_cast<float>(size));
            f->SetStandard(standard);
        }
        TRVIntegerList map;
        EXPECT_EQ(RVRemoveDuplicateStyles(texts, map), row.Result);
        EXPECT_EQ(MapText(map), row.Map);
        EXPECT_EQ(Sizes(texts), row.Remaining);
    }
}

// The styles that stay keep referring to the same styles: next and base styles follow the map.
TEST_F(RemoveDuplicates, ReferencesBetweenStylesFollowTheMap) {
    TParaInfos* paras = Style->ParaStyles();
    paras->Clear();
    const Integer spaces[] = {0, 10, 10, 30};
    for (Integer s : spaces) {
        TParaInfo* p = paras->Add();
        p->SetSpaceBefore(s);
        p->SetStandard(false);
    }
    paras->GetItem(0)->SetNextParaNo(3);
    paras->GetItem(3)->SetNextParaNo(2);  // the removed style: now its duplicate
    paras->GetItem(3)->SetBaseStyleNo(1);
    TRVIntegerList map;
    ASSERT_TRUE(RVRemoveDuplicateStyles(paras, map));
    EXPECT_EQ(MapText(map), "0,1,1,2");
    ASSERT_EQ(paras->Count(), 3);
    EXPECT_EQ(paras->GetItem(0)->NextParaNo(), 2);
    EXPECT_EQ(paras->GetItem(2)->NextParaNo(), 1);
    EXPECT_EQ(paras->GetItem(2)->BaseStyleNo(), 1);
    EXPECT_EQ(paras->GetItem(2)->SpaceBefore(), 30);
}

// ---------------------------------------------------------------- replacing the templates

// Templates "Normal" (text size 10) and "Heading" (text size 16, space before 20). Paragraph
// style 1 and text style 1 derive from Heading (text style 2 too, with its colour set by hand),
// paragraph style 0 and text style 0 from Normal; styles 3 are plain standard styles.
class ChangeTemplates : public EditorOpsTest {
protected:
    void SetUp() override {
        EditorOpsTest::SetUp();
        TRVStyleTemplateCollection* t = Style->StyleTemplates();
        Normal = t->Add();
        Normal->SetName(u"Normal");
        Normal->TextStyle()->SetSize(10);
        Normal->SetValidTextProperties({rvfiSize});
        Heading = t->Add();
        Heading->SetName(u"Heading");
        Heading->TextStyle()->SetSize(16);
        Heading->SetValidTextProperties({rvfiSize});
        Heading->ParaStyle()->SetSpaceBefore(20);
        Heading->SetValidParaProperties({rvpiSpaceBefore});
        NormalId = Normal->Id();
        HeadingId = Heading->Id();
        E->SetUseStyleTemplates(true);
        Derive(Style.get(), 0, Normal, 0, Normal);
        Derive(Style.get(), 1, Heading, 1, Heading);
        TFontInfo* hand = DeriveText(Style.get(), 2, Heading);
        hand->SetColor(0xFFFF0000);
        hand->SetModifiedProperties({rvfiColor});
    }
    // Paragraph style ParaNo and text style TextNo derived from their templates.
    static void Derive(TRVStyle* S, Integer ParaNo, TRVStyleTemplate* ParaT, Integer TextNo, TRVStyleTemplate* TextParaT) {
        TParaInfo* p = S->ParaStyles()->GetItem(ParaNo);
        p->SetStandard(false);
        TRVStyleTemplate::ApplyToParaStyle(ParaT, p);
        DeriveText(S, TextNo, TextParaT);
    }
    // Text style TextNo as text in a paragraph of template ParaT.
    static TFontInfo* DeriveText(TRVStyle* S, Integer TextNo, TRVStyleTemplate* ParaT) {
        TFontInfo* f = S->TextStyles()->GetItem(TextNo);
        f->SetStandard(false);
        f->SetParaStyleTemplateId(ParaT->Id());
        TRVStyleTemplate::ApplyToTextStyle(nullptr, f, ParaT);
        return f;
    }
    // A copy of the present templates (ids kept) for the test to change.
    std::unique_ptr<TRVStyleTemplateCollection> Copy() {
        auto c = std::make_unique<TRVStyleTemplateCollection>(nullptr);
        c->AssignStyleTemplates(Style->StyleTemplates(), true);
        return c;
    }
    // "text <size>[r] ... | para <space before>:<template> ..." of sheet S (r: red text).
    static std::string Styles(TRVStyle* S) {
        std::string r = "text";
        for (Integer i = 0; i < S->TextStyles()->Count(); ++i) {
            TFontInfo* f = S->TextStyles()->GetItem(i);
            r += " " + std::to_string(static_cast<int>(f->Size())) + (f->Color() == 0xFFFF0000 ? "r" : "");
        }
        r += " | para";
        for (Integer i = 0; i < S->ParaStyles()->Count(); ++i) {
            TParaInfo* p = S->ParaStyles()->GetItem(i);
            const TRVStyleTemplate* t = S->StyleTemplates()->FindItemById(p->StyleTemplateId());
            r += " " + std::to_string(static_cast<int>(p->SpaceBefore())) + ":" + (t ? Narrow(t->Name()) : "-");
        }
        return r;
    }
    std::string Styles() { return Styles(Style.get()); }

    // The templates of the set-up (replacing the collection frees them: tests use the Ids).
    TRVStyleTemplate* Normal = nullptr;
    TRVStyleTemplate* Heading = nullptr;
    TRVStyleTemplateId NormalId = 0, HeadingId = 0;
};

TEST_F(ChangeTemplates, BiggerHeadingRecomputesDerivedStylesAndKeepsHandSetOnes) {
    Prepare("ab/0/0 cd/1/1 ef/2/-1 gh/3/3", 1, 1);
    const std::string rvf = Rvf();
    const std::string before = Styles();
    EXPECT_EQ(before, "text 10 16 16r 10 10 10 | para 0:Normal 20:Heading 0:- 0:-");
    auto fresh = Copy();
    fresh->FindItemById(HeadingId)->TextStyle()->SetSize(24);
    const int changes = Changes;
    E->ChangeStyleTemplates(fresh.get());
    const std::string after = "text 10 24 24r 10 10 10 | para 0:Normal 20:Heading 0:- 0:-";
    EXPECT_EQ(Styles(), after);
    EXPECT_EQ(State(), "ab/0/0 cd/1/1 ef/2/1[S] gh/3/3");
    EXPECT_EQ(E->UndoAction(), rvutStyleTemplate);
    EXPECT_EQ(UndoGroups(), 1);
    EXPECT_EQ(Changes, changes + 1);
    EXPECT_EQ(Style->StyleTemplates()->FindItemById(HeadingId)->TextStyle()->Size(), 24);
    // One undo restores the styles, the templates and the items; redo again.
    for (int round = 0; round < 2; ++round) {
        E->Undo();
        EXPECT_EQ(Styles(), before);
        EXPECT_EQ(Rvf(), rvf);
        EXPECT_EQ(Style->StyleTemplates()->FindItemById(HeadingId)->TextStyle()->Size(), 16);
        E->Redo();
        EXPECT_EQ(Styles(), after);
    }
}

// Heading becomes text only: the paragraph style and the text that used it fall back to Normal,
// become equal to the Normal ones and are merged; the items and the current styles follow.
TEST_F(ChangeTemplates, KindChangedToTextOnlyDetachesToNormalAndMerges) {
    Prepare("ab/0/0 cd/1/1 ef/2/-1 gh/3/3", 1, 2);
    ASSERT_EQ(E->ActualCurTextStyleNo(), 1);
    ASSERT_EQ(E->CurParaStyleNo(), 1);
    const std::string rvf = Rvf();
    const std::string before = Styles();
    const std::string items = State();
    auto fresh = Copy();
    fresh->FindItemById(HeadingId)->SetKind(rvstkText);
    E->ChangeStyleTemplates(fresh.get());
    const std::string after = "text 10 10r 10 10 10 | para 0:Normal 0:- 0:-";
    EXPECT_EQ(Styles(), after);
    EXPECT_EQ(State(), "ab/0/0 cd/0/0 ef/1/0[S] gh/2/2");
    EXPECT_EQ(Style->TextStyles()->GetItem(1)->ParaStyleTemplateId(), NormalId);
    EXPECT_EQ(E->ActualCurTextStyleNo(), 0);
    EXPECT_EQ(E->CurParaStyleNo(), 0);
    for (int round = 0; round < 2; ++round) {
        E->Undo();
        EXPECT_EQ(Styles(), before);
        EXPECT_EQ(State(), items);
        EXPECT_EQ(Rvf(), rvf);
        // The current styles are taken from the caret's item again.
        EXPECT_EQ(E->ActualCurTextStyleNo(), 1);
        EXPECT_EQ(E->CurParaStyleNo(), 1);
        E->Redo();
        EXPECT_EQ(Styles(), after);
        EXPECT_EQ(State(), "ab/0/0 cd/0/0 ef/1/0[S] gh/2/2");
    }
}

// A template that is gone: its styles take Normal, like a kind that no longer applies.
TEST_F(ChangeTemplates, RemovedTemplateFallsBackToNormal) {
    Prepare("ab/0/0 cd/1/1", 0, 1);
    auto fresh = Copy();
    fresh->Delete(fresh->FindById(HeadingId));
    ASSERT_EQ(fresh->Count(), 1);
    E->ChangeStyleTemplates(fresh.get());
    EXPECT_EQ(Styles(), "text 10 10r 10 10 10 | para 0:Normal 0:- 0:-");
    EXPECT_EQ(State(), "ab/0/0 cd/0/0");
}

TEST_F(ChangeTemplates, WithoutStyleTemplatesBeepsAndRecordsNothing) {
    Prepare("ab/0/0 cd/1/1", 0, 1);
    E->SetUseStyleTemplates(false);
    const std::string before = Styles();
    auto fresh = Copy();
    fresh->FindItemById(HeadingId)->TextStyle()->SetSize(24);
    const int beeps = Beeps, changes = Changes;
    E->ChangeStyleTemplates(fresh.get());
    EXPECT_EQ(Beeps, beeps + 1);
    EXPECT_EQ(Changes, changes);
    EXPECT_EQ(UndoGroups(), 0);
    EXPECT_EQ(Styles(), before);
    EXPECT_EQ(Style->StyleTemplates()->FindItemById(HeadingId)->TextStyle()->Size(), 16);
}

// An extra document whose style sheet takes its templates from the editor's sheet is updated in
// the same step, and restored by the same undo.
TEST_F(ChangeTemplates, ExtraDocumentSharingTheTemplatesIsUpdatedToo) {
    std::unique_ptr<TRVStyle> headerStyle = lbtest::MakeFixedAdvanceStyle();
    while (headerStyle->TextStyles()->Count() < 2) headerStyle->TextStyles()->Add();
    while (headerStyle->ParaStyles()->Count() < 2) headerStyle->ParaStyles()->Add();
    headerStyle->SetMainRVStyle(Style.get());
    Derive(headerStyle.get(), 0, Heading, 0, Heading);
    Derive(headerStyle.get(), 1, Normal, 1, Normal);
    auto header = std::make_unique<TRodoVuda>();
    header->SetBounds(0, 0, 400, 100);
    header->SetStyle(headerStyle.get());
    header->SetTempCanvas(Screen.Canvas());
    header->AddNL(u"head", 0, 0);
    header->AddNL(u"er", 1, 1);
    header->Format();
    // A viewer that does not share the templates is left alone.
    std::unique_ptr<TRVStyle> otherStyle = lbtest::MakeFixedAdvanceStyle();
    otherStyle->TextStyles()->Add();
    otherStyle->ParaStyles()->Add();
    Derive(otherStyle.get(), 0, Heading, 0, Heading);
    auto other = std::make_unique<TRodoVuda>();
    other->SetStyle(otherStyle.get());
    TRVStringList* docs = D()->GetRootProperties()->ExtraDocumentsList();
    docs->AddObject(u"header", header->RVData.get());
    docs->AddObject(u"other", other->RVData.get());

    Prepare("ab/0/0 cd/1/1", 1, 1);
    const std::string headerBefore = Styles(headerStyle.get());
    EXPECT_EQ(headerBefore, "text 16 10 10 10 10 10 | para 20:Heading 0:Normal");
    const std::string otherBefore = Styles(otherStyle.get());
    auto fresh = Copy();
    fresh->FindItemById(HeadingId)->TextStyle()->SetSize(24);
    fresh->FindItemById(HeadingId)->ParaStyle()->SetSpaceBefore(40);
    E->ChangeStyleTemplates(fresh.get());
    const std::string headerAfter = "text 24 10 10 10 10 10 | para 40:Heading 0:Normal";
    EXPECT_EQ(Styles(headerStyle.get()), headerAfter);
    EXPECT_EQ(Styles(), "text 10 24 24r 10 10 10 | para 0:Normal 40:Heading 0:- 0:-");
    EXPECT_EQ(Styles(otherStyle.get()), otherBefore);
    EXPECT_EQ(UndoGroups(), 1);
    E->Undo();
    EXPECT_EQ(Styles(headerStyle.get()), headerBefore);
    EXPECT_EQ(Styles(), "text 10 16 16r 10 10 10 | para 0:Normal 20:Heading 0:- 0:-");
    E->Redo();
    EXPECT_EQ(Styles(headerStyle.get()), headerAfter);

    // Heading becomes text only: the header's styles merge and its items follow.
    auto textOnly = Copy();
    textOnly->FindItemById(HeadingId)->SetKind(rvstkText);
    E->ChangeStyleTemplates(textOnly.get());
    EXPECT_EQ(Styles(headerStyle.get()), "text 10 10 10 10 10 | para 0:Normal");
    EXPECT_EQ(Dump(header->RVData.get()), "head/0/0 er/0/0");
    E->Undo();
    EXPECT_EQ(Dump(header->RVData.get()), "head/0/0 er/1/1");
    EXPECT_EQ(Styles(headerStyle.get()), headerAfter);

    docs->Clear();
    header->SetTempCanvas(nullptr);
}

// An extra document on the editor's very style sheet: its items are renumbered by the same maps
// (else they would name the wrong styles, or styles that are gone).
TEST_F(ChangeTemplates, ExtraDocumentOnTheSameSheetIsRenumbered) {
    auto footer = std::make_unique<TRodoVuda>();
    footer->SetStyle(Style.get());
    footer->AddNL(u"foot", 1, 1);
    footer->AddNL(u"er", 3, 3);
    TRVStringList* docs = D()->GetRootProperties()->ExtraDocumentsList();
    docs->AddObject(u"footer", footer->RVData.get());
    Prepare("ab/0/0 cd/1/1", 0, 1);
    auto fresh = Copy();
    fresh->FindItemById(HeadingId)->SetKind(rvstkText);
    E->ChangeStyleTemplates(fresh.get());
    EXPECT_EQ(State(), "ab/0/0 cd/0/0");
    EXPECT_EQ(Dump(footer->RVData.get()), "foot/0/0 er/2/2");
    E->Undo();
    EXPECT_EQ(Dump(footer->RVData.get()), "foot/1/1 er/3/3");
    E->Redo();
    EXPECT_EQ(Dump(footer->RVData.get()), "foot/0/0 er/2/2");
    docs->Clear();
}

}  // namespace
