// The fixture of the editor-control tests: a TRodoVudaEdit over the fixed-advance style sheet of
// the editor-data tests (every character 10 wide, four text and four paragraph styles), 400 x 300,
// with Build("text/style/para ...") and Dump() as in EditDataTestUtil.h. OnChange is counted
// (Changes, with the last Sender), beeps are counted (Beeps), and posted messages can be
// delivered (PumpMessages).
#pragma once

#include <string>

#include "EditDataTestUtil.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVMessages.h"
#include "os/Sound.h"
#include "support/RVTestEventLoop.h"

namespace editortest {

using editdatatest::Dump;
using editdatatest::Narrow;

// The editor control with the accessor the shared fixture expects.
class TTestRodoVudaEdit : public TRodoVudaEdit {
public:
    String ClassName() const override { return u"TTestRodoVudaEdit"; }
    TRVEditRVData* Data() const { return EditRVData(); }
};

class EditorControlTest : public editdatatest::EditDataTestOf<TTestRodoVudaEdit> {
protected:
    void SetUp() override {
        EditDataTestOf::SetUp();
        Changes = 0;
        ChangeSender = nullptr;
        Beeps = 0;
        Style->SetUseSound(true);
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
        E->OnChange = [this](rtl::TObject* Sender) {
            ++Changes;
            ChangeSender = Sender;
        };
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        EditDataTestOf::TearDown();
    }
    // Builds from words (see EditDataTestUtil.h) and formats.
    void BuildAndFormat(const std::string& Words) {
        Build(Words);
        Format();
    }
    // The document as "text/style/para[flags] ...".
    std::string Dump() const { return editdatatest::Dump(D()); }
    // Puts the caret at an item position as a selection change does.
    void Caret(Integer ItemNo, Integer Offs) {
        D()->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        D()->DoOnSelection(false);
    }
    // Delivers the posted messages waiting in the queue (false when they did not all arrive).
    static bool PumpMessages() {
        TRVMessagingSystem* queue = RVMessagingSystem();
        return !queue || rvtest::PumpUntil([queue] { return queue->PendingCount() == 0; }, 2000);
    }

    int Changes = 0;
    rtl::TObject* ChangeSender = nullptr;
    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace editortest
