// The fixture of the editor control's operation tests: a TRodoVudaEdit over the fixed-advance
// style sheet of EditDataTestUtil.h (every character 10 wide) with the build words, caret and
// selection helpers of the insertion fixture, beeps and change notifications counted, and the
// OnChanging answer settable.
#pragma once

#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRodoVudaEdit.h"
#include "os/Sound.h"
#include "test_insert_fixture.h"

namespace editoropstest {

using editdatatest::Dump;
using editdatatest::Narrow;

class TOpsEditor : public TRodoVudaEdit {
public:
    String ClassName() const override { return u"TOpsEditor"; }
    TRVEditRVData* Data() const { return EditRVData(); }
};

class EditorOpsTest : public inserttest::EditorTestOf<TOpsEditor> {
protected:
    void SetUp() override {
        static const bool init = (fmxRVItemBreaksInitialization(), fmxRVItemGraphicInitialization(), true);
        (void)init;
        EditorTestOf::SetUp();
        Style->SetUseSound(true);
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
        E->OnChange = [this](rtl::TObject*) { ++Changes; };
        E->OnChanging = [this](TCustomRodoVudaEdit*, bool& CanEdit) {
            ++ChangingCalls;
            CanEdit = AllowChanging;
        };
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        EditorTestOf::TearDown();
    }
    // Builds the document, formats it and puts the caret at (ItemNo, Offs): offsets in text
    // items are 1-based (1 is before the first character).
    void Prepare(const std::string& Words, Integer ItemNo, Integer Offs) {
        E->Clear();
        Build(Words);
        Format();
        SetCaret(ItemNo, Offs);
    }
    // The text of the paragraph-start items: "text/style/para" as Dump, one document.
    std::string State() { return Dump(D()); }
    Integer UndoGroups() const { return D()->UndoList->Count(); }

    int Beeps = 0;
    int Changes = 0;
    int ChangingCalls = 0;
    bool AllowChanging = true;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace editoropstest
