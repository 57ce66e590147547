// The drop position while the selection is deleted (moving by drag and drop deletes the source
// first): one after the selection still points at the same character afterwards, whatever went
// before it (parts of items, whole items, joins); one inside the selection, its borders
// included, makes the deletion fail; one before it stays as it was.
#include "test_delete_fixture.h"

using namespace deletetest;

namespace {

struct DeleteDropRow {
    const char* Name;
    std::string Doc;
    Integer S, SO, E, EO;
    Integer DropItem, DropOffs;  // a position before a character
    std::string After;
    std::pair<Integer, Integer> DropAfter;
};

}  // namespace

class DeleteDropTest : public DeleteTest {
protected:
    // The character right after an item position.
    char CharAt(Integer ItemNo, Integer Offs) {
        if (ItemNo < 0 || ItemNo >= D()->ItemCount()) return '?';
        const std::string t = Narrow(D()->GetItemText(ItemNo));
        return Offs >= 1 && Offs <= static_cast<Integer>(t.size()) ? t[Offs - 1] : '?';
    }
};

TEST_F(DeleteDropTest, PositionAfterTheSelectionKeepsItsCharacter) {
    const DeleteDropRow rows[] = {
        {"later in the same item", "abcdef/0/0", 0, 2, 0, 4, 0, 5, "adef/0/0", {0, 3}},
        {"in a later paragraph", "abcd/0/0 efgh/0/1", 0, 2, 0, 3, 1, 3, "acd/0/0 efgh/0/1", {1, 3}},
        {"in the kept tail of the end item, joined into the start item", "abc/0/0 def/0/1", 0, 2, 1, 2, 1, 3,
            "aef/0/0", {0, 3}},
        {"after a deleted picture, across items of other styles", "ab/0/0 # cd/1/-1 ef/0/-1", 0, 2, 2, 2, 3, 2,
            "a/0/0 d/1/0[S] ef/0/0[S]", {2, 2}},
        {"after a whole end item", "abc/0/0 def/0/1 ghi/0/2", 0, 2, 1, 4, 2, 2, "a/0/0 ghi/0/2", {1, 2}},
        {"after a whole paragraph left as a placeholder", "x/0/0 abc/0/1 ghi/0/2", 1, 1, 1, 4, 2, 2,
            "x/0/0 /0/1 ghi/0/2", {2, 2}},
        {"after whole items between and a join", "ab/0/0 # # cd/0/-1 ef/1/-1", 0, 2, 3, 2, 4, 2,
            "ad/0/0 ef/1/0[S]", {1, 2}},
        {"after a wide item that is emptied", "x/0/0 abc/6/-1 yz/0/-1", 1, 1, 1, 4, 2, 2, "x/0/0 /6/0[S] yz/0/0[S]",
            {2, 2}},
    };
    for (const DeleteDropRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Load(r.Doc);
        Select(r.S, r.SO, r.E, r.EO);
        SetDrop(r.DropItem, r.DropOffs);
        const char c = CharAt(r.DropItem, r.DropOffs);
        ASSERT_NE(c, '?');
        ASSERT_TRUE(D()->DeleteSelection_(false));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), r.DropAfter);
        EXPECT_EQ(CharAt(Drop().ItemNo, Drop().ItemOffs), c);
        D()->Drop = nullptr;
    }
}

TEST_F(DeleteDropTest, PositionInsideTheSelectionRefuses) {
    struct In {
        const char* Name;
        Integer Item, Offs;
    };
    const In rows[] = {{"inside", 0, 3}, {"at the start border", 0, 2}, {"at the end border", 1, 2}};
    for (const In& r : rows) {
        SCOPED_TRACE(r.Name);
        Load("abcd/0/0 efgh/0/1");
        Select(0, 2, 1, 2);
        SetDrop(r.Item, r.Offs);
        const std::string rvf = Rvf();
        Beeps = 0;
        EXPECT_FALSE(D()->DeleteSelection_(false));
        EXPECT_EQ(Beeps, 1);
        EXPECT_EQ(Rvf(), rvf);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), std::make_pair(r.Item, r.Offs));
        D()->Drop = nullptr;
    }
}

TEST_F(DeleteDropTest, PositionBeforeTheSelectionOrInAnotherDocumentStays) {
    Load("abcd/0/0 efgh/0/1");
    Select(1, 2, 1, 4);
    SetDrop(0, 2);
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "abcd/0/0 eh/0/1");
    EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), std::make_pair(0, 2));

    // A drop caret of another document is not this deletion's business, even inside the range.
    TDeleteEditor other;
    Load("abcd/0/0 efgh/0/1");
    Select(0, 2, 1, 4);
    SetDrop(1, 3);
    const_cast<TRVDragDropCaretInfo&>(Drop()).RVData = other.Data();
    EXPECT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "ah/0/0");
    EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), std::make_pair(1, 3));
}

TEST_F(DeleteDropTest, PositionInAProtectedItemTheDeletionTakesWholeRefuses) {
    // With rvoFastDeleteProtectedText the selection's end inside the modify-protected "cdef"
    // takes the whole item; a drop position further inside it would lose its text all the same.
    E->FastDelete = true;
    Load("ab/0/0 cdef/4/-1 gh/0/-1");
    Select(0, 2, 1, 3);
    SetDrop(1, 4);
    const std::string rvf = Rvf();
    EXPECT_FALSE(D()->DeleteSelection_(false));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), std::make_pair(1, 4));
    // A drop position after the protected item keeps its character.
    SetDrop(2, 2);
    Beeps = 0;
    EXPECT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "agh/0/0");
    EXPECT_EQ(std::make_pair(Drop().ItemNo, Drop().ItemOffs), std::make_pair(0, 3));
}
