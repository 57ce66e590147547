// Refusing to delete the selection (CanDelete, and DeleteSelection_ through it): protected items,
// read-only paragraphs, persistent checkpoints, the OnDeleting veto, a partly selected item. Each
// refusal beeps once and changes neither the document nor the undo list; each allowed row
// deletes, and Undo gives back the RVF bytes of before.
#include "test_delete_fixture.h"

using namespace deletetest;

namespace {

// One case: the document text, the selection from item S offset SO to item E offset EO, and the
// expected result. Offsets count from 1 before the first character, so 2 to 4 in "cdef" selects
// "de" and 5 stands behind the "f".
struct DeleteProtectRow {
    const char* Name;
    std::string Doc;
    Integer S, SO, E, EO;
    bool Fast;          // rvoFastDeleteProtectedText
    // Because the empty string means a refusal, an allowed row must give a non-empty dump.
    std::string After;  // "" = refused
    // Item that gets a persistent checkpoint before the selection is made; -1 adds none.
    Integer PersistentCpItem = -1;
    // Read for allowed rows only: a refused row expects no event whatever is set here.
    bool Event = true;  // an allowed deletion asks OnDeleting
};

}  // namespace

class DeleteProtectTest : public DeleteTest {
protected:
    // Asks CanDelete first and then deletes, so the beeps and events of the question are checked
    // before DeleteSelection_ can add its own. Each call loads its document again, so rows don't
    // build on each other.
    void Run(const DeleteProtectRow& r) {
        SCOPED_TRACE(r.Name);
        Load(r.Doc);
        if (r.PersistentCpItem >= 0) {
            AddCheckpoint(r.PersistentCpItem, u"k", true);
            Format();
        }
        E->FastDelete = r.Fast;
        Select(r.S, r.SO, r.E, r.EO);
        // Without a selection, a refused row could pass for the wrong reason.
        ASSERT_TRUE(HasSelection());
        // The dump makes a failure readable; the RVF bytes also catch differences that the dump
        // doesn't show.
        const std::string before = Dump(D()), rvf = Rvf();
        const bool allowed = !r.After.empty();
        // Both counters run on from row to row, so they restart here, after loading and selecting.
        Beeps = 0;
        E->DeletingEvents = 0;
        EXPECT_EQ(D()->CanDelete(false), allowed);
        EXPECT_EQ(Beeps, 0) << "asking does not beep";
        EXPECT_EQ(E->DeletingEvents, allowed && r.Event ? 1 : 0) << "the event comes last, only when nothing refused";
        const int changes = E->Changes;
        EXPECT_EQ(D()->DeleteSelection_(false), allowed);
        if (!allowed) {
            // The question left the count at 0, so this beep comes from DeleteSelection_ alone.
            EXPECT_EQ(Beeps, 1);
            EXPECT_EQ(Rvf(), rvf);
            EXPECT_EQ(Dump(D()), before);
            EXPECT_EQ(D()->UndoList->Count(), 0);
            EXPECT_EQ(E->Changes, changes);
            EXPECT_TRUE(HasSelection()) << "the selection stays";
            return;
        }
        EXPECT_EQ(Beeps, 0);
        EXPECT_EQ(Dump(D()), r.After);
        Undo();
        EXPECT_EQ(Rvf(), rvf);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
};

// With the fast option a touched modify-protected item goes whole: 0/2 to 1/3 covers "b" and "cd",
// yet "cdef" disappears too and "agh" remains. For read-only paragraphs the end position decides:
// 1/1 to 2/1 removes "cd" because the selection ends in the next paragraph, while 1/1 to 1/3
// covers the same text but ends inside and is refused.
TEST_F(DeleteProtectTest, Table) {
    // Text style 4 is modify-protected, 5 delete-protected; paragraph style 3 read-only.
    const DeleteProtectRow rows[] = {
        {"part of a modify-protected item", "ab/0/0 cdef/4/-1 gh/0/-1", 1, 2, 1, 4, false, ""},
        {"a selection ending inside a modify-protected item", "ab/0/0 cdef/4/-1 gh/0/-1", 0, 2, 1, 3, false, ""},
        {"part of a modify-protected item, deleted whole with the option", "ab/0/0 cdef/4/-1 gh/0/-1", 1, 2, 1, 4,
            true, "abgh/0/0"},
        {"a selection ending inside it, with the option", "ab/0/0 cdef/4/-1 gh/0/-1", 0, 2, 1, 3, true, "agh/0/0"},
        {"a whole modify-protected item", "ab/0/0 cdef/4/-1 gh/0/-1", 0, 3, 1, 5, false, "abgh/0/0"},
        {"a whole delete-protected item", "ab/0/0 cd/5/-1 ef/0/-1", 1, 1, 1, 3, false, ""},
        {"a delete-protected item between the bounds", "ab/0/0 cd/5/-1 ef/0/-1", 0, 2, 2, 2, false, ""},
        {"part of a delete-protected item", "ab/0/0 cde/5/-1 fg/0/-1", 1, 2, 1, 3, false,
            "ab/0/0 ce/5/0[S] fg/0/0[S]"},
        {"the tail of a delete-protected start item", "ab/0/0 cde/5/-1 fg/0/-1", 1, 2, 2, 2, false,
            "ab/0/0 c/5/0[S] g/0/0[S]"},
        {"inside a read-only paragraph", "ab/0/0 cd/0/3 ef/0/0", 1, 2, 1, 3, false, ""},
        {"from a read-only paragraph's middle into the next", "ab/0/0 cd/0/3 ef/0/0", 2, 2, 1, 2, false, ""},
        {"into a read-only paragraph's middle", "ab/0/0 cd/0/3 ef/0/0", 0, 2, 1, 2, false, ""},
        {"a whole read-only paragraph, the caret outside it", "ab/0/0 cd/0/3 ef/0/0", 1, 1, 2, 1, false,
            "ab/0/0 ef/0/0"},
        {"a whole read-only paragraph, the caret in it", "ab/0/0 cd/0/3 ef/0/0", 1, 1, 1, 3, false, ""},
        {"a persistent checkpoint in the second paragraph", "ab/0/0 cd/0/1", 0, 2, 1, 2, false, "", 1},
        {"a persistent checkpoint later in the end item's paragraph", "ab/0/0 cd/0/1 ef/0/-1", 0, 2, 1, 2, false,
            "", 2},
        {"a persistent checkpoint in the same paragraph", "ab/0/0 cd/1/-1 ef/0/-1", 0, 2, 1, 2, false,
            "a/0/0 d/1/0[S] ef/0/0[SC=k] cp=1", 2},
    };
    // A failed ASSERT leaves only Run, so the remaining rows are still tried.
    for (const DeleteProtectRow& r : rows) Run(r);
}

TEST_F(DeleteProtectTest, WideEmptyItemIsEmptiedWithoutTheEventUnlessModifyProtected) {
    // All of "abc" is selected, yet the item stays in the document with empty text and style 6.
    Run({"a wide item", "x/0/0 abc/6/-1 y/0/-1", 1, 1, 1, 4, false, "x/0/0 /6/0[S] y/0/0[S]", -1, false});
    // Must follow the first run: the second uses the same text and selection, so only the
    // protection can change the answer.
    Style->TextStyles()->Items(6)->SetProtection(TRVProtectOptions{rvprModifyProtect});
    Run({"a modify-protected wide item", "x/0/0 abc/6/-1 y/0/-1", 1, 1, 1, 4, false, ""});
}

// The text is unprotected, so the veto alone refuses. Both calls raise the event, hence two
// events, but only the deletion beeps.
TEST_F(DeleteProtectTest, OnDeletingVeto) {
    E->Veto = true;
    Load("abcd/0/0");
    Select(0, 2, 0, 4);
    const std::string rvf = Rvf();
    EXPECT_FALSE(D()->CanDelete(false));
    EXPECT_FALSE(D()->DeleteSelection_(false));
    EXPECT_EQ(E->DeletingEvents, 2);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(DeleteProtectTest, PartlySelectedItemAnswersForItself) {
    // A picture cannot delete a part of itself: refused without a selection of this document.
    Load("ab/0/0 #");
    Select(0, 2, 0, 2);
    // Set directly, as the selection above is empty; the refusal then comes from the item, before
    // OnDeleting is asked.
    D()->FPartialSelectedItem = D()->GetItem(1);
    const std::string rvf = Rvf();
    EXPECT_FALSE(D()->CanDelete(true));
    EXPECT_FALSE(D()->DeleteSelection_(true));
    D()->FPartialSelectedItem = nullptr;
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(E->DeletingEvents, 0);
    EXPECT_EQ(Rvf(), rvf);
}

// The selection "de" is part of a modify-protected item. The key must neither delete it nor insert
// the "x" beside it, and one key gives one beep.
TEST_F(DeleteProtectTest, TypingOverASelectionThatMayNotGoBeeps) {
    Load("ab/0/0 cdef/4/-1 gh/0/-1");
    Select(1, 2, 1, 4);
    const std::string rvf = Rvf();
    Char c = u'x';
    D()->KeyPress(c);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(DeleteProtectTest, ChosenSubDocumentAnswersButDeletesNothingHere) {
    // The selection lies in a sub-document being edited: it answers CanDelete (its own control's
    // event included); this document's DeleteSelection_ refuses, the sub-document's editor does
    // the work.
    TDeleteEditor sub;
    sub.SetBounds(0, 0, 400, 300);
    sub.SetStyle(Style.get());
    sub.SetTempCanvas(Screen.Canvas());
    sub.Data()->AddNL(u"abcd", 0, 0);
    sub.Format();
    sub.Data()->SetSelectionBounds(0, 2, 0, 4);
    sub.Data()->DoOnSelection(false);
    Load("xy/0/0");
    // Nothing is selected in "xy" itself, so a positive answer has to come from the sub-document.
    D()->Chosen = sub.Data();
    const std::string rvf = Rvf();
    EXPECT_TRUE(D()->CanDelete(false));
    EXPECT_EQ(sub.DeletingEvents, 1);
    EXPECT_EQ(E->DeletingEvents, 0);
    // The changed answer shows that the sub-document's event decides.
    sub.Veto = true;
    EXPECT_FALSE(D()->CanDelete(false));
    // Lifted again so that the veto can't be what makes DeleteSelection_ refuse.
    sub.Veto = false;
    EXPECT_FALSE(D()->DeleteSelection_(false));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(Dump(sub.Data()), "abcd/0/0");
    // Cleared before the local editor is destroyed at the end of the test, else Chosen would point
    // to a dead document.
    D()->Chosen = nullptr;
    sub.SetTempCanvas(nullptr);
}
