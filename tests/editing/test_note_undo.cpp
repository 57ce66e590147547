// A note that replaces its document inside an editor: the old document goes into the editor's
// undo list as one item-change step, undo and redo swap the documents, and the editor is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "EditDataTestUtil.h"
#include "document/fmxRVNote.h"
#include "editing/fmxRVUndoRecords.h"
#include "startup/fmxRVStartup.h"

using namespace editdatatest;

namespace {

// Joins the item texts of the note's own document in order, with no separator. A comparison
// through it checks the text but not how it is split into items.
std::string NoteText(TCustomRVNoteItemInfo* Note) {
    std::string r;
    TCustomRVData* d = Note->Document();
    for (Integer i = 0; i < d->ItemCount(); ++i) r += Narrow(d->GetItem(i)->ItemText);
    return r;
}

class NoteUndo : public EditDataTest {
protected:
    void SetUp() override {
        EditDataTest::SetUp();
        // The probe is null while no class is registered for footnotes. Only then does the fixture
        // register them, and OwnNotes makes TearDown take back just what SetUp added.
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            OwnNotes = true;
        }
        Build("main/0/0");
        Note = new TRVFootnoteItemInfo(D());
        // Paragraph number -1 makes the note continue the paragraph of "main", which Dump shows as
        // /0[S].
        Note->ParaNo = -1;
        Note->Document()->AddNLW(u"original", 0, 0);
        D()->AddItem(u"", Note);
        Format();
    }
    void TearDown() override {
        EditDataTest::TearDown();
        if (OwnNotes) fmxRVNoteFinalization();
    }
    // The donor note dies on return, so the stream alone carries the new content.
    std::unique_ptr<TRVMemoryStream> Replacement(const char16_t* Text) {
        TRVFootnoteItemInfo donor(D());
        donor.Document()->AddNLW(Text, 0, 0);
        auto s = std::make_unique<TRVMemoryStream>();
        donor.Document()->SaveRVFToStreamNote(s.get(), true);
        return s;
    }
    TRVFootnoteItemInfo* Note = nullptr;
    bool OwnNotes = false;
};

}  // namespace

TEST_F(NoteUndo, ReplacementIsOneUndoableStep) {
    auto s = Replacement(u"replaced");
    // Counted before the replacement, so the check below measures what the replacement itself
    // adds.
    const Integer groups = D()->UndoList->Count();
    E->Log.clear();
    Note->ReplaceDocumentEd(s.get());
    EXPECT_EQ(NoteText(Note), "replaced");
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutModifyItem);
    TRVUndoInfos* group = D()->UndoList->LastGroup();
    ASSERT_EQ(group->Count(), 1);
    auto* rec = dynamic_cast<TRVUndoChangeItemDocInfo*>(group->Infos(0));
    ASSERT_NE(rec, nullptr);
    // The note is item 1 of the main document, right after "main". The record names the note's
    // place there, not a place inside the note.
    EXPECT_EQ(rec->ItemNo, 1);
    EXPECT_EQ(rec->Action, rvuModifyItem);
    EXPECT_FALSE(rec->RequiresFormat());
    EXPECT_TRUE(rec->RequiresRepagination(D()));
    EXPECT_EQ(std::count(E->Log.begin(), E->Log.end(), "change"), 1) << "the editor is told once";

    D()->UndoList->Undo(D());
    EXPECT_EQ(NoteText(Note), "original");
    ASSERT_EQ(D()->RedoList->Count(), 1);
    D()->RedoList->Redo(D());
    EXPECT_EQ(NoteText(Note), "replaced");
    D()->UndoList->Undo(D());
    EXPECT_EQ(NoteText(Note), "original");
    EXPECT_EQ(Dump(D()), "main/0/0 /-203/0[S]");
}

TEST_F(NoteUndo, WithoutUndoNothingIsRecorded) {
    // A limit of 0 turns recording off, but the replacement must still take place.
    D()->UndoList->Limit = 0;
    auto s = Replacement(u"x");
    Note->ReplaceDocumentEd(s.get());
    EXPECT_EQ(NoteText(Note), "x");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}
