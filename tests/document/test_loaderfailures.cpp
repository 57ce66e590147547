// A loader's guard answers false for failures that input can cause, and hands any other error (a
// wrong index, a broken assertion in the engine's own code) to the one hook of rtl/Failures.h:
// the test programs run in abort mode, where such an error ends the program; a program runs in
// answer mode, where the loader answers false as for a rejected file.
#include "DocTestUtil.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "foundation/fmxRVInputError.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"
#include "support/RVTestFailureMode.h"

using namespace doctest;

namespace {

const std::string kHead = "-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n";

enum class TRaise { ReadError, ConvertError, OutOfMemory, EngineInputCheck, ListIndex, VectorAt, Assertion };

// What the item below raises while its record is read.
TRaise gRaise = TRaise::ReadError;

// An item whose header tail raises the chosen error, standing in for code of the engine that
// runs inside the reader.
class TRaisingItem : public TCustomRVItemInfo {
public:
    explicit TRaisingItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -86; }
    RV_ITEM_CLASS(TRaisingItem)
    bool ReadRVFHeaderTail(const char*&, TCustomRVData*, bool, bool&) override {
        switch (gRaise) {
            case TRaise::ReadError: throw rtl::EReadError(rtl::msg::ReadError);
            case TRaise::ConvertError: throw rtl::EConvertError(u"'x' is not a valid integer value");
            case TRaise::OutOfMemory: throw std::bad_alloc();
            case TRaise::EngineInputCheck: throw ERodoVudaInputError(u"Invalid RVF format");
            case TRaise::ListIndex: {
                rtl::TList list;  // a wrong index into one of the engine's own lists
                return list.Get(3) != nullptr;
            }
            case TRaise::VectorAt: {
                std::vector<int> v(2);
                return v.at(5) != 0;
            }
            case TRaise::Assertion: throw rtl::EAssertionFailed(u"Assertion failed (unit.cpp, line 1)");
        }
        return true;
    }
};

struct RaisingKind {
    RaisingKind() { RVRegisterItemClass(-86, RVItemClassOf<TRaisingItem>()); }
    ~RaisingKind() { RVUnregisterItemClass(RVItemClassOf<TRaisingItem>()); }
};

// Loads a stream whose second item is the raising one.
bool LoadRaising(TRaise What) {
    RaisingKind kind;
    gRaise = What;
    auto style = MakeStyle(3, 3);
    TRVTestRootData data(style.get());
    rtl::TBytesStream s(kHead + "0 1 0 8 3 0\r\n610062006300\r\n-86 0 0 0 0 0 1\r\n");
    TRVColor color = 0;
    return data.LoadRVFFromStream(&s, color, nullptr, nullptr);
}

}  // namespace

TEST(LoaderFailures, TestProgramsRunInAbortMode) { EXPECT_EQ(rtl::UnexpectedErrorMode(), rtl::uemAbort); }

TEST(LoaderFailures, FailuresOfTheInputAnswerFalseInEveryMode) {
    for (TRaise r : {TRaise::ReadError, TRaise::ConvertError, TRaise::OutOfMemory, TRaise::EngineInputCheck}) {
        SCOPED_TRACE(static_cast<int>(r));
        EXPECT_FALSE(LoadRaising(r));
        rvtest::TUnexpectedErrorModeScope program;
        EXPECT_FALSE(LoadRaising(r));
    }
}

TEST(LoaderFailures, ProgrammingErrorsAbortTheTestProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LoadRaising(TRaise::ListIndex), "unexpected error caught at .*EListError.*List index out of bounds \\(3\\)");
    EXPECT_DEATH(LoadRaising(TRaise::VectorAt), "unexpected error caught at .*out_of_range");
    EXPECT_DEATH(LoadRaising(TRaise::Assertion), "unexpected error caught at .*Assertion failed");
}

TEST(LoaderFailures, ProgrammingErrorsAnswerFalseInAProgram) {
    rvtest::TUnexpectedErrorModeScope program;
    for (TRaise r : {TRaise::ListIndex, TRaise::VectorAt, TRaise::Assertion}) {
        SCOPED_TRACE(static_cast<int>(r));
        EXPECT_FALSE(LoadRaising(r));
    }
}

// The classification itself, without a loader: which exceptions count as failures of the input,
// and where list errors do.
TEST(LoaderFailures, WhatCountsAsAFailureOfTheInput) {
    struct Case {
        const char* Name;
        void (*Raise)();
        bool Input, InputWhereListErrorsAre;
    };
    const Case cases[] = {
        {"read", [] { throw rtl::EReadError("r"); }, true, true},
        {"write", [] { throw rtl::EWriteError("w"); }, true, true},
        {"open", [] { throw rtl::EFOpenError("o"); }, true, true},
        {"convert", [] { throw rtl::EConvertError("c"); }, true, true},
        {"encoding", [] { throw rtl::EEncodingError("e"); }, true, true},
        {"out of memory", [] { throw rtl::EOutOfMemory("m"); }, true, true},
        {"bad_alloc", [] { throw std::bad_alloc(); }, true, true},
        {"engine input check", [] { throw ERodoVudaInputError("i"); }, true, true},
        {"list index", [] { throw rtl::EListError("l"); }, false, true},
        {"string list", [] { throw rtl::EStringListError("s"); }, false, true},
        {"engine error", [] { throw ERodoVudaError("e"); }, false, false},
        {"assertion", [] { throw rtl::EAssertionFailed("a"); }, false, false},
        {"abstract", [] { throw rtl::EAbstractError("a"); }, false, false},
        {"out_of_range", [] { throw std::out_of_range("o"); }, false, false},
        {"int", [] { throw 1; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            c.Raise();
        } catch (...) {
            EXPECT_EQ(rtl::IsInputFailure(), c.Input);
            EXPECT_EQ(rtl::IsInputFailure(rtl::ifxListErrors), c.InputWhereListErrorsAre);
        }
    }
    EXPECT_FALSE(rtl::IsInputFailure());  // no exception in flight
}
