// The fixture of the Enter and character-code tests: the insertion fixture with a numbered list
// style ("*/p" words make markers of it), beeps counted, and a state dump that adds the shown
// numbers of the list markers.
#pragma once

#include <string>
#include <utility>

#include "os/Sound.h"
#include "test_insert_fixture.h"

namespace entertest {

using namespace inserttest;

class EnterTestBase : public InsertTest {
protected:
    void SetUp() override {
        InsertTest::SetUp();
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
        ListNo = AddNumberedList();
    }
    void TearDown() override {
        os::SetBeeper(FSavedBeeper);
        InsertTest::TearDown();
    }
    // "*" words of a document take the numbered list of the fixture: "*/p".
    bool BuildWord(const std::string& w) override {
        if (w.size() > 1 && w[0] == '*' && w[1] == '/') return InsertTest::BuildWord("*" + std::to_string(ListNo) + w.substr(1));
        return InsertTest::BuildWord(w);
    }
    void Prepare(const std::string& Doc, Integer ItemNo, Integer Offs) {
        E->Clear();
        Build(Doc);
        Format();
        SetCaret(ItemNo, Offs);
        Beeps = 0;
        E->Changes = 0;
    }
    // The items, then the shown numbers of the list markers.
    std::string State() {
        std::string r = Dump(D());
        std::string numbers;
        for (Integer i = 0; i < D()->ItemCount(); ++i)
            if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(i)))
                numbers += (numbers.empty() ? "" : ",") + Narrow(m->DisplayString);
        if (!numbers.empty()) r += " #" + numbers;
        return r;
    }
    // The layout that partial formatting left equals a full format's.
    void ExpectLayoutOfAFullFormat() {
        const Integer drawItems = D()->DrawItems->Count();
        const TRVCoord height = D()->DocumentHeight;
        Format();
        EXPECT_EQ(D()->DrawItems->Count(), drawItems);
        EXPECT_NEAR(D()->DocumentHeight, height, 0.01);
    }

    Integer ListNo = 0;
    int Beeps = 0;

private:
    os::TBeeper FSavedBeeper;
};

}  // namespace entertest
