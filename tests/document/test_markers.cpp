// List markers: counters across levels and lists, display strings of every kind of level, the
// lock of recalculation, the byte and hexadecimal forms of a marker list and the marker's RVF
// header tail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxDLines.h"
#include "support/RVTestGraphicInterface.h"
#include "rtl/SysUtils.h"

namespace {

using doctest::U;

// A list style whose levels have the given types and patterns (StartFrom 1, LevelReset on).
TRVListInfo* MarkersAddList(TRVStyle* style, const std::vector<std::pair<TRVListType, const char*>>& levels,
    const char* name = "List") {
    // Lists are addressed by their position in ListStyles and levels by their position in a list,
    // so the order of calls fixes each ListNo a test uses and the order of the pairs fixes the
    // levels. The first list added to a fresh fixture style is list 0.
    TRVListInfo* li = style->ListStyles()->Add();
    li->SetStyleName(U(name));
    for (const auto& [t, fmt] : levels) {
        TRVListLevel* l = li->Levels()->Add();
        l->SetListType(t);
        l->SetFormatString(U(fmt));
    }
    return li;
}

// Works on a marker list that stands apart from any document's items: tests push markers, ask for
// a recalculation and then read back counters and texts. The list holds bare pointers while the
// fixture's vector owns the objects, so a test that empties both has to clear the list first.
class Markers : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs again for every test of the fixture, so the initialization has to bear repeated
        // calls within one process.
        fmxRVMarkerInitialization();
        style = doctest::MakeStyle();
        // The document is given a bare pointer to the style, which therefore has to be made first
        // and to stay alive as long as the document.
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    // Appends a marker to the free-standing list (owned by the test).
    TRVMarkerItemInfo* Push(Integer listNo, Integer level, bool reset = false, Integer startFrom = 0) {
        // The constructor takes the start value before the restart flag, the reverse of the
        // parameter order of Push. An Integer and a bool convert into each other silently, so
        // swapping them here would still compile and would give wrong numbers.
        owned.push_back(std::make_unique<TRVMarkerItemInfo>(doc.get(), listNo, level, startFrom, reset));
        list.Add(owned.back().get());
        return owned.back().get();
    }
    // Reads the counters as they are stored and calculates nothing, so a test can also see values
    // that a recalculation left alone.
    std::vector<Integer> Counters() const {
        std::vector<Integer> r;
        for (Integer i = 0; i < list.Count(); ++i) r.push_back(list.GetItem(i)->Counter);
        return r;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> r;
        for (Integer i = 0; i < list.Count(); ++i) r.push_back(rtl::ToUTF8(list.GetItem(i)->DisplayString));
        return r;
    }

    // Members are destroyed in reverse order of declaration: the list goes first, then the markers
    // it points to, then the document and last the style. Moving a declaration changes that order
    // and can leave one of them pointing at something already gone.
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<doctest::TRVTestRootData> doc;
    std::vector<std::unique_ptr<TRVMarkerItemInfo>> owned;
    TRVMarkerList list;
};

}  // namespace

// Alphabetic numbers have no zero digit: 28 is 1 * 26 + 2 and gives "AB". Values the letter or
// Roman forms can't express, such as 0 or -2, are written in decimal. The leading zero pads the
// digits and not the sign, so -3 gives "-03", and the smallest Integer must come out whole
// although it has no positive counterpart.
TEST(MarkerNumbers, TextOfEachListType) {
    struct Case {
        Integer value;
        TRVListType type;
        const char* expected;
    } cases[] = {
        {7, rvlstDecimal, "7"},           {7, rvlstDecimalLeadingZero, "07"},
        {12, rvlstDecimalLeadingZero, "12"}, {-3, rvlstDecimalLeadingZero, "-03"},
        {0, rvlstDecimalLeadingZero, "00"}, {3, rvlstImageListCounter, "3"},
        {28, rvlstUpperAlpha, "AB"},      {28, rvlstLowerAlpha, "ab"},
        {0, rvlstLowerAlpha, "0"},        {14, rvlstUpperRoman, "XIV"},
        {14, rvlstLowerRoman, "xiv"},     {-2, rvlstUpperRoman, "-2"},
        {5, rvlstBullet, ""},             {5, rvlstPicture, ""},
        {INT32_MIN, rvlstDecimalLeadingZero, "-2147483648"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtl::ToUTF8(RVGetMarkerNumberText(c.value, c.type)), c.expected) << c.value << " " << int(c.type);
    // Compared as a UTF-16 string with the code point spelled out, so the check doesn't depend on
    // the encoding in which this source file is read.
    EXPECT_EQ(RVGetMarkerNumberText(1, rvlstLowerGreek), String(u"\u03B1"));
}

// Level 7 of a two-level style resolves to its last level, index 1. Clamping applies upwards only:
// a negative level, a negative or missing list number, a list without levels and a null style each
// answer null, so callers must be ready for a marker that has no level.
TEST_F(Markers, LevelLookupClampsToTheLastLevelAndRefusesWhatDoesNotExist) {
    TRVListInfo* li = MarkersAddList(style.get(), {{rvlstDecimal, "%0:s."}, {rvlstLowerAlpha, "%1:s)"}});
    style->ListStyles()->Add();  // a style without levels
    TRVMarkerItemInfo m(doc.get(), 0, 7, 0, false);
    EXPECT_EQ(m.GetLevelInfo(style.get()), li->Levels()->GetItem(1));
    EXPECT_EQ(m.GetListLevel(style.get(), 0), li->Levels()->GetItem(0));
    EXPECT_EQ(RVGetListLevelInfo(style.get(), 1, 0), nullptr);
    EXPECT_EQ(RVGetListLevelInfo(style.get(), 2, 0), nullptr);
    EXPECT_EQ(RVGetListLevelInfo(style.get(), -1, 0), nullptr);
    EXPECT_EQ(RVGetListLevelInfo(style.get(), 0, -1), nullptr);
    EXPECT_EQ(RVGetListLevelInfo(nullptr, 0, 0), nullptr);
}

TEST_F(Markers, NewMarkersStartAParagraphWithCounterOne) {
    TRVMarkerItemInfo a(doc.get());
    EXPECT_EQ(a.StyleNo, rvsListMarker);
    EXPECT_EQ(a.Counter, 1);
    EXPECT_EQ(a.FCachedIndexInList, -1);
    EXPECT_FALSE(a.SameAsPrev());
    // The arguments are document, list, level, start value and restart flag. The function hands
    // back a bare pointer that no document has taken over, which is why the test deletes the
    // marker itself further down.
    TRVMarkerItemInfo* b = RVCreateMarkerItem(doc.get(), 2, 1, 5, true);
    EXPECT_EQ(b->ListNo, 2);
    EXPECT_EQ(b->Level, 1);
    EXPECT_EQ(b->StartFrom, 5);
    EXPECT_TRUE(b->Reset);
    // Assign copies the list fields, not the computed ones.
    b->Counter = 9;
    // Filled with values that differ from those of a fresh marker, so that a copy made by Assign
    // would show up in the checks of Counter and DisplayString.
    b->DisplayString = u"x";
    b->NoHTMLImageSize = true;
    a.Assign(b);
    EXPECT_EQ(a.ListNo, 2);
    EXPECT_EQ(a.Level, 1);
    EXPECT_EQ(a.StartFrom, 5);
    EXPECT_TRUE(a.Reset);
    EXPECT_TRUE(a.NoHTMLImageSize);
    EXPECT_EQ(a.Counter, 1);
    EXPECT_TRUE(a.DisplayString.empty());
    delete b;
    // The factory makes markers for -11.
    std::unique_ptr<TCustomRVItemInfo> f(RVCreateItem(rvsListMarker, doc.get()));
    EXPECT_NE(dynamic_cast<TRVMarkerItemInfo*>(f.get()), nullptr);
}

// The level-1 marker takes the "2" in front of its own number from the nearest shallower marker
// before it. The last marker goes on from the second one, because the deeper marker between them
// doesn't interrupt the count of level 0.
TEST_F(Markers, CountersAcrossLevels) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s."}, {rvlstDecimal, "%0:s.%1:s."}});
    Push(0, 0);
    Push(0, 0);
    Push(0, 1);
    Push(0, 0);
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 2, 1, 3}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1.", "2.", "2.1.", "3."}));
}

TEST_F(Markers, CountersTableOfLevelsResetsAndLists) {
    struct Case {
        const char* name;
        std::vector<std::tuple<Integer, Integer, bool, Integer>> markers;  // list, level, reset, start
        // Applied to each level of list 0 before the case runs. List 1 keeps the options it was
        // made with.
        bool levelReset;
        std::vector<Integer> expected;
    } cases[] = {
        // A list that starts at level 1: the level-0 marker after it gets StartFrom + 1.
        {"deeper first", {{0, 1, false, 0}, {0, 0, false, 0}}, true, {1, 2}},
        // Without LevelReset a lower level does not restart the deeper one.
        {"no level reset", {{0, 1, false, 0}, {0, 0, false, 0}, {0, 1, false, 0}}, false, {1, 2, 2}},
        {"level reset", {{0, 1, false, 0}, {0, 0, false, 0}, {0, 1, false, 0}}, true, {1, 2, 1}},
        // A restart takes its own StartFrom; the next one continues from it.
        {"reset", {{0, 0, false, 0}, {0, 0, true, 10}, {0, 0, false, 0}}, true, {1, 10, 11}},
        // Other lists are skipped by the scan.
        {"two lists", {{0, 0, false, 0}, {1, 0, false, 0}, {0, 0, false, 0}, {1, 0, false, 0}}, true, {1, 1, 2, 2}},
        // No level: counter 0 (a negative list, a list style that does not exist, a negative level).
        {"no level", {{5, 0, false, 0}, {0, -1, false, 0}, {0, 0, false, 0}}, true, {0, 0, 1}},
        // Levels are compared as stored: level 7 of a two-level style is deeper than level 1,
        // although both use the style's last level.
        {"stored levels", {{0, 1, false, 0}, {0, 7, false, 0}, {0, 1, false, 0}}, true, {1, 1, 2}},
    };
    TRVListInfo* li = MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%1:s"}});
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}});
    for (const Case& c : cases) {
        for (Integer i = 0; i < li->Levels()->Count(); ++i) {
            TRVListLevel* l = li->Levels()->GetItem(i);
            // The options are changed in a local copy, so the SetOptions call below is what makes
            // the change reach the level.
            TRVListLevelOptions o = l->Options();
            if (c.levelReset) o.Include(rvloLevelReset); else o.Exclude(rvloLevelReset);
            l->SetOptions(o);
        }
        // The list must let go of its pointers before the vector destroys the markers they lead
        // to.
        list.Clear();
        owned.clear();
        for (const auto& [l, lv, r, s] : c.markers) Push(l, lv, r, s);
        // No case expects 77 for its first marker, so a recalculation that trusted the stored
        // counter of the marker it starts at, instead of working it out, would be caught.
        list.GetItem(0)->Counter = 77;
        list.RecalcCounters(0, style.get(), true);
        EXPECT_EQ(Counters(), c.expected) << c.name;
    }
}

// With the last argument false the pass renumbers just the list of the marker it starts at: from
// {50, 50, 50} the two markers of list 0 become 1 and 2 while the one of list 1 keeps its 50. With
// true, the other lists met on the way are numbered too.
TEST_F(Markers, RecalcFromOneListOnlyAndNotFromANegativeList) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}});
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}});
    Push(0, 0);
    Push(1, 0);
    Push(0, 0);
    for (Integer i = 0; i < 3; ++i) list.GetItem(i)->Counter = 50;
    list.RecalcCounters(0, style.get(), false);
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 50, 2}));
    list.Clear();
    owned.clear();
    // This marker shows 1 because a new marker is made with that counter. The 50 set on the next
    // one proves that the pass stops at once, even though it is asked to cover every list.
    Push(-1, 0);
    Push(0, 0);
    list.GetItem(1)->Counter = 50;
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 50}));  // nothing happens from a negative list
    list.RecalcCounters(7, style.get(), true);              // beyond the end: nothing
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 50}));
}

// The deepest marker is at level 2 directly under the third level-0 marker. Its text is put
// together from the parent's 3, the start value of the skipped level 1 and its own 1, and each
// part is written in the number type of the level it comes from, hence "III" in front.
TEST_F(Markers, DisplayStringsOfNestedLevels) {
    TRVListInfo* li = MarkersAddList(style.get(), {{rvlstUpperRoman, "%0:s."}, {rvlstDecimal, "%0:s.%1:s."},
                                               {rvlstDecimal, "%0:s.%1:s.%2:s"}});
    Push(0, 0);
    Push(0, 0);
    Push(0, 0);
    Push(0, 2);
    list.RecalcCounters(0, style.get(), true);
    // Level 1 has no marker between: it shows its StartFrom.
    EXPECT_EQ(Texts().back(), "III.1.1");
    TRVListLevelOptions o = li->Levels()->GetItem(2)->Options();
    o.Include(rvloLegalStyleNumbering);
    li->Levels()->GetItem(2)->SetOptions(o);
    // The option changes how numbers are written and not the numbers themselves, so making the
    // texts again is enough and the counters needn't be recalculated.
    list.RecalcDisplayStrings(style.get());
    EXPECT_EQ(Texts().back(), "3.1.1");
    EXPECT_EQ(Texts()[2], "III.");  // legal numbering is a matter of the deeper level only
}

TEST_F(Markers, DisplayStringsOfBulletsPicturesAndBadPatterns) {
    MarkersAddList(style.get(), {{rvlstBullet, "\xE2\x80\xA2"}, {rvlstBullet, "%d stray"}, {rvlstPicture, "x"},
                             {rvlstUnicodeBullet, "y"}, {rvlstDecimal, "%d."}, {rvlstDecimal, "(%5:s%%)"}});
    // One marker for each level in turn, so the index of a text below is also the number of its
    // level. The last pattern refers to argument 5, which is that marker's own level, and so shows
    // its own counter 1.
    for (Integer lv = 0; lv < 6; ++lv) Push(0, lv);
    list.RecalcCounters(0, style.get(), true);
    std::vector<std::string> t = Texts();
    EXPECT_EQ(t[0], "\xE2\x80\xA2");
    EXPECT_EQ(t[1], "%d stray");  // a bullet pattern that does not format shows as it is
    EXPECT_EQ(t[2], "");
    EXPECT_EQ(t[3], "");
    EXPECT_EQ(t[4], "?");         // a counting pattern that does not format shows "?"
    EXPECT_EQ(t[5], "(1%)");
}

// The engine's display string is compared with what rtl::Format yields for the same arguments,
// including widths, precisions, repeated percent signs and malformed patterns. A change to the way
// levels are formatted therefore has to keep agreeing with Format even in its failures.
TEST_F(Markers, LevelPatternsGiveWhatFormatGivesForTheSameArguments) {
    // The deepest level's pattern, applied to a marker whose levels number 2, 1 and 3.
    const std::vector<std::string> patterns = {
        "", "%2:s", "%0:s.%1:s.%2:s", "(%0:s)", "%s-%s-%s", "%1:s/%s", "%%%0:s%%", "%0:S.%1:s", "%00002:s",
        "%255:s|%0:s", "%256:s", "%2:5s", "%0:-s", "%-3s", "%.1s", "%2:d", "%x", "100%", "%", "%1:",
        "%1s", "Ð¡%1:s â¢", "%s%s%s%s"};
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s"}});
    TRVListLevel* deepest = style->ListStyles()->GetItem(0)->Levels()->GetItem(2);
    // The levels 0, 0, 1, 2, 2, 2 are counted as 1, 2, 1, 1, 2, 3. The last marker thus has three
    // different numbers to show, 2 at level 0, 1 at level 1 and 3 at level 2, and a mix-up of
    // arguments can't go unnoticed.
    Push(0, 0);
    Push(0, 0);
    Push(0, 1);
    Push(0, 2);
    Push(0, 2);
    Push(0, 2);
    list.RecalcCounters(0, style.get(), true);
    // One argument for each possible level, from 0 to RVMaxMarkerLevel. Those of levels deeper
    // than the marker stay empty strings, so a pattern that refers to them is still valid and
    // merely shows nothing there.
    std::vector<rtl::TVarRec> args(RVMaxMarkerLevel + 1, rtl::TVarRec(String()));
    args[0] = rtl::TVarRec(String(u"2"));
    args[1] = rtl::TVarRec(String(u"1"));
    args[2] = rtl::TVarRec(String(u"3"));
    for (const std::string& pattern : patterns) {
        deepest->SetFormatString(U(pattern.c_str()));
        list.RecalcDisplayStrings(style.get());
        std::string expected;
        // A pattern Format refuses raises EConvertError here, while the engine must catch the same
        // failure and show "?" for a counting level. The expected text is set to that mark, so one
        // comparison serves both outcomes.
        try {
            expected = rtl::ToUTF8(rtl::Format(U(pattern.c_str()), args));
        } catch (const rtl::EConvertError&) {
            expected = "?";
        }
        EXPECT_EQ(Texts().back(), expected) << pattern;
    }
    // Bullet patterns take twenty empty arguments; one that does not format shows as it is.
    const std::vector<std::pair<std::string, std::string>> bullets = {
        {"â¢", "â¢"}, {"%s%19:s-", "-"}, {"%%", "%"}, {"%20:s", "%20:s"}, {"%d", "%d"},
        {"%3s|", "   |"}, {"%", "%"}};
    // The second list of the style, so it is list 1. The marker pushed next is the last in the
    // marker list, and Texts().back() now refers to it instead of the deepest counting marker.
    MarkersAddList(style.get(), {{rvlstBullet, "x"}}, "Bullets");
    Push(1, 0);
    TRVListLevel* bullet = style->ListStyles()->GetItem(1)->Levels()->GetItem(0);
    for (const auto& [pattern, expected] : bullets) {
        bullet->SetFormatString(U(pattern.c_str()));
        list.RecalcDisplayStrings(style.get());
        EXPECT_EQ(Texts().back(), expected) << pattern;
    }
}

// The stored levels lie far beyond the two levels of the style, so both deep markers use the
// pattern of the last one. That pattern asks for one argument more than there is and must end in
// "?" without reading past the argument array. The counter is still found, as 1, because the
// level-0 marker restarts deeper ones.
TEST_F(Markers, DeepLevelsAreClampedAndNeverIndexOutside) {
    // Level numbers far beyond 255, as an application or a damaged file may give them.
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s.%255:s.%256:s"}});
    Push(0, 0);
    Push(0, 5000);
    Push(0, 300);
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Texts()[1], "?");  // there is no argument 256
    std::vector<std::string> t = Texts();
    EXPECT_EQ(Counters()[1], 1);
}

// A marker without a parent in its own list looks on in the list set as PrevMarkerList. Here p0
// with counter 4 is found there, giving "4.1". The counter itself isn't continued across lists:
// had the scan looked there, it would still have to meet a marker of the same level.
TEST_F(Markers, ParentsContinueIntoThePrecedingList) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s.%1:s"}});
    TRVMarkerList prev;
    TRVMarkerItemInfo p0(doc.get(), 0, 0, 0, false);
    p0.Counter = 4;
    prev.Add(&p0);
    list.PrevMarkerList = &prev;
    Push(0, 1);
    TRVMarkerList* pl = nullptr;
    Integer pi = -1;
    ASSERT_TRUE(list.FindParentMarker(0, nullptr, pl, pi));
    EXPECT_EQ(pl, &prev);
    EXPECT_EQ(pi, 0);
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Texts()[0], "4.1");  // the counter scan stays in the list
    // A chain of preceding lists that leads back is searched once.
    prev.PrevMarkerList = &list;
    list.GetItem(0)->ListNo = 1;
    EXPECT_FALSE(list.FindParentMarker(0, nullptr, pl, pi));
    EXPECT_EQ(pl, nullptr);
    EXPECT_EQ(pi, -1);
    // The marker p0 is declared after prev and is destroyed before it, so the list drops its
    // pointer while the marker still exists.
    prev.Clear();
}

// A recalculation asked for under a lock is remembered, not carried out. The counters stay at the
// 1 that new markers carry, through the inner unlock as well, and become 1 and 2 when the lock
// count gets back to zero.
TEST_F(Markers, NestedLockRecalculatesOnceAtTheOuterUnlock) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}});
    Push(0, 0);
    Push(0, 0);
    list.LockRecalc();
    list.LockRecalc();
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 1}));
    EXPECT_TRUE(list.NeedRecalc());
    list.UnlockRecalc(style.get());
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 1}));
    list.UnlockRecalc(style.get());
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 2}));
    // Nothing asked while locked: nothing done at the unlock.
    list.GetItem(1)->Counter = 9;
    list.LockRecalc();
    list.UnlockRecalc(style.get());
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 9}));
    list.UnlockRecalc(style.get());  // an extra unlock is harmless
    EXPECT_FALSE(list.Locked());
}

// InsertAfter answers the position of the new marker and stores it in the marker too. From [a, b],
// putting c after a gives index 1; d after null goes to the front with index 0, which leaves [d,
// a, c, b] with b at 3.
TEST_F(Markers, InsertAfterAndTheCachedIndex) {
    TRVMarkerItemInfo* a = Push(0, 0);
    TRVMarkerItemInfo* b = Push(0, 0);
    TRVMarkerItemInfo c(doc.get()), d(doc.get());
    EXPECT_EQ(list.InsertAfter(&c, a), 1);
    EXPECT_EQ(c.FCachedIndexInList, 1);
    EXPECT_EQ(list.InsertAfter(&d, nullptr), 0);
    EXPECT_EQ(b->GetIndexInList(&list), 3);
    EXPECT_EQ(b->FCachedIndexInList, 3);
    // Position 1 now holds a. GetIndexInList may use the stored index as a shortcut only if the
    // list really has this marker there; otherwise it has to search and answer 3.
    b->FCachedIndexInList = 1;  // a stale hint is checked
    EXPECT_EQ(b->GetIndexInList(&list), 3);
    EXPECT_EQ(b->GetIndexInList(nullptr), -1);
    // Markers c and d are locals of the test while the list belongs to the fixture and outlives
    // them, so they must be taken out before the function returns.
    list.Delete(list.IndexOf(&c));
    list.Delete(list.IndexOf(&d));
}

// The length is 4 bytes of size, an 8-byte header and two records of 17 bytes each: list, level,
// one byte for the restart flag and two more Integers. The size field holds 0x2A, that is 42, and
// so doesn't count its own four bytes. Integers are stored with the lowest byte first.
TEST_F(Markers, ByteFormOfTwoMarkersIs46Bytes) {
    TRVMarkerItemInfo* a = Push(1, 2, true, 5);
    a->Counter = 5;
    TRVMarkerItemInfo* b = Push(-1, 0);
    b->Counter = -7;
    rtl::TBytesStream s;
    list.SaveToStream(&s, 2, true);
    const std::string bytes = s.Bytes();
    ASSERT_EQ(bytes.size(), 46u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x2A\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(12, 17), std::string("\x01\0\0\0\x02\0\0\0\x01\x05\0\0\0\x05\0\0\0", 17));
    // Fewer than all, and no size.
    rtl::TBytesStream one;
    // The second argument limits how many markers are written, counted from the front, and the
    // third leaves out the size field: 8 + 17 = 25 bytes.
    list.SaveToStream(&one, 1, false);
    EXPECT_EQ(one.Bytes().size(), 8u + 17u);

    // Writing left the stream at its end, so it has to be rewound before it can be read.
    s.SetPosition(0);
    TRVMarkerList back;
    ASSERT_TRUE(back.LoadFromStream(&s, doc.get(), true));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItem(0)->ListNo, 1);
    EXPECT_EQ(back.GetItem(0)->Level, 2);
    EXPECT_TRUE(back.GetItem(0)->Reset);
    EXPECT_EQ(back.GetItem(0)->StartFrom, 5);
    EXPECT_EQ(back.GetItem(0)->Counter, 5);
    EXPECT_EQ(back.GetItem(1)->ListNo, -1);
    EXPECT_EQ(back.GetItem(1)->Counter, -7);
}

// Each byte becomes two hexadecimal digits and the size field is left out: (8 + 34) * 2 = 84
// characters, followed by a line break. LoadText gets the line without that break. Saving the
// loaded list again must give the same characters, so no field may be lost on the way.
TEST_F(Markers, HexFormRoundTripsAndDamageIsRefused) {
    Push(3, 1, false, 0)->Counter = 2;
    Push(0, 0, true, 9)->Counter = 9;
    rtl::TBytesStream s;
    list.SaveTextToStream(&s, 2);
    std::string line = s.Bytes();
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    line.resize(line.size() - 2);
    EXPECT_EQ(line.size(), (8u + 34u) * 2);
    TRVMarkerList back;
    ASSERT_TRUE(back.LoadText(line, doc.get()));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetItem(0)->ListNo, 3);
    EXPECT_EQ(back.GetItem(1)->StartFrom, 9);
    rtl::TBytesStream again;
    back.SaveTextToStream(&again, back.Count());
    EXPECT_EQ(again.Bytes(), s.Bytes());

    // Damaged forms: bad hexadecimal, a count beyond the bytes, a negative count, a short
    // stream, a size that disagrees.
    EXPECT_FALSE(back.LoadText("0G", doc.get()));
    // The count read here is 0x7FFFFFFF and in the next line -1, with no record behind either. The
    // count has to be checked against the bytes present before it is used for a loop or an
    // allocation. The explicit lengths keep the zero bytes, at which a plain C string would end.
    EXPECT_FALSE(back.LoadBinary(std::string("\0\0\0\0\xFF\xFF\xFF\x7F", 8), doc.get()));
    EXPECT_FALSE(back.LoadBinary(std::string("\0\0\0\0\xFF\xFF\xFF\xFF", 8), doc.get()));
    EXPECT_FALSE(back.LoadBinary(std::string("\0\0\0", 3), doc.get()));
    // The size field announces 9 bytes but 8 follow.
    rtl::TBytesStream sized(std::string("\x09\0\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_FALSE(back.LoadFromStream(&sized, doc.get(), true));
    // The list still held two markers before the refused loads. A failed load leaves it empty
    // instead of keeping the old contents or a part of the new ones.
    EXPECT_EQ(back.Count(), 0);
    EXPECT_TRUE(back.LoadBinary(std::string(8, '\0'), doc.get()));
    EXPECT_EQ(back.Count(), 0);
    // A level beyond 255 in the bytes is clamped.
    std::string deep("\0\0\0\0\x01\0\0\0", 8);
    // The bytes 0x88 0x13 are 0x1388 with the lowest byte first, that is level 5000. The record
    // itself is well formed, so the load succeeds and the level is brought down to the highest one
    // allowed.
    deep += std::string("\0\0\0\0\x88\x13\0\0\0\0\0\0\0\x01\0\0\0", 17);
    ASSERT_TRUE(back.LoadBinary(deep, doc.get()));
    EXPECT_EQ(back.GetItem(0)->Level, RVMaxMarkerLevel);
}

// The tail consists of list, level, start value and restart flag. When style names are in use, the
// list is written as a quoted name in which each inner quote is doubled. Reading accepts both
// forms, whatever the option says, and reports through its last argument that a name was met, even
// when no list carries that name.
TEST_F(Markers, RVFTailByNumberAndByName) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}}, "First");
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}}, "Say \"hi\"");
    TRVMarkerItemInfo m(doc.get(), 1, 2, 3, true);
    EXPECT_EQ(m.GetRVFHeaderTail(doc.get()), "1 2 3 1");
    doc->Props.RVFOptions.Include(rvfoUseStyleNames);
    EXPECT_EQ(m.GetRVFHeaderTail(doc.get()), "\"Say \"\"hi\"\"\" 2 3 1");
    m.ListNo = 9;  // not a list style: the number
    EXPECT_EQ(m.GetRVFHeaderTail(doc.get()), "9 2 3 1");

    struct Case {
        const char* tail;
        bool ok;
        Integer listNo, level, startFrom;
        bool reset, nameUsed;
    } cases[] = {
        {"1 2 3 1", true, 1, 2, 3, true, false},
        {"\"Say \"\"hi\"\"\" 0 -4 0", true, 1, 0, -4, false, true},
        {"\"First\" 1 1 7", true, 0, 1, 1, true, true},
        {"\"Nobody\" 0 1 0", true, 0, 0, 1, false, true},  // an unknown name selects list 0
        {"-1 0 0 0", true, -1, 0, 0, false, false},
        {"0 5000 1 0", true, 0, RVMaxMarkerLevel, 1, false, false},
        {"0 1 2", false, 0, 0, 0, false, false},
        {"x 1 2 3", false, 0, 0, 0, false, false},
        {"", false, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        TRVMarkerItemInfo r(doc.get());
        // The reader moves the pointer it is given, so it gets a copy and the text of the case
        // stays available for the messages.
        const char* p = c.tail;
        bool used = false;
        EXPECT_EQ(r.ReadRVFHeaderTail(p, doc.get(), true, used), c.ok) << c.tail;
        // After a refused tail nothing is promised about the fields, so they aren't compared.
        if (!c.ok) continue;
        EXPECT_EQ(r.ListNo, c.listNo) << c.tail;
        EXPECT_EQ(r.Level, c.level) << c.tail;
        EXPECT_EQ(r.StartFrom, c.startFrom) << c.tail;
        EXPECT_EQ(r.Reset, c.reset) << c.tail;
        EXPECT_EQ(used, c.nameUsed) << c.tail;
    }
}

TEST_F(Markers, RVFRecordHasNoNameLineAndCountsNoHTMLImageSize) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}});
    TRVMarkerItemInfo m(doc.get(), 0, 1, 2, false);
    m.ParaNo = 2;
    m.Tag = u"t";
    {
        // The name passed in doesn't show up anywhere in the record. The paragraph number -1
        // passed in would mean a continuation, but as the start is forced the marker's own number
        // 2 is written.
        rtl::TBytesStream s;
        m.SaveRVF(&s, doc.get(), 0, -1, "ignored", true);
        // Options 0: no Unicode bit, no continuation forced; ParaNo kept for a forced start.
        EXPECT_EQ(s.Bytes(), "-11 0 2 0 0 \"t\" 0 1 2 0\r\n");
    }
    m.NoHTMLImageSize = true;
    m.Hidden = true;
    rtl::TBytesStream s;
    // The second field counts the extra lines that follow the header, here 2, for the hidden flag
    // and the image size flag. The paragraph field is the 1 handed in by the caller, not the 2
    // stored in the marker.
    m.SaveRVF(&s, doc.get(), 0, 1, "", false);
    EXPECT_EQ(s.Bytes(), "-11 2 1 0 0 \"t\" 0 1 2 0\r\nhidden=1\r\nnohtmlsize=1\r\n");
    Integer v = 0;
    EXPECT_TRUE(m.GetExtraIntProperty(rvepNoHTMLImageSize, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(m.SetExtraIntProperty(rvepNoHTMLImageSize, 0));
    EXPECT_FALSE(m.NoHTMLImageSize);
}

// Some answers depend on the level's list type. Image list levels size their picture in the
// document's resolution, while a text level prints at its actual size. The last check covers a
// list that doesn't exist: the marker then answers as a text marker does.
TEST_F(Markers, BooleanAnswers) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstImageList, ""}, {rvlstImageListCounter, ""}});
    TRVMarkerItemInfo m(doc.get(), 0, 0, 0, false);
    EXPECT_TRUE(m.GetBoolValue(rvbpDrawingChangesFont));
    EXPECT_TRUE(m.GetBoolValue(rvbpAlwaysInText));
    EXPECT_TRUE(m.GetBoolValue(rvbpDocXOnlyBeforeAfter));
    EXPECT_FALSE(m.GetBoolValueEx(rvbpPrintToBMP, style.get()));
    EXPECT_TRUE(m.GetBoolValueEx(rvbpActualPrintSize, style.get()));
    EXPECT_FALSE(m.GetBoolValueEx(rvbpImageSizeInDocDPI, style.get()));
    for (Integer lv : {1, 2}) {
        m.Level = lv;
        EXPECT_FALSE(m.GetBoolValueEx(rvbpActualPrintSize, style.get()));
        EXPECT_TRUE(m.GetBoolValueEx(rvbpImageSizeInDocDPI, style.get()));
    }
    m.ListNo = 4;
    EXPECT_TRUE(m.GetBoolValueEx(rvbpActualPrintSize, style.get()));
}

// ---------------------------------------------------------------- markers in documents

namespace {

// Puts markers into real documents, where item order decides the order of the marker list, and
// shows the result as one line of text through ListDump. Lists A (number 0, two levels) and B
// (number 1, one level) are always present. Both helpers append at the end, so tests can count
// item indexes from the order of their calls.
class MarkerDocs : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVMarkerInitialization();
        style = doctest::MakeStyle();
        MarkersAddList(style.get(), {{rvlstDecimal, "%0:s."}, {rvlstLowerAlpha, "%1:s)"}}, "A");
        MarkersAddList(style.get(), {{rvlstDecimal, "[%0:s]"}}, "B");
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    // Adds a marker paragraph and registers the marker, as the readers do (AddItem registers
    // sequence fields and print fields only).
    TRVMarkerItemInfo* AddMarker(TCustomRVData& d, Integer listNo, Integer level, Integer para = 0) {
        // The marker starts a paragraph, so the text added after it joins that paragraph. The item
        // must be in the document before it is registered, because registration is asked for by
        // item index, and the index used is that of the last item.
        TRVMarkerItemInfo* m = RVCreateMarkerItem(&d, listNo, level, 0, false);
        m->ParaNo = para;
        d.AddItem(TRVUnicodeString(), m);
        d.DoOnAddSpecialItem(d.ItemCount() - 1);
        return m;
    }
    void AddText(TCustomRVData& d, const char* s, Integer para = 0, bool newPara = false) {
        // Paragraph number -1 makes the text continue the current paragraph. The para argument
        // therefore has an effect only together with newPara.
        d.AddNLW(U(s), 0, newPara ? para : -1, TRVTag(), false);
    }
    // The list as "<list>.<level>=<counter>:<text>" in order.
    std::string ListDump(TRVMarkerList* list) const {
        // A document without markers has no list object at all, which the dump keeps apart from an
        // existing but empty list.
        if (!list) return "(none)";
        std::string r;
        for (Integer i = 0; i < list->Count(); ++i) {
            TRVMarkerItemInfo* m = list->GetItem(i);
            if (!r.empty()) r += " ";
            r += std::to_string(m->ListNo) + "." + std::to_string(m->Level) + "=" + std::to_string(m->Counter) + ":" +
                 rtl::ToUTF8(m->DisplayString);
        }
        return r;
    }

    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

TEST_F(MarkerDocs, MarkersRegisterInDocumentOrderWhenAdded) {
    AddMarker(*doc, 0, 0);
    AddText(*doc, "one");
    AddMarker(*doc, 1, 0);
    AddText(*doc, "other");
    AddMarker(*doc, 0, 1);
    AddText(*doc, "sub");
    AddMarker(*doc, 0, 0);
    AddText(*doc, "two");
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1. 1.0=1:[1] 0.1=1:a) 0.0=2:2.");
    // A marker put before the others is inserted first and renumbers its list.
    doc->SetListMarkerInfo(0, 0, 0, 0, 0, false);  // the same values: nothing changes
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1. 1.0=1:[1] 0.1=1:a) 0.0=2:2.");
    // Deleting a marker renumbers the rest of its list, even when another list follows it (the
    // list now starts at level 1, so its level-0 marker counts StartFrom + 1).
    doc->GetMarkers(false)->GetItem(2)->Counter = 9;
    doc->DeleteItems(0, 1);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "1.0=1:[1] 0.1=1:a) 0.0=2:2.");
    doc->Clear();
    EXPECT_EQ(doc->GetMarkers(false), nullptr);  // the clearing document lets the whole list go
}

// GetMarkers(false) answers null when no list exists instead of making one. The marker added after
// the list was let go must bring a new list into being and start counting at 1.
TEST_F(MarkerDocs, TheLastMarkerGoneTakesTheListAlong) {
    AddMarker(*doc, 0, 0);
    AddText(*doc, "a");
    ASSERT_NE(doc->GetMarkers(false), nullptr);
    doc->DeleteItems(0, 1);
    EXPECT_EQ(doc->GetMarkers(false), nullptr);
    AddMarker(*doc, 0, 0);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1.");
}

TEST_F(MarkerDocs, SetListMarkerInfoOnTheSecondItemOfAParagraph) {
    AddText(*doc, "first", 2, true);
    AddText(*doc, "second");
    doc->GetItem(0)->SetPageBreakBefore(true);
    // The item given is the second of its paragraph, yet the marker goes in front of the first one
    // and index 0 is answered. Paragraph number -1 keeps the paragraph's own style 2, and the page
    // break moves onto the marker because that is now the item that starts the paragraph.
    const Integer m = doc->SetListMarkerInfo(1, 1, 0, 5, -1, true);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(DumpDocument(doc.get()),
        "marker s-11 p2 para pb \"\"\n"
        "text s0 p2 cont \"first\"\n"
        "text s0 p2 cont \"second\"\n");
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "1.0=5:[5]");
    Integer l = -1, lv = -1, sf = -1;
    bool reset = false;
    // Asked about item 2, the last text of the paragraph, the document finds the marker at its
    // beginning. Callers needn't know where a paragraph starts.
    EXPECT_EQ(doc->GetListMarkerInfo(2, l, lv, sf, reset), 0);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(lv, 0);
    EXPECT_EQ(sf, 5);
    EXPECT_TRUE(reset);
    // Another level: the marker is updated in place and renumbered.
    EXPECT_EQ(doc->SetListMarkerInfo(2, 0, 1, 0, -1, false), 0);
    EXPECT_EQ(doc->ItemCount(), 3);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.1=1:a)");
    // Removing it gives the page break back to the paragraph's first item.
    doc->RemoveListMarker(2);
    EXPECT_EQ(DumpDocument(doc.get()),
        "text s0 p2 para pb \"first\"\n"
        "text s0 p2 cont \"second\"\n");
    EXPECT_EQ(doc->GetMarkers(false), nullptr);
    l = 42;
    // With no marker in the paragraph the answer is -1, and the output variables keep what the
    // caller had in them.
    EXPECT_EQ(doc->GetListMarkerInfo(0, l, lv, sf, reset), -1);
    EXPECT_EQ(l, 42);  // untouched
}

TEST_F(MarkerDocs, SetListMarkerInfoAppendsAndRefusesFullWidthParagraphs) {
    // An index at the end of the document, or beyond it as with 99 below, appends a marker in a
    // paragraph of its own. The fifth argument is the paragraph style; -1 gives style 0 here, as
    // there is no paragraph to take it from.
    EXPECT_EQ(doc->SetListMarkerInfo(doc->ItemCount(), 0, 0, 0, -1, false), 0);
    EXPECT_EQ(DumpDocument(doc.get()), "marker s-11 p0 para \"\"\n");
    EXPECT_EQ(doc->SetListMarkerInfo(99, 1, 0, 0, 2, false), 1);
    EXPECT_EQ(doc->GetItem(1)->ParaNo, 2);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1. 1.0=1:[1]");
    doctest::FactoryScope scope;
    doctest::AddKind(*doc, rvsBreak, 0);  // after an empty item that ends the marker's paragraph
    const Integer n = doc->ItemCount();
    // A break fills its paragraph by itself and can't stand next to a marker. The call answers -1
    // and the unchanged item count shows that nothing was inserted before it was refused.
    EXPECT_EQ(doc->SetListMarkerInfo(n - 1, 0, 0, 0, -1, false), -1);
    EXPECT_EQ(doc->ItemCount(), n);
}

TEST_F(MarkerDocs, AMarkerAfterAnUnregisteredOneIsNotRegistered) {
    AddMarker(*doc, 0, 0);
    // A marker that entered the document without registration.
    TRVMarkerItemInfo* loose = RVCreateMarkerItem(doc.get(), 0, 0, 0, false);
    // Adding straight to the item list goes round AddItem and the registration call, so the marker
    // list knows nothing of this marker.
    doc->Items()->AddObject(TRVUnicodeString(), loose);
    TRVMarkerItemInfo* after = AddMarker(*doc, 0, 0);
    TRVMarkerList* list = doc->GetMarkers(false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), 1);
    // A new marker finds its place in the list through the marker before it. That one is not in
    // the list, so there is no place to derive and the new marker stays out too, which its index
    // of -1 shows.
    EXPECT_EQ(after->GetIndexInList(list), -1);
    // Releasing markers the list does not hold leaves it alone.
    doc->DeleteItems(1, 2);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1.");
}

TEST_F(MarkerDocs, SubDocumentsNumberTheirOwnMarkers) {
    AddMarker(*doc, 0, 0);
    AddText(*doc, "a");
    // The note is handed to the document by pointer and keeps its inner document as a member.
    // Markers added to that inner document count 1 and 2 on their own, while the outer document's
    // next marker goes on from its first one.
    auto* note = new doctest::TTestNoteItem(doc.get());
    doc->AddItem(TRVUnicodeString(), note);
    AddMarker(note->Doc, 0, 0);
    AddText(note->Doc, "in note");
    AddMarker(note->Doc, 0, 0);
    AddMarker(*doc, 0, 0);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1. 0.0=2:2.");
    EXPECT_EQ(ListDump(note->Doc.GetMarkers(false)), "0.0=1:1. 0.0=2:2.");
    // A table cell uses the list of the document that holds the table.
    auto* table = new doctest::TTestTableItem(doc.get());
    doctest::TTestCell* cell = table->AddCell();
    doc->AddItem(TRVUnicodeString(), table);
    // The cell's marker follows two markers of the outer document and takes number 3 in the same
    // list. The one added to the document after the table gets 4, so document order runs through
    // the cells.
    AddMarker(*cell, 0, 0);
    AddMarker(*doc, 0, 0);
    EXPECT_EQ(ListDump(doc->GetMarkers(false)), "0.0=1:1. 0.0=2:2. 0.0=3:3. 0.0=4:4.");
    EXPECT_EQ(cell->GetMarkers(false), doc->GetMarkers(false));
}

TEST_F(MarkerDocs, UndoListLockAndSearches) {
    TRVMarkerItemInfo* a = AddMarker(*doc, 0, 0);
    AddMarker(*doc, 1, 0);
    TRVMarkerItemInfo* c = AddMarker(*doc, 0, 0);
    TRVMarkerList* list = doc->GetMarkers(false);
    EXPECT_EQ(ListDump(list), "0.0=1:1. 1.0=1:[1] 0.0=2:2.");
    // Moving an item to the undo list takes its marker out of the numbering, so the last marker
    // drops from 2 to 1. Moving it back has to find the old place in front again, which the item's
    // index in the document decides.
    a->MovingToUndoList(0, doc.get(), nullptr);
    EXPECT_EQ(ListDump(list), "1.0=1:[1] 0.0=1:1.");
    a->MovingFromUndoList(0, doc.get());
    EXPECT_EQ(ListDump(list), "0.0=1:1. 1.0=1:[1] 0.0=2:2.");

    TRVIntegerList lists;
    lists.Add(1);
    // The markers are items 0, 1 and 2 with lists 0, 1 and 0. Starting from -1 searches from the
    // end. The start item itself is not an answer, so from item 1 there is no other marker of list
    // 1. Further down, the search from item 0 has nothing before it and goes on from the end,
    // finding item 2.
    EXPECT_EQ(doc->FindPrevMarkerByListNos(-1, &lists), 1);
    EXPECT_EQ(doc->FindPrevMarkerByListNos(1, &lists), -1);
    lists.Add(0);
    EXPECT_EQ(doc->FindPrevMarkerByListNos(0, &lists), 2);

    doc->LockRecalcMarkers();
    c->Level = 1;
    // The level was changed directly in the marker, which renumbers nothing. Under the lock this
    // request is only noted, so the counter still shows 2; the unlock applies it and the marker
    // becomes the first of level 1.
    doc->RecalcMarker(2, false);
    EXPECT_EQ(c->Counter, 2);
    doc->UnlockRecalcMarkers();
    EXPECT_EQ(ListDump(list), "0.0=1:1. 1.0=1:[1] 0.1=1:a)");
}

// ---------------------------------------------------------------- measuring and painting

namespace {

std::unique_ptr<TRVGraphicInterface> MarkersMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Measures and paints against a test graphic interface, so sizes are fixed and drawing ends up in
// a log that can be compared as text. One marker is used without being an item of the document,
// and tests point it at other levels by changing its fields.
class MarkerLayout : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVMarkerInitialization();
        // The interface class must be set before the style is made and asked for its interface,
        // for otherwise the cast below yields null. It is set back right afterwards, so later
        // tests don't inherit it.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MarkersMakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        // In pixels at 96 per inch, the indents that the tests set can be compared with the
        // measured results without conversion.
        style->SetUnits(rvstuPixels);
        style->SetUnitsPixelsPerInch(96);
        TRVListInfo* li = MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstImageList, ""},
                                                   {rvlstImageListCounter, ""}, {rvlstPicture, ""}});
        level = li->Levels()->GetItem(0);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
        marker = std::make_unique<TRVMarkerItemInfo>(doc.get(), 0, 0, 0, false);
        marker->DisplayString = u"1";  // 10 pixels wide with the fixture's characters
    }
    void SetLevel(TRVStyleLength markerIndent, TRVStyleLength leftIndent, TRVStyleLength firstIndent,
        TRVMarkerAlignment align) {
        level->SetMarkerIndent(markerIndent);
        level->SetLeftIndent(leftIndent);
        level->SetFirstIndent(firstIndent);
        level->SetMarkerAlignment(align);
    }
    std::unique_ptr<TRVStyle> style;
    TRVTestGraphicInterface* GI = nullptr;
    TRVListLevel* level = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
    std::unique_ptr<TRVMarkerItemInfo> marker;
    TRVFMXCanvas* canvas = TRVTestGraphicInterface::FakeCanvas(0);
};

}  // namespace

// Let G be left indent plus first indent minus marker indent, the room in front of the text. With
// a 10-pixel text, left alignment takes the larger of 10 and G, so 24 + 0 - 10 gives 14. Right
// alignment lets the text end at the marker position: offset -10, and a width of 24 + 10 = 34.
// From right to left, the rest 24 - 10 = 14 becomes the horizontal shift.
TEST_F(MarkerLayout, MeasureMarkerTable) {
    struct Case {
        const char* name;
        TRVStyleLength mi, li, fi;
        TRVMarkerAlignment align;
        bool rtl, minWidth;
        TRVCoord width, offset, hshift, overhang;
    } cases[] = {
        {"left, G 0", 0, 24, -24, rvmaLeft, false, false, 10, 0, 0, 0},
        {"left, G 24", 0, 24, 0, rvmaLeft, false, false, 24, 0, 0, 0},
        {"right", 0, 24, -24, rvmaRight, false, false, 10, -10, 0, -10},
        {"right, G 24", 0, 24, 0, rvmaRight, false, false, 34, -10, 0, -10},
        {"center", 0, 24, -24, rvmaCenter, false, false, 10, -5, 0, -5},
        {"marker indent", 10, 24, 0, rvmaLeft, false, false, 14, 0, 0, 0},
        {"rtl left", 0, 24, 0, rvmaLeft, true, false, 24, 0, 14, 0},
        {"rtl right", 0, 24, -24, rvmaRight, true, false, 10, 10, 0, 10},
        {"min width", 0, 24, 0, rvmaRight, false, true, 24, 7, 0, 0},
        {"min width, after", 0, 24, -24, rvmaLeft, false, true, 10, 7, 0, 0},
    };
    for (const Case& c : cases) {
        SetLevel(c.mi, c.li, c.fi, c.align);
        // The outputs start with odd values to show which of them get written. When just the
        // minimum width is wanted the offset keeps its 7, whereas the shift, the overhang and the
        // vertical offset are set to 0.
        TRVCoord offset = 7, hshift = 3, dy = 1, overhang = 1, desc = 1, h = 0, w = 0;
        marker->MeasureMarker(canvas, doc.get(), offset, hshift, c.rtl, c.minWidth, nullptr, dy, overhang, desc, h, w);
        EXPECT_FLOAT_EQ(w, c.width) << c.name;
        EXPECT_FLOAT_EQ(offset, c.offset) << c.name;
        EXPECT_FLOAT_EQ(hshift, c.hshift) << c.name;
        EXPECT_FLOAT_EQ(overhang, c.overhang) << c.name;
        EXPECT_FLOAT_EQ(h, 16) << c.name;
        EXPECT_FLOAT_EQ(desc, 4) << c.name;
        EXPECT_FLOAT_EQ(dy, 0) << c.name;
    }
}

TEST_F(MarkerLayout, TypographicMetricsAndMissingLevels) {
    SetLevel(0, 24, -24, rvmaLeft);
    // Bit 7 of the selection flags in an OpenType font asks for the typographic ascent, descent
    // and line gap instead of the usual metrics. The descent is given as a negative number, so its
    // sign has to be turned before it is added to the height.
    GI->OutlineMetrics.otmfsSelection = 0x80;
    GI->OutlineMetrics.otmAscent = 11;
    GI->OutlineMetrics.otmDescent = -3;
    GI->OutlineMetrics.otmLineGap = 2;
    TRVCoord offset = 0, hshift = 0, dy = 0, overhang = 0, desc = 0, h = 0, w = 0;
    marker->MeasureMarker(canvas, doc.get(), offset, hshift, false, false, nullptr, dy, overhang, desc, h, w);
    EXPECT_FLOAT_EQ(h, 16);      // 11 + 3 + 2
    EXPECT_FLOAT_EQ(desc, 3);
    EXPECT_FLOAT_EQ(dy, -1);     // 12 - 11 - 2
    // No level: everything 0, the offset too.
    for (auto [l, lv] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{9, 0}}) {
        marker->ListNo = l;
        marker->Level = lv;
        // Set to something other than 0 so that the clearing is visible. This differs from
        // measuring the minimum width, where the offset is left as it was.
        offset = 5;
        marker->MeasureMarker(canvas, doc.get(), offset, hshift, false, false, nullptr, dy, overhang, desc, h, w);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    // Image levels without an image list, a picture level without a picture: no size.
    for (Integer lv : {1, 2, 3}) {
        marker->ListNo = 0;
        marker->Level = lv;
        // Without indents there is no room left in front of the text that could widen the marker,
        // so the width measured is that of the missing image alone.
        style->ListStyles()->GetItem(0)->Levels()->GetItem(lv)->SetLeftIndent(0);
        style->ListStyles()->GetItem(0)->Levels()->GetItem(lv)->SetFirstIndent(0);
        marker->MeasureMarker(canvas, doc.get(), offset, hshift, false, false, nullptr, dy, overhang, desc, h, w);
        EXPECT_EQ(w, 0) << lv;
        EXPECT_EQ(h, 0) << lv;
        EXPECT_EQ(marker->GetImageWidth(style.get(), 96), 0) << lv;
    }
}

TEST_F(MarkerLayout, ImageListSizesAndCounterIndexes) {
    TRVListLevel* img = style->ListStyles()->GetItem(0)->Levels()->GetItem(2);
    Integer h = 0, w = 0;
    // The height comes before the width in the parameter list. The last argument is the resolution
    // wanted: a 20 x 10 image laid out at 96 pixels per inch comes out as 40 x 20 at 192.
    marker->GetImageListImageSize(style.get(), nullptr, h, w, img, 96);
    EXPECT_EQ(w, 16);  // 0 x 0 asks for 16 x 16
    EXPECT_EQ(h, 16);
    img->SetImageWidth(20);
    img->SetImageHeight(10);
    marker->GetImageListImageSize(style.get(), nullptr, h, w, img, 192);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    img->SetImageIndex(3);
    // The first marker shows the level's own image and each further one the next, so index 3 with
    // counter 4 gives 3 + 4 - 1 = 6. A plain image list level takes no notice of the counter and
    // keeps its own index.
    marker->Counter = 4;
    EXPECT_EQ(marker->GetImageListIndex(img), 6);
    EXPECT_EQ(marker->GetImageListIndex(style->ListStyles()->GetItem(0)->Levels()->GetItem(1)), 0);
    marker->Counter = INT32_MIN;
    EXPECT_EQ(marker->GetImageListIndex(img), -1);  // out of any list, never wrapped around
}

// Measuring for the screen stores the results twice, in the draw item and in the marker, from
// where GetWidth and GetHeight answer. With a device given, the marker's own values must stay as
// they are, since the screen layout still relies on them while a page is being formatted.
TEST_F(MarkerLayout, DocWidthChangeWritesTheDrawItemAndKeepsScreenResults) {
    SetLevel(0, 24, 0, rvmaLeft);
    TRVJustifyDrawLineInfo dli;
    TRVCoord hshift = 0, desc = 0;
    marker->OnDocWidthChange(500, &dli, canvas, doc.get(), nullptr, hshift, desc, false);
    EXPECT_FLOAT_EQ(dli.Width, 24);
    EXPECT_FLOAT_EQ(dli.Height, 16);
    EXPECT_FLOAT_EQ(dli.GetMarkerOffset(), 0);
    EXPECT_FLOAT_EQ(marker->GetWidth(style.get(), 1, 96), 24);
    EXPECT_FLOAT_EQ(marker->GetHeight(style.get(), 1, 96), 16);
    EXPECT_FLOAT_EQ(desc, 4);
    // Formatting for a printer writes the draw item only.
    SetLevel(0, 24, -24, rvmaRight);
    TRVScreenAndDevice sad{96, 96, 192, 192, 96};
    TRVJustifyDrawLineInfo pdli;
    marker->OnDocWidthChange(500, &pdli, canvas, doc.get(), &sad, hshift, desc, true);
    EXPECT_FLOAT_EQ(pdli.GetMarkerOffset(), -10);
    // The level was changed to right alignment, so the printer pass moved the draw item's offset
    // to -10. The marker still gives the width 24 and the overhang 0 of the earlier screen pass.
    EXPECT_FLOAT_EQ(marker->GetWidth(style.get(), 1, 96), 24);
    EXPECT_FLOAT_EQ(marker->GetLeftOverhang(), 0);
    // Another kind of draw item is refused, in measuring and in drawing.
    TRVDrawLineInfo plain;
    try {
        // A plain draw item has no place to keep a marker offset, so it is refused with an error
        // instead of being cast to the wrong type.
        marker->OnDocWidthChange(500, &plain, canvas, doc.get(), nullptr, hshift, desc, false);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(rtl::ToUTF8(e.Message()), "Incorrect drawing item type for a marker");
    }
    EXPECT_THROW(marker->Paint(0, 0, canvas, 0, &plain, doc.get(), false, false), ERodoVudaError);
    // A marker without a level draws nothing and does not look at the draw item.
    marker->ListNo = -1;
    EXPECT_NO_THROW(marker->Paint(0, 0, canvas, 0, &plain, doc.get(), false, false));
}

// Painting relies on the draw item that OnDocWidthChange has filled, so measuring has to come
// first. The text goes to the x position plus the marker offset, 100 - 10 = 90, and to the y
// position minus DrawOffsY, 50 - 2 = 48.
TEST_F(MarkerLayout, PaintWritesTheTextAtTheMarkerOffset) {
    SetLevel(0, 24, -24, rvmaRight);
    level->Font()->SetColor(0xFF112233);
    TRVJustifyDrawLineInfo dli;
    TRVCoord hshift = 0, desc = 0;
    marker->OnDocWidthChange(500, &dli, canvas, doc.get(), nullptr, hshift, desc, false);
    dli.DrawOffsY = 2;
    // Emptied right before painting, so that the log holds nothing but what Paint itself draws.
    GI->ClearLog();
    marker->Paint(100, 50, canvas, 0, &dli, doc.get(), false, false);
    ASSERT_EQ(GI->Log.size(), 1u);
    EXPECT_EQ(GI->Log[0], "TextOut 90,48 \"1\" font=FF112233");
    // Disabled controls use the sheet's disabled colour when it is set.
    style->SetColorProperty(rvscpDisabledFontColor, 0xFF808080);
    GI->ClearLog();
    marker->Paint(100, 50, canvas, rvidsControlDisabled, &dli, doc.get(), false, false);
    ASSERT_EQ(GI->Log.size(), 1u);
    EXPECT_EQ(GI->Log[0], "TextOut 90,48 \"1\" font=FF808080");
    // Printing draws the same text with the given colour mode.
    GI->ClearLog();
    TRVScreenAndDevice sad;
    marker->Print(canvas, 100, 50, &sad, rvcmBlackAndWhite, doc.get(), &dli, false);
    ASSERT_EQ(GI->Log.size(), 1u);
    // The first 14 characters cover the command and the position. The rest is left out of the
    // comparison because the colour depends on the colour mode.
    EXPECT_EQ(GI->Log[0].substr(0, 14), "TextOut 90,48 ");
}

// ---------------------------------------------------------------- output

namespace {

class MarkerOutput : public MarkerDocs {
protected:
    std::string Rtf(TRVMarkerItemInfo* m, TRVRTFSavingData* sd) {
        rtl::TBytesStream s;
        // The marker's item index is looked up in the document, so it has to be an item of that
        // document already.
        m->SaveRTF(&s, doc.get(), doc->GetItemNo(m), 0, sd, 0, false);
        return s.Bytes();
    }
    static size_t Count(const std::string& s, const std::string& what) {
        size_t n = 0;
        // Advances by a single character after each hit, so overlapping matches would count as
        // well. The short tag prefixes searched for here can't overlap.
        for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(MarkerOutput, RTFOverridesOfARestartedList) {
    AddMarker(*doc, 0, 0);
    TRVMarkerItemInfo* restart = AddMarker(*doc, 0, 0);
    // The fields are set directly, after the marker was numbered on being added. The counters are
    // stale until the recalculation below.
    restart->Reset = true;
    restart->StartFrom = 1;
    TRVMarkerItemInfo* after = AddMarker(*doc, 0, 0);
    doc->GetMarkers(false)->RecalcCounters(0, style.get(), true);
    // The pre-pass: one more override for the list for each restart of a counting level.
    TRVIntegerList counts(2, 0);
    // In RTF a restarted list needs a list override of its own, and the table of overrides has to
    // be known before the text is written. This pass over the items counts the extra ones for each
    // list: one restart in list 0, none in list 1.
    for (Integer i = 0; i < doc->ItemCount(); ++i) doc->GetItem(i)->FillRTFTables(nullptr, &counts, doc.get());
    EXPECT_EQ(counts.Get(0), 1);
    EXPECT_EQ(counts.Get(1), 0);
    // The two tables belong to the saving data and are advanced by the calls. Writing the
    // restarted marker moves the entries of its list from 1 to 2, so the markers have to be saved
    // in document order for later ones to refer to the right override.
    TRVIntegerList l1(2, 1), l2(2, 1);
    TRVRTFSavingData sd;
    sd.ListOverrideOffsetsList1 = &l1;
    sd.ListOverrideOffsetsList2 = &l2;
    EXPECT_EQ(Rtf(restart, &sd), "{\\listtext\\pard\\plain\\fs16 1.\\tab}\\ls2\\ilvl0 ");
    EXPECT_EQ(l1.Get(0), 2);
    // The marker after the restart goes on counting in the restart's override.
    EXPECT_EQ(l2.Get(0), 2);
    EXPECT_EQ(Rtf(after, &sd), "{\\listtext\\pard\\plain\\fs16 2.\\tab}\\ls2\\ilvl0 ");
    // Without override lists: a plain paragraph group and no list reference.
    TRVRTFSavingData plain;
    EXPECT_EQ(Rtf(after, &plain), "{\\pard\\plain\\fs16 2.\\tab}");
    // A bullet never restarts an override; no level, no output.
    TRVMarkerItemInfo* none = AddMarker(*doc, 7, 0);
    none->Reset = true;
    none->FillRTFTables(nullptr, &counts, doc.get());
    EXPECT_EQ(counts.Get(0), 1);
    EXPECT_EQ(Rtf(none, &sd), "");
}

TEST_F(MarkerOutput, HTMLListElementsMoveBetweenLevelsAndLists) {
    TRVListInfo* deep = MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstBullet, "o"}, {rvlstDecimal, "%2:s"}}, "C");
    (void)deep;
    TRVMarkerItemInfo* prev = AddMarker(*doc, 2, 2);
    TRVMarkerItemInfo* next = AddMarker(*doc, 1, 0);
    TRVHTMLSavingData sd;
    rtl::TBytesStream open;
    // With no previous marker, all levels down to the marker's own are opened: level 2 needs three
    // elements, with the tag chosen by the type of each level, so the bullet level in the middle
    // becomes an unordered list.
    prev->SaveHTMLSpecial(&open, nullptr, style.get(), &sd);
    EXPECT_EQ(Count(open.Bytes(), "<ol"), 2u);
    EXPECT_EQ(Count(open.Bytes(), "<ul"), 1u);
    EXPECT_EQ(sd.ListIndexes.size(), 3u);
    EXPECT_EQ(sd.Indent, "  ");  // one blank per nested list element
    rtl::TBytesStream s;
    // Moving to another list closes everything that is open before anything new is opened. The
    // open elements are kept in ListIndexes across the calls, so the same saving data must be
    // passed along from marker to marker.
    next->SaveHTMLSpecial(&s, prev, style.get(), &sd);
    const std::string out = s.Bytes();
    EXPECT_EQ(Count(out, "</"), 3u);  // closing three
    EXPECT_EQ(Count(out, "<ol"), 1u);  // opening one
    EXPECT_LT(out.find("</ol>"), out.find("<ol"));
    EXPECT_EQ(sd.ListIndexes.size(), 1u);
    EXPECT_EQ(sd.Indent, "");
    // Within one list only the difference of levels moves.
    TRVMarkerItemInfo* sub = AddMarker(*doc, 1, 0);
    rtl::TBytesStream same;
    // The same list at the same level leaves the element open and writes nothing.
    sub->SaveHTMLSpecial(&same, next, style.get(), &sd);
    EXPECT_EQ(same.Bytes(), "");
    // Damaged levels never open more than the deepest possible level.
    TRVMarkerItemInfo huge(doc.get(), 2, INT32_MAX, 0, false);
    TRVHTMLSavingData sd2;
    rtl::TBytesStream h;
    // Going from -1, where nothing is open, to the largest Integer must stop at RVMaxMarkerLevel.
    // Without a limit, a damaged level would write elements almost without end.
    huge.HTMLOpenOrCloseTags(&h, -1, INT32_MAX, style.get(), &sd2);
    EXPECT_EQ(sd2.ListIndexes.size(), size_t(RVMaxMarkerLevel) + 1);
}

TEST_F(MarkerOutput, LiCSS) {
    style->SetUnits(rvstuPixels);
    TRVListLevel* l = style->ListStyles()->GetItem(0)->Levels()->GetItem(0);
    l->SetMarkerIndent(0);
    l->SetLeftIndent(24);
    l->SetFirstIndent(-24);
    TRVMarkerItemInfo* m = AddMarker(*doc, 0, 0);
    TRVHTMLSavingData sd;
    // An output of GetLICSS, written on each path: it starts as false and is expected to become
    // true, and the next call has to turn it back to false.
    bool noIndent = false;
    EXPECT_EQ(rtl::ToUTF8(m->GetLICSS(doc.get(), 0, &sd, rvbdLeftToRight, noIndent)), "text-indent: -24px");
    EXPECT_TRUE(noIndent);
    EXPECT_EQ(rtl::ToUTF8(m->GetLICSS(doc.get(), 0, &sd, rvbdRightToLeft, noIndent)),
        "margin-right: 0; padding-right: 0px; text-indent: -24px");
    EXPECT_FALSE(noIndent);
    // Room beyond the marker's: padding; a marker beyond the left indent: a text indent of the
    // difference; a hidden marker hides its element.
    l->SetLeftIndent(60);
    // The padding is the left indent less the marker indent and the 24 pixels that are taken off
    // for the element itself: 60 - 0 - 24 = 36. With the marker indent at 70, further in than the
    // text, the padding disappears and a text indent of 70 - 60 = 10 is left.
    l->SetFirstIndent(0);
    m->Hidden = true;
    EXPECT_EQ(rtl::ToUTF8(m->GetLICSS(doc.get(), 0, &sd, rvbdLeftToRight, noIndent)),
        "margin-left: 0; padding-left: 36px; display : none");
    l->SetMarkerIndent(70);
    EXPECT_EQ(rtl::ToUTF8(m->GetLICSS(doc.get(), 0, &sd, rvbdLeftToRight, noIndent)),
        "text-indent: 10px; display : none");
}

TEST_F(MarkerOutput, MarkersAsHTMLText) {
    style->SetUnits(rvstuPixels);
    TRVListLevel* l = style->ListStyles()->GetItem(0)->Levels()->GetItem(0);
    l->SetMarkerIndent(0);
    l->SetLeftIndent(24);
    l->SetFirstIndent(0);
    TRVMarkerItemInfo* m = AddMarker(*doc, 0, 0);
    TRVHTMLSavingData sd;
    rtl::TBytesStream none;
    m->SaveToHTML(&none, doc.get(), 0, {}, &sd);
    EXPECT_EQ(none.Bytes(), "");  // the list elements carry the marker
    sd.ListMarkerSavingType = rvhtmlmstAsText;
    // The minimum width is the measured width of the marker: the indents leave 24 pixels in front
    // of the text, more than the number needs, so the text after the marker lines up as it does in
    // the document.
    const std::string css =
        "font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; color: #000000; display: inline-block; "
        "text-indent: 0px; min-width: 24px;";
    rtl::TBytesStream s;
    m->SaveToHTML(&s, doc.get(), 0, {}, &sd);
    EXPECT_EQ(s.Bytes(), "<span style=\"" + css + "\">1.</span>");
    TRVHTMLListCSSList bullets;
    bullets.Add("other");
    // The class is found by comparing the complete style text with the entries, and its number is
    // the entry's index, here 1. The text must therefore be built in exactly the same way as when
    // the list of classes was filled.
    bullets.Add(css);
    sd.ListBullets = &bullets;
    m->Hidden = true;
    rtl::TBytesStream c;
    m->SaveToHTML(&c, doc.get(), 0, {}, &sd);
    EXPECT_EQ(c.Bytes(), "<span class=\"bullet1\" style=\"display: none;\">1.</span>");
    sd.ListBullets = nullptr;
    rtl::TBytesStream h;
    // Without a class list the hidden marker carries its style inline. The inline-block setting is
    // left out, since it would compete with the "display: none" at the end.
    m->SaveToHTML(&h, doc.get(), 0, {}, &sd);
    EXPECT_EQ(h.Bytes(),
        "<span style=\"font-size: 8pt; font-family: 'Arial', 'Helvetica', sans-serif; color: #000000; "
        "text-indent: 0px; min-width: 24px;display: none;\">1.</span>");
}

// The plain text of a marker is its display string and a blank. A picture has no text and is shown
// as an asterisk, the Unicode bullet comes from its separate wide format string, and a marker
// without a level adds nothing, not even the blank. The saving data may be null.
TEST_F(MarkerOutput, PlainText) {
    MarkersAddList(style.get(), {{rvlstBullet, "\xE2\x80\xA2"}, {rvlstPicture, ""}, {rvlstUnicodeBullet, ""}}, "D");
    style->ListStyles()->GetItem(2)->Levels()->GetItem(2)->SetFormatStringW(u"\u25CF");
    TRVMarkerItemInfo* a = AddMarker(*doc, 0, 0);
    TRVMarkerItemInfo* b = AddMarker(*doc, 2, 0);
    TRVMarkerItemInfo* c = AddMarker(*doc, 2, 1);
    TRVMarkerItemInfo* d = AddMarker(*doc, 2, 2);
    TRVMarkerItemInfo e(doc.get(), -1, 0, 0, false);
    TRVTextSavingData sd;
    EXPECT_EQ(rtl::ToUTF8(a->AsText(doc.get(), 0, {}, &sd)), "1. ");
    EXPECT_EQ(rtl::ToUTF8(b->AsText(doc.get(), 0, {}, &sd)), "\xE2\x80\xA2 ");
    EXPECT_EQ(rtl::ToUTF8(c->AsText(doc.get(), 0, {}, &sd)), "* ");
    EXPECT_EQ(rtl::ToUTF8(d->AsText(doc.get(), 0, {}, nullptr)), "\xE2\x97\x8F ");
    EXPECT_EQ(rtl::ToUTF8(e.AsText(doc.get(), 0, {}, &sd)), "");
}

// ---------------------------------------------------------------- RVF

namespace {

// A root whose range for saving a page is set by the test.
class TPageRoot : public doctest::TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    // Reports the item range chosen by the test, whatever the scope asked for, so a page can be
    // saved without formatting the document first. The order in Range is first item, its offset,
    // last item, its offset.
    void GetRangeForSaving(TRVFSaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override {
        StartItemNo = Range[0]; StartOffs = Range[1]; EndItemNo = Range[2]; EndOffs = Range[3];
        StartPart = nullptr; EndPart = nullptr; SelectedItem = nullptr;
    }
    Integer Range[4] = {0, 0, 0, 0};
};

class MarkerRVF : public MarkerDocs {
protected:
    std::string Save(TCustomRVData& d, bool binary, TRVFSaveScope scope = rvfss_Full, TRVLayoutInfo* layout = nullptr,
        bool styles = true) {
        // The options are changed in the document and stay changed after the call. Passing false
        // for the styles doesn't switch them off, it merely refrains from switching them on, so a
        // test that wants none has to clear the options beforehand.
        auto& props = *d.GetRootProperties();
        if (styles) props.RVFOptions.Include(rvfoSaveParaStyles);
        if (binary) props.RVFOptions.Include(rvfoSaveBinary); else props.RVFOptions.Exclude(rvfoSaveBinary);
        rtl::TBytesStream s;
        EXPECT_TRUE(d.SaveRVFToStreamEx(&s, scope, 0, nullptr, layout, true));
        return s.Bytes();
    }
    // A list document: "1." "2." then "a)" under it, then a list B paragraph.
    void Build(TCustomRVData& d) {
        // The items come out as 0 marker, 1 "one", 2 marker, 3 "two", 4 marker, 5 "sub", 6 "
        // more", 7 marker of list B and 8 "other". Tests refer to these positions by number, so an
        // added item would shift them.
        AddMarker(d, 0, 0);
        AddText(d, "one");
        AddMarker(d, 0, 0);
        AddText(d, "two");
        AddMarker(d, 0, 1);
        AddText(d, "sub");
        AddText(d, " more");
        TRVMarkerItemInfo* b = AddMarker(d, 1, 0);
        b->NoHTMLImageSize = true;
        b->Reset = true;
        b->StartFrom = 7;
        // The restart was set after the marker had been numbered, so it takes effect with this
        // call: the counter goes from 1 to 7.
        d.RecalcMarker(d.GetItemNo(b), false);
        AddText(d, "other");
    }
};

}  // namespace

TEST_F(MarkerRVF, RoundTripInBothVariantsByNumberAndByName) {
    Build(*doc);
    const std::string dump = DumpDocument(doc.get());
    const std::string list = ListDump(doc->GetMarkers(false));
    EXPECT_EQ(list, "0.0=1:1. 0.0=2:2. 0.1=1:a) 1.0=7:[7]");
    for (bool names : {false, true}) {
        // The option changes the paragraph style as well as the list, from numbers to quoted
        // names, as the two search texts below show.
        if (names) doc->Props.RVFOptions.Include(rvfoUseStyleNames); else doc->Props.RVFOptions.Exclude(rvfoUseStyleNames);
        for (bool binary : {false, true}) {
            const std::string bytes = Save(*doc, binary);
            EXPECT_NE(bytes.find(names ? "-11 0 \"P0\" 0 0 0 \"A\" 0 0 0" : "-11 0 0 0 0 0 0 0 0 0"), std::string::npos);
            EXPECT_NE(bytes.find(names ? "-11 1 \"P0\" 0 0 0 \"B\" 0 7 1\r\nnohtmlsize=1"
                                       : "-11 1 0 0 0 0 1 0 7 1\r\nnohtmlsize=1"),
                std::string::npos);
            auto style2 = doctest::MakeStyle();
            MarkersAddList(style2.get(), {{rvlstDecimal, "%0:s."}, {rvlstLowerAlpha, "%1:s)"}}, "A");
            MarkersAddList(style2.get(), {{rvlstDecimal, "[%0:s]"}}, "B");
            doctest::TRVTestRootData dst(style2.get());
            rtl::TBytesStream in(bytes);
            TRVColor color = 0;
            ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << names << binary;
            EXPECT_EQ(DumpDocument(&dst), dump) << names << binary;
            EXPECT_EQ(ListDump(dst.GetMarkers(false)), list) << names << binary;
            EXPECT_TRUE(static_cast<TRVMarkerItemInfo*>(dst.GetItem(7))->NoHTMLImageSize);
            // The copy has to save with the same options, or the bytes would differ for a reason
            // that has nothing to do with what was loaded.
            dst.Props.RVFOptions = doc->Props.RVFOptions;
            EXPECT_EQ(Save(dst, binary), bytes) << names << binary;
        }
    }
}

TEST_F(MarkerRVF, InsertionMapsListNumbers) {
    Build(*doc);
    const std::string bytes = Save(*doc, false);
    // The target has list B first and no A: B maps onto its B, A is added.
    auto style2 = doctest::MakeStyle();
    MarkersAddList(style2.get(), {{rvlstDecimal, "[%0:s]"}}, "B");
    doctest::TRVTestRootData dst(style2.get());
    AddMarker(dst, 0, 0);
    AddText(dst, "first");
    rtl::TBytesStream in(bytes);
    TRVColor color = 0;
    Integer index = dst.ItemCount();
    ASSERT_TRUE(dst.InsertRVFFromStream(&in, index, color, nullptr, nullptr, false));
    TRVMarkerList* list = dst.GetMarkers(false);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 5);
    // The number that list A gets in the target is read from the result and not fixed here. The
    // expected dump is then put together from the numbers found, so the test doesn't depend on
    // where new list styles are placed.
    const Integer a = list->GetItem(1)->ListNo;
    EXPECT_NE(a, 0);
    EXPECT_LT(a, style2->ListStyles()->Count());
    EXPECT_EQ(rtl::ToUTF8(style2->ListStyles()->GetItem(a)->StyleName()), "A");
    EXPECT_EQ(list->GetItem(3)->ListNo, a);
    const Integer b = list->GetItem(4)->ListNo;
    EXPECT_EQ(rtl::ToUTF8(style2->ListStyles()->GetItem(b)->StyleName()), "B");
    EXPECT_NE(b, a);
    const std::string A = std::to_string(a), B = std::to_string(b);
    EXPECT_EQ(ListDump(list), "0.0=1:[1] " + A + ".0=1:1. " + A + ".0=2:2. " + A + ".1=1:a) " + B + ".0=7:[7]");
}

TEST_F(MarkerRVF, ListNumbersOutsideTheSheetBecomeZeroOrNone) {
    // Clears the options that Save would otherwise leave in force, so that the stream holds the
    // bare list number 1 and no style to map it to.
    doc->Props.RVFOptions = TRVFOptions{};
    AddMarker(*doc, 1, 0);
    AddText(*doc, "x");
    const std::string bytes = Save(*doc, false, rvfss_Full, nullptr, false);  // no list styles in the stream
    struct Case {
        Integer lists;
        Integer expected;
    } cases[] = {{1, 0}, {0, -1}, {2, 1}};
    // List number 1 fits a sheet with two lists and is kept. With a single list it falls back to
    // 0, and with none it becomes -1, since 0 would be outside too. The warning is expected in the
    // two cases in which the number was changed.
    for (const Case& c : cases) {
        auto style2 = std::make_unique<TRVStyle>();
        style2->TextStyles()->Add();
        style2->ParaStyles()->Add();
        for (Integer i = 0; i < c.lists; ++i) MarkersAddList(style2.get(), {{rvlstDecimal, "%0:s"}});
        doctest::TRVTestRootData dst(style2.get());
        rtl::TBytesStream in(bytes);
        TRVColor color = 0;
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr));
        auto* m = dynamic_cast<TRVMarkerItemInfo*>(dst.GetItem(0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ListNo, c.expected) << c.lists;
        EXPECT_EQ(dst.Props.RVFWarnings.Contains(rvfwConvUnknownStyles), c.lists < 2) << c.lists;
    }
}

TEST_F(MarkerRVF, PagesCarryThePrecedingMarkersAndRestartWhereTheyShow) {
    TPageRoot page(style.get());
    Build(page);
    page.Props.RVFOptions.Include(rvfoSaveLayout);
    // The page starts inside "sub" (item 5, offset 2) and ends after "other".
    page.Range[0] = 5; page.Range[1] = 2; page.Range[2] = 8; page.Range[3] = 6;
    // The offset 6 at the end is one past the five characters of "other", as text offsets start at
    // 1. Both variants run over the same document, so each round has to leave it as it found it.
    for (bool binary : {false, true}) {
        TRVLayoutInfo layout;
        const std::string bytes = Save(page, binary, rvfss_Page, &layout);
        // The page begins in the middle of a paragraph, so its marker, item 4, isn't on the page.
        // The layout keeps that marker's list and level, which is what a reader needs to indent
        // the cut paragraph correctly.
        EXPECT_EQ(layout.FirstParaAborted, 1);
        EXPECT_EQ(layout.FirstMarkerListNo, 0);
        EXPECT_EQ(layout.FirstMarkerLevel, 1);
        // The three markers up to "a)" go with the page.
        const std::string head = binary ? "-9 2 0 0 2 0 6\r\n\r\n" : "-9 2 0 0 0 0 6\r\n\r\n";
        ASSERT_NE(bytes.find(head), std::string::npos) << binary;
        // The list B marker of the page restarts at the number it shows; its own settings stay.
        EXPECT_NE(bytes.find(binary ? "-11 1 0 0 0 0 1 0 7 1" : "-11 1 0 0 0 0 1 0 7 1"), std::string::npos);
        // Without its restart the marker shows 1. On a page loaded by itself the number can't be
        // derived from earlier markers, so the saved record has to carry a restart at the number
        // shown, while the item in the document keeps its own settings.
        auto* b = static_cast<TRVMarkerItemInfo*>(page.GetItem(7));
        b->Reset = false;
        page.GetMarkers(false)->RecalcCounters(0, style.get(), true);
        EXPECT_EQ(b->Counter, 1);
        const std::string bytes2 = Save(page, binary, rvfss_Page, &layout);
        EXPECT_NE(bytes2.find("-11 1 0 0 0 0 1 0 1 1"), std::string::npos) << binary;
        EXPECT_FALSE(b->Reset);
        EXPECT_EQ(b->StartFrom, 7);
        // Puts back the state that Build made, for the round with the other variant.
        b->Reset = true;
        page.GetMarkers(false)->RecalcCounters(0, style.get(), true);

        // Loading the page: the preceding markers go to the document's list of them, and its
        // markers find their parents there.
        TRVMarkerList prev;
        // The target refers to prev by pointer, so prev is declared first and outlives it.
        doctest::TRVTestRootData dst(style.get());
        dst.PrevMarkers = &prev;
        dst.Props.RVFOptions.Include(rvfoLoadLayout);
        rtl::TBytesStream in(bytes);
        TRVColor color = 0;
        TRVLayoutInfo loaded;
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, &loaded)) << binary;
        EXPECT_EQ(ListDump(&prev), "0.0=1: 0.0=2: 0.1=1:") << binary;  // counters are stored, texts are not
        EXPECT_EQ(loaded.FirstMarkerListNo, 0);
        EXPECT_EQ(loaded.FirstMarkerLevel, 1);
        // The cut paragraph comes without its marker, so the marker of list B is the only one
        // registered in the loaded page. The three earlier ones stay in the separate list and are
        // not mixed in.
        EXPECT_EQ(ListDump(dst.GetMarkers(false)), "1.0=7:[7]");
        dst.Clear();
    }
}

TEST_F(MarkerRVF, DamagedMarkerRecordsFailTheRead) {
    TRVMarkerList prev;
    doctest::TRVTestRootData dst(style.get());
    dst.PrevMarkers = &prev;
    dst.Props.RVFOptions.Include(rvfoLoadLayout);
    const std::string head = "-8 1 3 2\r\n";
    struct Case {
        const char* body;
        bool ok;
    } cases[] = {
        {"-9 2 0 0 0 0 6\r\n\r\n00000000010000000000000002000000000100000000000000\r\n", true},
        {"-9 2 0 0 0 0 6\r\n\r\n0000000005000000\r\n", false},  // five markers announced, none there
        {"-9 2 0 0 0 0 6\r\n\r\nZZ\r\n", false},
        {"-11 0 0 0 0 0 0 1\r\n", false},
        {"-11 0 0 0 0 0 0 9999 1 0\r\n", true},
    };
    // One target serves all cases, so a refused record must not stop the next one from loading.
    // The first record is an 8-byte header and one 17-byte marker, 50 hexadecimal digits. The
    // fourth case breaks off before the tail has its four fields; the last one has a level that is
    // too high, which is corrected and not refused.
    for (const Case& c : cases) {
        rtl::TBytesStream in(head + c.body);
        TRVColor color = 0;
        EXPECT_EQ(dst.LoadRVFFromStream(&in, color, nullptr, nullptr), c.ok) << c.body;
    }
    ASSERT_EQ(prev.Count(), 0);  // the last damaged record left it empty
    auto* m = dynamic_cast<TRVMarkerItemInfo*>(dst.GetItem(0));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Level, RVMaxMarkerLevel);
}

TEST_F(MarkerDocs, DeletingUnusedListStylesRenumbersMarkers) {
    MarkersAddList(style.get(), {{rvlstDecimal, "(%0:s)"}}, "C");  // list 2, used
    // No style may be kept merely for being a standard one, so the mark is taken off and use alone
    // decides.
    for (Integer i = 0; i < style->ListStyles()->Count(); ++i) style->ListStyles()->GetItem(i)->SetStandard(false);
    AddMarker(*doc, 2, 0);
    AddText(*doc, "x");
    TRVMarkerItemInfo loose(doc.get(), 7, 0, 0, false);  // outside the lists: marks nothing
    TRVDeleteUnusedStylesData data(false, false, true);
    data.Init(style.get());
    // List 7 is outside the table of three entries, so marking it must not write there. The entry
    // of list 0 stays at 0.
    loose.MarkStylesInUse(&data);
    EXPECT_EQ(data.UsedListStyles().Get(0), 0);
    // Lists A and B go and C moves from position 2 to 0. The markers hold list numbers and not
    // pointers, so each stored number has to be changed along with the removal, or it would point
    // outside the sheet.
    doc->DeleteUnusedStyles(false, false, true);
    ASSERT_EQ(style->ListStyles()->Count(), 1);
    EXPECT_EQ(rtl::ToUTF8(style->ListStyles()->GetItem(0)->StyleName()), "C");
    EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(doc->GetItem(0))->ListNo, 0);
}

// The counters and display strings of random lists against the rules applied literally: the
// counter scans every earlier marker, and each marker's display string is made again on its own
// (outside a recalculation, where parents are searched marker by marker).
TEST_F(Markers, RandomListsAgreeWithTheLiteralRules) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstLowerAlpha, "%0:s.%1:s"}, {rvlstUpperRoman, "%0:s.%1:s.%2:s"},
                             {rvlstDecimal, "%0:s.%1:s.%2:s.%3:s"}});
    TRVListInfo* other = MarkersAddList(style.get(), {{rvlstDecimal, "<%0:s>"}, {rvlstDecimal, "<%0:s.%1:s>"}});
    TRVListLevelOptions o = other->Levels()->GetItem(1)->Options();
    o.Exclude(rvloLevelReset);
    other->Levels()->GetItem(1)->SetOptions(o);
    // A fixed seed, so a failing round can be run again. The values come from the upper half of
    // the generator's state, because the low bits of such a generator repeat after short periods.
    // The unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto rnd = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Walks back from marker i until a marker of its list settles the number. The same level gives
    // its counter plus one. A shallower one restarts the count if the level resets and is skipped
    // otherwise. A deeper one merely leaves start plus one as the answer should nothing else be
    // found.
    auto literal = [&](Integer i) {
        TRVMarkerItemInfo* M = list.GetItem(i);
        if (M->Reset) return M->StartFrom;
        TRVListLevel* V = M->GetLevelInfo(style.get());
        if (!V) return 0;
        Integer c = V->StartFrom();
        for (Integer j = i - 1; j >= 0; --j) {
            TRVMarkerItemInfo* P = list.GetItem(j);
            if (P->ListNo != M->ListNo) continue;
            if (P->Level == M->Level) return P->Counter + 1;
            if (P->Level < M->Level) {
                if (V->Options().Contains(rvloLevelReset)) return V->StartFrom();
                continue;
            }
            c = V->StartFrom() + 1;
        }
        return c;
    };
    for (int round = 0; round < 40; ++round) {
        list.Clear();
        owned.clear();
        const Integer n = 1 + static_cast<Integer>(rnd(60));
        // About one marker in five goes to list 1, which has two levels while levels up to 3
        // occur, so clamped levels are covered. The start value 5 is passed to each marker but
        // counts only for those with the restart flag, about one in nine.
        for (Integer i = 0; i < n; ++i) Push(rnd(5) == 0 ? 1 : 0, static_cast<Integer>(rnd(4)), rnd(9) == 0, 5);
        // Starting somewhere in the middle first leaves counters that are partly wrong. The full
        // pass after it must not be influenced by them.
        list.RecalcCounters(static_cast<Integer>(rnd(static_cast<uint32_t>(n))), style.get(), true);
        list.RecalcCounters(0, style.get(), true);
        for (Integer i = 0; i < n; ++i) EXPECT_EQ(list.GetItem(i)->Counter, literal(i)) << round << " " << i;
        const std::vector<std::string> pass = Texts();
        // Each text is made anew by itself, with the parents searched for that one marker. It must
        // agree with the texts of the full pass, which may carry the parents along as it goes.
        for (Integer i = 0; i < n; ++i) list.GetItem(i)->CalcDisplayString(style.get(), &list, i);
        EXPECT_EQ(pass, Texts()) << round;
        list.RecalcDisplayStrings(style.get());
        EXPECT_EQ(pass, Texts()) << round;
    }
}

TEST_F(Markers, LongSubListsNumberInOnePass) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s"}, {rvlstDecimal, "%0:s.%1:s"}});
    // The last sub-item has 19999 siblings between itself and its parent. Searching the parent
    // anew for each marker would take about 20000 * 20000 / 2, or 200 million steps, so the pass
    // has to keep track of the parents while it moves forward.
    const Integer n = 20000;
    Push(0, 0);
    for (Integer i = 0; i < n; ++i) Push(0, 1);
    Push(0, 0);
    list.RecalcCounters(0, style.get(), true);
    EXPECT_EQ(list.GetItem(n)->Counter, n);
    EXPECT_EQ(rtl::ToUTF8(list.GetItem(n)->DisplayString), "1." + std::to_string(n));
    EXPECT_EQ(list.GetItem(n + 1)->Counter, 2);
}

// A read into an empty document locks a list made for it; a stream without markers leaves no
// list behind.
TEST_F(MarkerRVF, AReadWithoutMarkersLeavesNoList) {
    AddText(*doc, "plain");
    const std::string bytes = Save(*doc, true);
    doctest::TRVTestRootData dst(style.get());
    rtl::TBytesStream in(bytes);
    TRVColor color = 0;
    ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr));
    EXPECT_EQ(dst.ItemCount(), 1);
    // The list made for the read is empty at its end and has to be removed again, so that callers
    // can go on taking null to mean a document without markers.
    EXPECT_EQ(dst.GetMarkers(false), nullptr);
}

// ---------------------------------------------------------------- numbering kept while markers come and go

namespace {

// One marker of a case: list, level, restart and its start value.
struct TMarkerSpec {
    // The restart fields have defaults, so that {0, 1} is enough for an ordinary marker of list 0
    // at level 1.
    Integer List, Level;
    bool Reset = false;
    Integer Start = 0;
};

// The numbering rules written out plainly, each marker walking back over every earlier one.
class MarkerRules : public Markers {
protected:
    void SetUp() override {
        // The base class makes the style, which has to exist before lists are added to it.
        Markers::SetUp();
        // 0 and 1: three levels with LevelReset; 2: two levels without it.
        MarkersAddList(style.get(), {{rvlstDecimal, "%0:s."}, {rvlstDecimal, "%0:s.%1:s."},
            {rvlstLowerAlpha, "%0:s.%1:s.%2:s"}}, "A");
        MarkersAddList(style.get(), {{rvlstUpperRoman, "%0:s"}, {rvlstDecimal, "%0:s-%1:s"},
            {rvlstDecimal, "%1:s-%2:s"}}, "B");
        TRVListInfo* c = MarkersAddList(style.get(), {{rvlstDecimal, "(%0:s)"}, {rvlstDecimal, "(%0:s/%1:s)"}}, "C");
        for (Integer i = 0; i < c->Levels()->Count(); ++i) {
            TRVListLevel* l = c->Levels()->GetItem(i);
            TRVListLevelOptions o = l->Options();
            o.Exclude(rvloLevelReset);
            l->SetOptions(o);
        }
    }
    // Makes the marker and keeps it alive but doesn't put it into the list, so that each way of
    // building can choose the place itself.
    TRVMarkerItemInfo* Make(const TMarkerSpec& s) {
        owned.push_back(std::make_unique<TRVMarkerItemInfo>(doc.get(), s.List, s.Level, s.Start, s.Reset));
        return owned.back().get();
    }
    // The counters by the plain rule: the nearest earlier marker of the list at the same level
    // continues; with a level reset a shallower one restarts; a deeper one alone counts as one.
    std::vector<Integer> PlainCounters(const std::vector<TMarkerSpec>& specs) const {
        std::vector<Integer> c(specs.size(), 0);
        for (size_t i = 0; i < specs.size(); ++i) {
            const TMarkerSpec& m = specs[i];
            // A restart is taken before the level is looked up, so it gives its start value even
            // to a marker whose list or level doesn't exist. The same kind of marker without a
            // restart keeps 0.
            if (m.Reset) {
                c[i] = m.Start;
                continue;
            }
            TRVListLevel* v = RVGetListLevelInfo(style.get(), m.List, m.Level);
            if (!v) continue;
            const bool levelReset = v->Options().Contains(rvloLevelReset);
            Integer counter = v->StartFrom();
            bool deeper = false, stopped = false;
            // The decrement in the condition lets an unsigned index run down to 0 without wrapping
            // round.
            for (size_t j = i; j-- > 0;) {
                if (specs[j].List != m.List) continue;
                if (specs[j].Level == m.Level) {
                    counter = c[j] + 1;
                    stopped = true;
                    break;
                }
                if (specs[j].Level < m.Level) {
                    if (levelReset) {
                        stopped = true;
                        break;
                    }
                } else {
                    deeper = true;
                }
            }
            // Deeper markers matter only when the walk reached the front without being stopped.
            // For level 1 followed by level 0, the second marker sees just the deeper one and gets
            // 1 + 1 = 2.
            c[i] = !stopped && deeper ? v->StartFrom() + 1 : counter;
        }
        return c;
    }
    // The parents by the plain rule: the nearest earlier marker of the list with a smaller level.
    static std::vector<Integer> PlainParents(const std::vector<TMarkerSpec>& specs) {
        std::vector<Integer> p(specs.size(), -1);
        // Options and existing styles play no part here: a marker of a negative level or of an
        // unknown list can be a parent as well, as long as the list number is the same and the
        // level smaller.
        for (size_t i = 0; i < specs.size(); ++i)
            for (size_t j = i; j-- > 0;)
                if (specs[j].List == specs[i].List && specs[j].Level < specs[i].Level) {
                    p[i] = static_cast<Integer>(j);
                    break;
                }
        return p;
    }
    std::vector<Integer> ListParents() {
        std::vector<Integer> r;
        for (Integer i = 0; i < list.Count(); ++i) {
            TRVMarkerList* pl = nullptr;
            Integer pi = -1;
            // The index is taken only if the search succeeded within this very list. The left side
            // of the condition runs first and fills pl and pi before they are compared.
            r.push_back(list.FindParentMarker(i, nullptr, pl, pi) && pl == &list ? pi : -1);
        }
        return r;
    }
    void Reset() {
        list.Clear();
        owned.clear();
    }
    // Appended one by one, each numbered as it comes (as a reader registers them).
    void Appended(const std::vector<TMarkerSpec>& specs) {
        Reset();
        for (const TMarkerSpec& s : specs) {
            // Each marker goes behind the last one, or to the front of an empty list. Renumbering
            // from its own position and for its own list is enough, because nothing comes after
            // it.
            const Integer i = list.InsertAfter(Make(s), list.Count() > 0 ? list.GetItem(list.Count() - 1) : nullptr);
            list.RecalcCounters(i, style.get(), false);
        }
    }
    // All of them first, then one pass over every list.
    void AllAtOnce(const std::vector<TMarkerSpec>& specs) {
        Reset();
        for (const TMarkerSpec& s : specs) list.Add(Make(s));
        list.RecalcCounters(0, style.get(), true);
    }
    // Inserted from the last one back, each at the front, each numbered as it comes.
    void FromTheBack(const std::vector<TMarkerSpec>& specs) {
        Reset();
        // Each marker inserted at the front becomes the predecessor of all those already there, so
        // the numbers and parents found so far have to be revised at each step.
        for (size_t k = specs.size(); k-- > 0;) {
            list.InsertAfter(Make(specs[k]), nullptr);
            list.RecalcCounters(0, style.get(), false);
        }
    }
};

}  // namespace

TEST_F(MarkerRules, TrickySequencesNumberAlikeHoweverTheyAreBuilt) {
    struct Case {
        const char* name;
        std::vector<TMarkerSpec> specs;
        std::vector<std::string> texts;  // when given, the display strings
    } cases[] = {
        // A marker of a negative level is a parent: the deeper markers after it restart, and so
        // does the next level-0 marker.
        {"negative level", {{0, 0}, {0, 1}, {0, -1}, {0, 1}, {0, 0}, {0, 0}, {0, 1}},
            {"1.", "1.1.", "", "1.1.", "1.", "2.", "2.1."}},
        {"negative levels in a row", {{0, -2}, {0, 0}, {0, -1}, {0, 0}, {0, -2}, {0, 0}}, {}},
        // Jumps over levels: the missing levels show their start values.
        {"level jumps", {{0, 0}, {0, 2}, {0, 1}, {0, 2}, {0, 0}, {0, 2}, {0, 2}},
            {"1.", "1.1.a", "1.1.", "1.1.a", "2.", "2.1.a", "2.1.b"}},
        {"deeper first", {{0, 2}, {0, 1}, {0, 0}, {0, 2}, {0, 0}}, {}},
        {"restarts", {{0, 0}, {0, 0, true, 5}, {0, 1}, {0, 0}, {0, 1, true, 9}, {0, 1}, {0, 0, true, 1}, {0, 0}},
            {"1.", "5.", "5.1.", "6.", "6.9.", "6.10.", "1.", "2."}},
        {"interleaved lists", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 2}, {2, 1},
            {0, 0}, {2, 0}, {1, 1}},
            {"1.", "I", "1.1.", "I-1", "2.", "II", "(1)", "2.1.", "1-1", "(1/1)", "3.", "(2)", "II-1"}},
        // Without a level reset a deeper level goes on counting across its parents.
        {"no level reset", {{2, 0}, {2, 1}, {2, 1}, {2, 0}, {2, 1}, {2, -1}, {2, 1}, {2, 0}},
            {"(1)", "(1/1)", "(1/2)", "(2)", "(2/3)", "", "(1/4)", "(3)"}},
        // A list style that does not exist: counter 0, and no effect on the others.
        {"unknown list", {{0, 0}, {7, 0}, {0, 0}, {7, 1}, {0, 1}}, {"1.", "", "2.", "", "2.1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Integer> counters = PlainCounters(c.specs), parents = PlainParents(c.specs);
        // The same sequence is built in three ways and each result is held against the plain
        // rules. This catches a shortcut that works when appending but leaves something stale when
        // markers are inserted in front.
        AllAtOnce(c.specs);
        EXPECT_EQ(Counters(), counters);
        EXPECT_EQ(ListParents(), parents);
        const std::vector<std::string> texts = Texts();
        if (!c.texts.empty()) EXPECT_EQ(texts, c.texts);
        Appended(c.specs);
        EXPECT_EQ(Counters(), counters);
        EXPECT_EQ(ListParents(), parents);
        EXPECT_EQ(Texts(), texts);
        FromTheBack(c.specs);
        EXPECT_EQ(ListParents(), parents);
        // From the back, a marker of a list that the front marker is not of keeps its number
        // from when it came; every list numbered once more gives the same as all at once.
        list.RecalcCounters(0, style.get(), true);
        EXPECT_EQ(Counters(), counters);
        EXPECT_EQ(Texts(), texts);
    }
}

TEST_F(MarkerRules, RemovingAndChangingMarkersKeepsTheRules) {
    std::vector<TMarkerSpec> specs = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {0, -1}, {0, 1}, {0, 0}, {1, 1}, {0, 2}, {0, 1}};
    Appended(specs);
    // Out of the middle: the rest of the list numbered again from there.
    list.Delete(3);
    specs.erase(specs.begin() + 3);
    // After the deletion position 3 holds the marker that followed the deleted one, and
    // renumbering from there reaches everything that could have depended on it.
    list.RecalcCounters(3, style.get(), true);
    EXPECT_EQ(Counters(), PlainCounters(specs));
    EXPECT_EQ(ListParents(), PlainParents(specs));
    // A level changed in place, renumbered from the marker changed.
    list.GetItem(3)->Level = 1;
    specs[3].Level = 1;
    list.RecalcCounters(3, style.get(), true);
    EXPECT_EQ(Counters(), PlainCounters(specs));
    EXPECT_EQ(ListParents(), PlainParents(specs));
    // Appending after that still follows the rules.
    for (const TMarkerSpec& s : std::vector<TMarkerSpec>{{0, 0}, {0, 2}, {0, -1}, {0, 2}}) {
        specs.push_back(s);
        const Integer i = list.InsertAfter(Make(s), list.GetItem(list.Count() - 1));
        list.RecalcCounters(i, style.get(), false);
    }
    EXPECT_EQ(Counters(), PlainCounters(specs));
    EXPECT_EQ(ListParents(), PlainParents(specs));
    // A batch removal of every other marker, then a marker at the end.
    list.BeginRemoval();
    // Removed entries stay in the list as blanks until EndRemoval, so the count and the positions
    // don't shift while the loop runs and every second marker of the original order is hit.
    for (Integer i = 0; i < list.Count(); i += 2) EXPECT_TRUE(list.RemoveInBatch(list.GetItem(i)));
    list.EndRemoval(style.get());
    std::vector<TMarkerSpec> kept;
    for (size_t i = 1; i < specs.size(); i += 2) kept.push_back(specs[i]);
    kept.push_back({0, 1});
    // This renumbers list 0 from the new marker alone. The markers of list 1 therefore have to be
    // right already from the renumbering done by EndRemoval.
    const Integer i = list.InsertAfter(Make(kept.back()), list.GetItem(list.Count() - 1));
    list.RecalcCounters(i, style.get(), false);
    EXPECT_EQ(Counters(), PlainCounters(kept));
    EXPECT_EQ(ListParents(), PlainParents(kept));
}

TEST_F(MarkerRules, ManyGeneratedSequencesFollowThePlainRules) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<TMarkerSpec> specs;
        // Between 50 and 449 markers, enough for long runs with several parents.
        const size_t n = 50 + next(400);
        for (size_t k = 0; k < n; ++k) {
            // Lists 0 to 2 and one without a style; levels -1 to 3.
            TMarkerSpec s{static_cast<Integer>(next(4)), static_cast<Integer>(next(5)) - 1};
            if (next(25) == 0) {
                s.Reset = true;
                s.Start = static_cast<Integer>(next(10));
            }
            specs.push_back(s);
        }
        SCOPED_TRACE(round);
        Appended(specs);
        ASSERT_EQ(Counters(), PlainCounters(specs));
        ASSERT_EQ(ListParents(), PlainParents(specs));
        const std::vector<std::string> texts = Texts();
        // Built in one go, the list must show the same texts as when each marker was numbered on
        // arrival.
        AllAtOnce(specs);
        ASSERT_EQ(Texts(), texts);
    }
}

// ---------------------------------------------------------------- many markers at once

TEST_F(Markers, InsertManyAfterPutsEachAfterItsEntryInOnePass) {
    // Each entry names a position in the list as it was before the call and the marker to put
    // behind it, with -1 for the front. Positions must not decrease. Two markers given the same
    // position keep their order, so x comes before y behind b. The lowest new position is returned
    // as the place to start renumbering from.
    TRVMarkerItemInfo* a = Push(0, 0);
    TRVMarkerItemInfo* b = Push(0, 0);
    TRVMarkerItemInfo* c = Push(0, 0);
    TRVMarkerItemInfo w(doc.get()), x(doc.get()), y(doc.get()), z(doc.get());
    Integer low = -2;
    // Entries out of order are refused and the list stays as it was.
    EXPECT_FALSE(list.InsertManyAfter({{1, &w}, {0, &x}}, low));
    // The list has positions 0 to 2, so 3 is outside. The count checked below shows that the
    // entries are tested before any marker is moved.
    EXPECT_FALSE(list.InsertManyAfter({{3, &w}}, low));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(list.InsertManyAfter({}, low));
    // With no entries there is no new position, and -1 says so; the -2 from the start shows that
    // it really was written.
    EXPECT_EQ(low, -1);
    ASSERT_TRUE(list.InsertManyAfter({{-1, &w}, {1, &x}, {1, &y}, {2, &z}}, low));
    EXPECT_EQ(low, 0);
    const std::vector<TRVMarkerItemInfo*> order{&w, a, b, &x, &y, c, &z};
    ASSERT_EQ(list.Count(), static_cast<Integer>(order.size()));
    for (Integer i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetItem(i), order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(order[static_cast<size_t>(i)]->FCachedIndexInList, i) << i;
    }
    // These four are locals and the list belongs to the fixture, so they are taken out before they
    // go out of scope.
    for (TRVMarkerItemInfo* m : {&w, &x, &y, &z}) list.Delete(list.IndexOf(m));
}

TEST_F(Markers, InsertManyAfterWhileABatchRemovalIsOpen) {
    MarkersAddList(style.get(), {{rvlstDecimal, "%0:s."}});
    TRVMarkerItemInfo* a = Push(0, 0);
    TRVMarkerItemInfo* b = Push(0, 0);
    TRVMarkerItemInfo* c = Push(0, 0);
    TRVMarkerItemInfo x(doc.get(), 0, 0, 0, false), y(doc.get(), 0, 0, 0, false);
    list.RecalcCounters(0, style.get(), true);
    list.BeginRemoval();
    ASSERT_TRUE(list.RemoveInBatch(b));
    Integer low = -1;
    // The blank entry of b keeps its place until the batch closes.
    ASSERT_TRUE(list.InsertManyAfter({{0, &x}, {2, &y}}, low));
    // Positions count the blank: from [a, blank, c] the call makes [a, x, blank, c, y], with x at
    // 1. Closing the batch drops the blank and has to correct the stored indexes of the markers
    // behind it.
    EXPECT_EQ(low, 1);
    // Renumbering while the blank is still there has to step over it, for there is no marker
    // behind that entry.
    list.RecalcCounters(low, style.get(), true);
    list.EndRemoval(style.get());
    const std::vector<TRVMarkerItemInfo*> order{a, &x, c, &y};
    ASSERT_EQ(list.Count(), 4);
    for (Integer i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetItem(i), order[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(order[static_cast<size_t>(i)]->FCachedIndexInList, i) << i;
    }
    EXPECT_EQ(Counters(), (std::vector<Integer>{1, 2, 3, 4}));
    list.Delete(list.IndexOf(&x));
    list.Delete(list.IndexOf(&y));
}

namespace {

// Documents in which markers entered the items without registration, then are registered
// together or one by one: the marker list must come out the same.
class MarkerBatchDocs : public MarkerDocs {
protected:
    // A registered marker paragraph, then unregistered markers (each with a text after it), a
    // note with markers of its own list between them, a marker of another list, and, when
    // Loose, a marker that never gets registered before the last two. Answers the positions of
    // the markers to register.
    std::vector<Integer> BuildUnregistered(doctest::TRVTestRootData& d, bool Loose) {
        AddMarker(d, 0, 0);
        AddText(d, "registered");
        std::vector<Integer> at;
        auto loose = [&d](Integer listNo, Integer level) {
            // Puts the marker among the items without telling the marker list and answers its
            // position, as a reader would that registers its markers at the end.
            TRVMarkerItemInfo* m = RVCreateMarkerItem(&d, listNo, level, 0, false);
            d.Items()->AddObject(TRVUnicodeString(), m);
            return d.ItemCount() - 1;
        };
        at.push_back(loose(0, 0));
        AddText(d, "a");
        at.push_back(loose(0, 1));
        AddText(d, "b");
        // The note's marker belongs to the note's own list. Anyone looking for the previous marker
        // of the outer document must pass it by.
        auto* note = new doctest::TTestNoteItem(&d);
        d.AddItem(TRVUnicodeString(), note);
        AddMarker(note->Doc, 0, 0);
        AddText(note->Doc, "in note");
        at.push_back(loose(1, 0));
        AddText(d, "c");
        if (Loose) {
            // Its position is deliberately not added to the answer. The two markers after it then
            // have an unregistered predecessor and can't find a place in the list.
            loose(0, 0);
            AddText(d, "never registered");
        }
        at.push_back(loose(0, 0));
        AddText(d, "d");
        at.push_back(loose(0, 0));
        AddText(d, "e");
        return at;
    }
};

}  // namespace

TEST_F(MarkerBatchDocs, RegisteringTogetherGivesTheListOfOneByOne) {
    for (bool withLoose : {false, true}) {
        SCOPED_TRACE(withLoose ? "with a marker never registered" : "all registered");
        doctest::TRVTestRootData together(style.get()), oneByOne(style.get());
        const std::vector<Integer> a = BuildUnregistered(together, withLoose);
        const std::vector<Integer> b = BuildUnregistered(oneByOne, withLoose);
        // The single call for all positions is checked against registering them in document order
        // one at a time. With the loose marker both ways stop at it, so the last two markers are
        // missing from the expected list.
        RVAddMarkersInList(&together, a);
        for (Integer no : b) oneByOne.AddMarkerInList(no);
        const std::string expected = ListDump(oneByOne.GetMarkers(false));
        EXPECT_EQ(ListDump(together.GetMarkers(false)), expected);
        EXPECT_EQ(expected, withLoose ? "0.0=1:1. 0.0=2:2. 0.1=1:a) 1.0=1:[1]"
                                      : "0.0=1:1. 0.0=2:2. 0.1=1:a) 1.0=1:[1] 0.0=3:3. 0.0=4:4.");
        // Each registered marker knows its index.
        TRVMarkerList* list = together.GetMarkers(false);
        for (Integer i = 0; i < list->Count(); ++i) EXPECT_EQ(list->GetItem(i)->GetIndexInList(list), i);
        // Registering again changes nothing.
        RVAddMarkersInList(&together, a);
        EXPECT_EQ(ListDump(together.GetMarkers(false)), expected);
    }
}
