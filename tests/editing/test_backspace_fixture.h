// The fixture of the Delete and Backspace tests: the insertion tests' document data (change
// gate and item-text-edit hooks), an editor control that counts change notifications and answers
// the option that deletes modify-protected text whole, and the helpers of the insertion fixture
// (pictures "#", list markers "*L/p", the caret at an item position, one undo or redo).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_insert_fixture.h"

namespace backspacetest {

using editdatatest::Dump;
using editdatatest::Narrow;

// Records whether the gate was asked during a key press (rvstKeyPress in the state).
class TBackspaceData : public inserttest::TInsertData {
public:
    using TInsertData::TInsertData;
    std::vector<bool> GateKeyPress;
    bool EditorBeforeChange(bool FromOutside) override {
        GateKeyPress.push_back(State.Contains(rvstKeyPress));
        return TInsertData::EditorBeforeChange(FromOutside);
    }
};

class TBackspaceEditor : public editdatatest::TTestEditorOf<TBackspaceData>, public TRVEditRVData::IRVDeleteControl {
public:
    String ClassName() const override { return u"TBackspaceEditor"; }
    // The editor option rvoFastDeleteProtectedText.
    bool FastDeleteProtectedText() override { return FastDelete; }
    bool FastDelete = false;
};

using BackspaceFixture = inserttest::EditorTestOf<TBackspaceEditor>;

}  // namespace backspacetest
