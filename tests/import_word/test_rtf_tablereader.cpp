// The reader's table events: nesting, the root-table flags, refused and forced ends, and the row
// and cell words that the table builder reads.
#include <gtest/gtest.h>

#include <optional>

#include "test_rtf_helpers.h"

namespace {

// The trace with "ending" added to every text reported while a cell ends.
std::string ReadTableTrace(const std::string& Rtf, std::optional<bool> Processed = {}) {
    // The lambda adjusts the reader and its trace before any input is parsed, so every event of
    // the run passes through the hooks set here.
    return ReadRTF(Rtf, [Processed](TRVRTFReader& R, TRVTestReaderTrace& T) {
        // Left empty, the expected traces end each table line with "-> 1"; with false they end
        // with "-> 0", the answer that refuses the event.
        T.TableProcessed = Processed;
        // The trace's own handler is copied before the slot is overwritten. The wrapper calls this
        // copy; calling R.OnNewText instead would make it call itself without end.
        auto Inner = R.OnNewText;
        R.OnNewText = [&R, Inner, &T](TCustomRVMSWordReader* S, const TRVAnsiString& Text, TRVRTFPosition P) {
            Inner(S, Text, P);
            // Asked after Inner has written its line, so the note lands directly under the text it
            // belongs to.
            if (R.EndingCell()) T.Note("  ending");
        };
    });
}

// The row record as the builder sees it at the first row end.
template <typename F>
void AtFirstRowEnd(const std::string& Rtf, F Check) {
    TRVRTFReader Reader;
    // Later rows fire the same event, so this flag limits Check to the first one. It also proves
    // that a row end came at all.
    bool Seen = false;
    Reader.OnTable = [&](TCustomRVMSWordReader*, TRVRTFTableEventKind Kind, bool, bool&) {
        if (Kind == rvf_tbl_RowEnd && !Seen) {
            Seen = true;
            // Check runs inside the event, while the reader still holds the properties of the row
            // that is ending.
            Check(Reader.CurRowProps());
        }
    };
    rtl::TBytesStream Stream(Rtf);
    // A failed ASSERT leaves only this helper, which must therefore return void; the calling test
    // goes on.
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    // Without this, input that never ends a row would skip Check and pass unnoticed.
    EXPECT_TRUE(Seen);
}

}  // namespace

// In the traces kind 0 starts a table, 5 ends a cell, 4 ends a row, 1 ends the table and 2 is the
// forced end. Cell text is reported only when \cell arrives, just before its kind 5. The root flag
// is 1 for cell and row ends of the outermost table and 0 for starts and ends. The second \trowd
// opens no new table, and the end waits for the text E outside it.
TEST(RTFTableReader, TwoByTwoTextEndsTheCellsAndRootFlags) {
    EXPECT_EQ(ReadTableTrace("{\\trowd\\cellx1000\\cellx2000 \\pard\\intbl A\\cell B\\cell\\row "
                             "\\trowd\\cellx1000\\cellx2000 \\pard\\intbl C\\cell D\\cell\\row \\pard E\\par}"),
        "OK\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "NewText \"A\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "NewText \"B\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "Table kind=4 root=1 processed=1 -> 1\n"
        "NewText \"C\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "NewText \"D\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "Table kind=4 root=1 processed=1 -> 1\n"
        "Table kind=1 root=0 processed=1 -> 1\n"
        "NewText \"E\" NewPara\n"
        "EndParsing\n");
}

// The inner table starts at the text under \itap2, before its \trowd, which comes only after its
// cells. Its cell and row ends carry root=0. The return to \itap1 closes it once, before x. O ends
// with \par and not \cell, so it has no "ending" note.
TEST(RTFTableReader, NestedTableFiresItsOwnStartCellsRowAndOneEnd) {
    EXPECT_EQ(ReadTableTrace("{\\trowd\\cellx2000\\cellx4000\\pard\\intbl O\\par"
                             "\\pard\\intbl\\itap2 a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000"
                             "\\cellx2000\\nestrow}\\pard\\intbl\\itap1 x\\cell R\\cell\\row\\pard E\\par}"),
        "OK\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "NewText \"O\" NewPara\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "NewText \"a\" NewPara\n  ending\n"
        "Table kind=5 root=0 processed=1 -> 1\n"
        "NewText \"b\" NewPara\n  ending\n"
        "Table kind=5 root=0 processed=1 -> 1\n"
        "Table kind=4 root=0 processed=1 -> 1\n"
        "Table kind=1 root=0 processed=1 -> 1\n"
        "NewText \"x\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "NewText \"R\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "Table kind=4 root=1 processed=1 -> 1\n"
        "Table kind=1 root=0 processed=1 -> 1\n"
        "NewText \"E\" NewPara\n"
        "EndParsing\n");
}

// Refusing leaves the level open, so E and F each bring two more end attempts and are still
// reported. No second start follows. The forced end comes once, after EndParsing, and is not
// repeated though it is refused too.
TEST(RTFTableReader, RefusedEndKeepsTheLevelOpenAndEveryTextTriesAgain) {
    EXPECT_EQ(ReadTableTrace("{\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard E\\par F\\par}", false),
        "OK\n"
        "Table kind=0 root=0 processed=1 -> 0\n"
        "NewText \"A\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 0\n"
        "Table kind=4 root=1 processed=1 -> 0\n"
        "Table kind=1 root=0 processed=1 -> 0\n"
        "Table kind=1 root=0 processed=1 -> 0\n"
        "NewText \"E\" NewPara\n"
        "Table kind=1 root=0 processed=1 -> 0\n"
        "Table kind=1 root=0 processed=1 -> 0\n"
        "NewText \"F\" NewPara\n"
        "EndParsing\n"
        "Table kind=2 root=0 processed=1 -> 0\n");
}

// The row leaves level 1 open, so \itap3 needs two more starts, and the end of the file then
// forces three ends.
TEST(RTFTableReader, EndOfFileForcesOneEndPerLevelAndTextAfterTheLastCellIsDropped) {
    EXPECT_EQ(ReadTableTrace("{\\trowd\\cellx1000\\pard\\intbl A\\cell lost\\row\\pard\\intbl\\itap3 deep}"),
        "OK\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "NewText \"A\" NewPara\n  ending\n"
        "Table kind=5 root=1 processed=1 -> 1\n"
        "Table kind=4 root=1 processed=1 -> 1\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "Table kind=0 root=0 processed=1 -> 1\n"
        "NewText \"deep\" NewPara\n"
        "EndParsing\n"
        "Table kind=2 root=0 processed=1 -> 1\n"
        "Table kind=2 root=0 processed=1 -> 1\n"
        "Table kind=2 root=0 processed=1 -> 1\n");
}

TEST(RTFTableReader, AHugeItapCountsAsTheDeepestLevel) {
    // Each level entered fires one start event, so counting starts measures the depth reached.
    std::string Trace = ReadTableTrace("{\\pard\\intbl\\itap2000000000 x}");
    // Pos moves one past each hit, or the search would find the same hit forever.
    size_t Starts = 0, Pos = 0;
    while ((Pos = Trace.find("kind=0", Pos)) != std::string::npos) ++Starts, ++Pos;
    EXPECT_EQ(Starts, 64u);
}

TEST(RTFTableReader, RowAndCellWords) {
    struct Case {
        // Placed between \trowd and \cellx1000, so row words act on the row and cell words on the
        // cell which that \cellx closes.
        const char* Words;
        // Percent widths come out negative: type 2 with 2500 gives -2500, which is 50 %. Type 3
        // keeps 2500 as it is, and type 1 gives 0.
        const char* Expected;
    } Cases[] = {
        // The width type before or after the width, and repeated: always fiftieths of a percent.
        {"\\trftsWidth2\\trwWidth2500", "row bw=-2500"},
        {"\\trwWidth2500\\trftsWidth2", "row bw=-2500"},
        {"\\trwWidth2500\\trftsWidth2\\trftsWidth2", "row bw=-2500"},
        {"\\trwWidth2500\\trftsWidth3", "row bw=2500"},
        {"\\trwWidth2500\\trftsWidth1", "row bw=0"},
        {"\\clftsWidth2\\clwWidth2500", "cell bw=-2500"},
        {"\\clwWidth2500\\clftsWidth2", "cell bw=-2500"},
        // A first merged cell stays first.
        {"\\clvmgf\\clvmrg", "cell vmerge=1"},
        {"\\clvmrg", "cell vmerge=2"},
        {"\\clmgf\\clmrg", "cell hmerge=1"},
        // A negative height is exact.
        {"\\trrh-400", "row h=400 exact"},
        {"\\trrh400", "row h=400"},
        // The private words: scaled by 15 from 1 on, the twips forms as they are.
        {"\\rodovudacbw10", "cell bw=150 special"},
        {"\\rodovudacbw-50", "cell bw=-50 special"},
        {"\\rodovudacbwtw10", "cell bw=10 special"},
        {"\\rodovudatbw10", "row bw=150 special"},
        {"\\rodovudacbh2", "cell bh=30 special"},
    };
    for (const Case& C : Cases) {
        std::string Got;
        AtFirstRowEnd(std::string("{\\trowd") + C.Words + "\\cellx1000\\pard\\intbl A\\cell\\row}",
            [&](TRVRTFRowProperties* RP) {
                TRVRTFCellProperties* Cell = RP->CellProps()->Items(0);
                const std::string W = C.Words;
                // The words themselves choose the record to print: "\tr" or "tbw" means the row,
                // anything else the first cell. \rodovudacbwtw10 contains "cbwtw" but not "tbw",
                // so it counts as a cell word.
                if (W.find("\\tr") != std::string::npos || W.find("tbw") != std::string::npos) {
                    Got = "row";
                    // Only \trrh contains "rh". For \trrh-400 the sign moves into the exact flag
                    // and the height reads 400.
                    if (W.find("rh") != std::string::npos)
                        Got += " h=" + std::to_string(RP->HeightTw()) + (RP->ExactHeight() ? " exact" : "");
                    else
                        Got += " bw=" + std::to_string(RP->BestWidth());
                } else {
                    Got = "cell";
                    // Merge states print as numbers: 1 for the first cell of a merge, 2 for a
                    // continuing one.
                    if (W.find("vm") != std::string::npos) Got += " vmerge=" + std::to_string(int(Cell->VMerge()));
                    else if (W.find("\\clm") != std::string::npos) Got += " hmerge=" + std::to_string(int(Cell->HMerge()));
                    else if (W.find("cbh") != std::string::npos) Got += " bh=" + std::to_string(Cell->BestHeightTw());
                    else Got += " bw=" + std::to_string(Cell->BestWidth());
                }
                // The flag belongs to the row, even when a cell word such as \rodovudacbh2 set it.
                if (RP->RodoVudaSpecial()) Got += " special";
            });
        // Got stays empty if Check never ran, so such a case fails here too, with its words in the
        // message.
        EXPECT_EQ(Got, C.Expected) << C.Words;
    }
}
