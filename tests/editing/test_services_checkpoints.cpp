// Persistent checkpoints of the editor data: which items and paragraphs have one, and where
// MovePersistentCheckpoint puts one before its item goes (next item of the paragraph, else the
// previous item, else nowhere), undone as one step.
#include "EditDataTestUtil.h"

using namespace editdatatest;

namespace {

// Checkpoints from "item:name" words; a name ending in '!' is persistent (the '!' is dropped).
void AddCheckpoints(TRVEditRVData* d, const std::string& Words) {
    for (const std::string& w : SplitWords(Words)) {
        const size_t c = w.find(':');
        std::string name = w.substr(c + 1);
        auto* cp = new TRVCPInfo();
        if (!name.empty() && name.back() == '!') {
            cp->Persistent = true;
            name.pop_back();
        }
        cp->Name = std::u16string(name.begin(), name.end());
        d->Do_AddCP(std::stoi(w.substr(0, c)), cp);
    }
}

}  // namespace

TEST_F(EditDataTest, PersistentCheckpointQueries) {
    // Two paragraphs, the second with a line break inside: "aa bb | cc <BR> dd".
    Build("aa/0/0 bb/0/-1 cc/0/0 dd/0/-1");
    D()->GetItem(3)->SetSameAsPrev(false);
    D()->GetItem(3)->SetBR(true);
    AddCheckpoints(D(), "0:plain 3:keep!");
    struct Q {
        Integer ItemNo;
        bool Has, ParaHas;
    };
    const Q rows[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, true, true}, {-1, false, false},
        {4, false, false}};
    for (const Q& q : rows) {
        SCOPED_TRACE(q.ItemNo);
        EXPECT_EQ(D()->HasPersistentCheckpoint(q.ItemNo), q.Has);
        EXPECT_EQ(D()->ParaHasPersistentCheckpoint(q.ItemNo), q.ParaHas);
    }
}

TEST_F(EditDataTest, MovePersistentCheckpoint) {
    struct Row {
        const char* Name;
        std::string Doc, Checkpoints;
        Integer ItemNo;
        bool ToPrev;
        bool Result;
        std::string After;  // "" = unchanged
    };
    // Paragraphs: [aa bb cc] [dd] [ee ff].
    const std::string doc = "aa/0/0 bb/0/-1 cc/0/-1 dd/0/0 ee/0/0 ff/0/-1";
    const Row rows[] = {
        {"no checkpoint", doc, "", 1, false, true, ""},
        {"a checkpoint that is not persistent stays", doc, "1:k", 1, false, true, ""},
        {"to the next item of the paragraph", doc, "1:k!", 1, false, true,
            "aa/0/0 bb/0/0[S] cc/0/0[SC=k] dd/0/0 ee/0/0 ff/0/0[S] cp=1"},
        {"ToPrev goes to the previous item", doc, "1:k!", 1, true, true,
            "aa/0/0[C=k] bb/0/0[S] cc/0/0[S] dd/0/0 ee/0/0 ff/0/0[S] cp=1"},
        {"the next item starts a paragraph", doc, "2:k!", 2, false, true,
            "aa/0/0 bb/0/0[SC=k] cc/0/0[S] dd/0/0 ee/0/0 ff/0/0[S] cp=1"},
        {"the next item has its own persistent one", doc, "1:k! 2:m!", 1, false, true,
            "aa/0/0[C=k] bb/0/0[S] cc/0/0[SC=m] dd/0/0 ee/0/0 ff/0/0[S] cp=2"},
        {"a plain checkpoint of the next item is replaced", doc, "1:k! 2:m", 1, false, true,
            "aa/0/0 bb/0/0[S] cc/0/0[SC=k] dd/0/0 ee/0/0 ff/0/0[S] cp=1"},
        {"a paragraph of one item: nowhere", doc, "3:k!", 3, false, false, ""},
        {"the first item with ToPrev: nowhere", doc, "4:k!", 4, true, false, ""},
        {"the last item of the document", doc, "5:k!", 5, false, true,
            "aa/0/0 bb/0/0[S] cc/0/0[S] dd/0/0 ee/0/0[C=k] ff/0/0[S] cp=1"},
        {"both neighbours persistent: nowhere", doc, "0:a! 1:k! 2:m!", 1, false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        AddCheckpoints(D(), r.Checkpoints);
        Format();
        const std::string before = Dump(D());
        D()->BeginUndoSequence(rvutModifyCheckpoint, true);
        EXPECT_EQ(D()->MovePersistentCheckpoint(r.ItemNo, r.ToPrev), r.Result);
        D()->EndUndoSequence();
        const std::string after = r.After.empty() ? before : r.After;
        EXPECT_EQ(Dump(D()), after);
        if (after == before) {
            EXPECT_EQ(D()->UndoList->Count(), 0) << "nothing moved, nothing recorded";
            continue;
        }
        // One step: Undo puts the checkpoint back, Redo moves it again.
        ASSERT_EQ(D()->UndoList->Count(), 1);
        Format();
        D()->UndoList->Undo(D());
        EXPECT_EQ(Dump(D()), before);
        Format();
        D()->RedoList->Redo(D());
        EXPECT_EQ(Dump(D()), after);
    }
}
