#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rtl/StringList.h"

using namespace rtl;

namespace {

std::vector<String> Entries(const TStringList& l) {
    std::vector<String> r;
    for (Integer i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
    return r;
}

// Records the events of a list as "C" (changing) and "c" (change).
struct EventLog {
    std::string log;
    void Attach(TStringList& l) {
        l.OnChanging = [this](TObject*) { log += 'C'; };
        l.OnChange = [this](TObject*) { log += 'c'; };
    }
};

}  // namespace

TEST(TStringList, AddInsertDeleteAndObjects) {
    TStringList l;
    TStringList other;  // any object will do for the slot
    EXPECT_EQ(l.Add(u"b"), 0);
    EXPECT_EQ(l.AddObject(u"c", &other), 1);
    l.Insert(0, u"a");
    l.InsertObject(3, u"d", &other);
    EXPECT_EQ(Entries(l), (std::vector<String>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(l.Objects(0), nullptr);
    EXPECT_EQ(l.Objects(2), &other);
    l.PutObject(0, &l);
    EXPECT_EQ(l.Objects(0), &l);
    l.Put(1, u"B");
    l.Delete(3);
    l.Exchange(0, 2);
    EXPECT_EQ(Entries(l), (std::vector<String>{u"c", u"B", u"a"}));
    EXPECT_EQ(l.Objects(0), &other);
    EXPECT_EQ(l.Objects(2), &l);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(TStringList, IndexErrorsTable) {
    TStringList l;
    l.Add(u"x");
    struct Case {
        const char* name;
        std::function<void()> op;
        const char16_t* message;
    };
    const Case cases[] = {
        {"Strings(1)", [&] { l.Strings(1); }, u"List index out of bounds (1)"},
        {"Strings(-1)", [&] { l.Strings(-1); }, u"List index out of bounds (-1)"},
        {"Put(5)", [&] { l.Put(5, u"y"); }, u"List index out of bounds (5)"},
        {"Objects(1)", [&] { l.Objects(1); }, u"List index out of bounds (1)"},
        {"PutObject(-2)", [&] { l.PutObject(-2, nullptr); }, u"List index out of bounds (-2)"},
        {"Insert(2)", [&] { l.Insert(2, u"y"); }, u"List index out of bounds (2)"},
        {"Insert(-1)", [&] { l.Insert(-1, u"y"); }, u"List index out of bounds (-1)"},
        {"Delete(1)", [&] { l.Delete(1); }, u"List index out of bounds (1)"},
        {"Exchange(0,3)", [&] { l.Exchange(0, 3); }, u"List index out of bounds (3)"},
        {"Names(1)", [&] { l.Names(1); }, u"List index out of bounds (1)"},
        {"ValueFromIndex(9)", [&] { l.ValueFromIndex(9); }, u"List index out of bounds (9)"},
    };
    for (const auto& c : cases) {
        try {
            c.op();
            ADD_FAILURE() << c.name;
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.name;
        }
    }
    EXPECT_EQ(Entries(l), std::vector<String>{u"x"});
}

TEST(TStringList, SortedAddFindAndDuplicates) {
    TStringList l;
    l.SetSorted(true);
    for (auto s : {u"pear", u"Apple", u"banana", u"apple", u"Cherry"}) l.Add(s);
    // Case-insensitive by default: "apple" is a duplicate of "Apple" and is ignored.
    EXPECT_EQ(Entries(l), (std::vector<String>{u"Apple", u"banana", u"Cherry", u"pear"}));
    Integer index = -5;
    EXPECT_TRUE(l.Find(u"CHERRY", index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(l.Find(u"blueberry", index));
    EXPECT_EQ(index, 2);  // where it would go
    EXPECT_FALSE(l.Find(u"zz", index));
    EXPECT_EQ(index, 4);
    EXPECT_EQ(l.IndexOf(u"PEAR"), 3);
    EXPECT_EQ(l.IndexOf(u"kiwi"), -1);
    EXPECT_EQ(l.Add(u"BANANA"), 1);  // dupIgnore answers the existing index
    EXPECT_EQ(l.Count(), 4);

    l.SetDuplicates(dupError);
    try {
        l.Add(u"banana");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
    }
    l.SetDuplicates(dupAccept);
    l.Add(u"BANANA");
    l.Add(u"Banana");
    EXPECT_EQ(l.Count(), 6);
    EXPECT_TRUE(l.Find(u"banana", index));
    EXPECT_EQ(index, 1);  // the first of the equal entries
    EXPECT_EQ(l.Strings(4), u"Cherry");

    EXPECT_THROW(l.Insert(0, u"x"), EStringListError);
    try {
        l.Put(0, u"x");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"Operation not allowed on sorted list");
    }
}

TEST(TStringList, FindInLongSortedListMatchesLinearScan) {
    TStringList l;
    l.SetSorted(true);
    for (int i = 0; i < 300; i += 3) l.Add(IntToStr(100000 + i));
    for (int i = 0; i < 300; ++i) {
        Integer index;
        bool found = l.Find(IntToStr(100000 + i), index);
        EXPECT_EQ(found, i % 3 == 0) << i;
        EXPECT_EQ(index, (i + 2) / 3) << i;
    }
}

TEST(TStringList, RandomSortedOperationsKeepOrderAndFindFirst) {
    std::mt19937 rng(7);
    const char16_t letters[] = u"aAbB\u00E9\u00C9";
    for (TDuplicates dup : {dupIgnore, dupAccept}) {
        TStringList l;
        l.SetDuplicates(dup);
        l.SetSorted(true);
        for (int step = 0; step < 2000; ++step) {
            String w;
            for (unsigned n = 1 + rng() % 3; n > 0; --n) w.push_back(letters[rng() % 6]);
            if (rng() % 4 == 0 && l.Count() > 0) {
                l.Delete(Integer(rng() % unsigned(l.Count())));
                continue;
            }
            // The first entry not less than w, by a linear scan.
            Integer lower = 0;
            while (lower < l.Count() && AnsiCompareText(l.Strings(lower), w) < 0) ++lower;
            bool present = lower < l.Count() && AnsiCompareText(l.Strings(lower), w) == 0;
            Integer index = -1;
            ASSERT_EQ(l.Find(w, index), present);
            ASSERT_EQ(index, lower);
            ASSERT_EQ(l.IndexOf(w), present ? lower : -1);
            Integer before = l.Count();
            Integer at = l.Add(w);
            ASSERT_EQ(at, lower);
            ASSERT_EQ(l.Count(), before + (present && dup == dupIgnore ? 0 : 1));
            for (Integer i = 1; i < l.Count(); ++i) ASSERT_LE(AnsiCompareText(l.Strings(i - 1), l.Strings(i)), 0);
        }
    }
}

TEST(TStringList, CaseSensitiveListKeepsBothAndResorts) {
    TStringList l;
    l.SetCaseSensitive(true);
    l.SetSorted(true);
    l.Add(u"b");
    l.Add(u"B");
    l.Add(u"a");
    EXPECT_EQ(Entries(l), (std::vector<String>{u"B", u"a", u"b"}));
    EXPECT_EQ(l.IndexOf(u"A"), -1);
    l.SetDuplicates(dupAccept);
    l.SetCaseSensitive(false);
    EXPECT_EQ(l.Strings(0), u"a");
    EXPECT_EQ(l.IndexOf(u"A"), 0);
}

TEST(TStringList, UnsortedFindAndSort) {
    TStringList l;
    for (auto s : {u"d", u"B", u"a", u"c", u"b"}) l.Add(s);
    Integer index;
    EXPECT_TRUE(l.Find(u"C", index));
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(l.Find(u"x", index));
    EXPECT_EQ(index, 5);
    l.Sort();
    // Stable: "B" came before "b".
    EXPECT_EQ(Entries(l), (std::vector<String>{u"a", u"B", u"b", u"c", u"d"}));
    EXPECT_FALSE(l.Sorted());
}

TEST(TStringList, CustomSortKeepsObjectsAndSurvivesABadCompare) {
    TStringList l;
    TStringList tagA, tagB;
    l.AddObject(u"10", &tagA);
    l.AddObject(u"9", &tagB);
    l.Add(u"100");
    l.CustomSort([](TStringList* list, Integer a, Integer b) {
        return StrToInt(list->Strings(a)) - StrToInt(list->Strings(b));
    });
    EXPECT_EQ(Entries(l), (std::vector<String>{u"9", u"10", u"100"}));
    EXPECT_EQ(l.Objects(0), &tagB);
    EXPECT_EQ(l.Objects(1), &tagA);

    TStringList big;
    for (int i = 0; i < 200; ++i) big.Add(IntToStr(i));
    int calls = 0;
    big.CustomSort([&](TStringList*, Integer, Integer) { return (++calls % 3) - 1; });
    EXPECT_EQ(big.Count(), 200);
    TStringList check;
    check.SetSorted(true);
    check.SetDuplicates(dupError);
    check.AddStrings(&big);  // every entry is still there exactly once
    EXPECT_EQ(check.Count(), 200);
}

TEST(TStringList, NameValueAccess) {
    TStringList l;
    l.Add(u"Width=10");
    l.Add(u"plain");
    l.Add(u"Expr=a=b");
    l.Add(u"=anonymous");
    EXPECT_EQ(l.Names(0), u"Width");
    EXPECT_EQ(l.Names(1), u"");
    EXPECT_EQ(l.Names(2), u"Expr");
    EXPECT_EQ(l.ValueFromIndex(2), u"a=b");
    EXPECT_EQ(l.ValueFromIndex(1), u"");
    EXPECT_EQ(l.ValueFromIndex(3), u"anonymous");
    EXPECT_EQ(l.Values(u"width"), u"10");
    EXPECT_EQ(l.Values(u"plain"), u"");
    EXPECT_EQ(l.IndexOfName(u"EXPR"), 2);
    EXPECT_EQ(l.IndexOfName(u"plain"), -1);
    EXPECT_EQ(l.IndexOfName(u""), 3);

    l.SetValue(u"Width", u"20");
    EXPECT_EQ(l.Strings(0), u"Width=20");
    l.SetValue(u"Height", u"5");
    EXPECT_EQ(l.Strings(4), u"Height=5");
    l.SetValue(u"WIDTH", u"");
    EXPECT_EQ(l.IndexOfName(u"Width"), -1);
    l.SetValue(u"Missing", u"");
    EXPECT_EQ(l.Count(), 4);

    l.SetNameValueSeparator(u':');
    l.Add(u"k:v=w");
    EXPECT_EQ(l.Values(u"K"), u"v=w");
    EXPECT_EQ(l.Names(l.Count() - 1), u"k");
}

TEST(TStringList, TextSplitsEveryLineBreakAndJoinsWithCRLF) {
    struct Case {
        String text;
        std::vector<String> lines;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\n", {u"a"}},
        {u"\r\n", {u""}},
        {u"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"a\r\n\r\nb\n", {u"a", u"", u"b"}},
        {u"\n\n", {u"", u""}},
        {String(u"x\0y", 3), {String(u"x\0y", 3)}},  // NUL is an ordinary character
    };
    for (const auto& c : cases) {
        TStringList l;
        l.Add(u"old");
        l.SetText(c.text);
        EXPECT_EQ(Entries(l), c.lines) << ToUTF8(c.text);
    }
    TStringList l;
    l.Add(u"one");
    l.Add(u"");
    l.Add(u"three");
    EXPECT_EQ(l.Text(), u"one\r\n\r\nthree\r\n");
    TStringList r;
    r.SetText(l.Text());
    EXPECT_EQ(Entries(r), Entries(l));
    EXPECT_EQ(TStringList().Text(), u"");
}

TEST(TStringList, UpdateModeBatchesEvents) {
    TStringList l;
    EventLog ev;
    ev.Attach(l);
    l.Add(u"a");
    EXPECT_EQ(ev.log, "Cc");
    ev.log.clear();
    l.BeginUpdate();
    l.BeginUpdate();
    EXPECT_EQ(l.UpdateCount(), 2);
    l.Add(u"b");
    l.Delete(0);
    l.EndUpdate();
    EXPECT_EQ(ev.log, "C");
    l.EndUpdate();
    EXPECT_EQ(ev.log, "Cc");
    EXPECT_EQ(l.UpdateCount(), 0);
    // An unmatched EndUpdate changes nothing and does not silence later events.
    l.EndUpdate();
    EXPECT_EQ(l.UpdateCount(), 0);
    ev.log.clear();
    l.SetText(u"x\ny\nz");
    EXPECT_EQ(ev.log, "Cc");
    ev.log.clear();
    l.Clear();
    l.Clear();  // clearing an empty list is no change
    EXPECT_EQ(ev.log, "Cc");
}

TEST(TStringList, EventsSeeTheListBeforeAndAfter) {
    TStringList l;
    std::vector<Integer> counts;
    l.OnChanging = [&](TObject* sender) { counts.push_back(static_cast<TStringList*>(sender)->Count()); };
    l.OnChange = [&](TObject* sender) { counts.push_back(static_cast<TStringList*>(sender)->Count()); };
    l.Add(u"a");
    l.Add(u"b");
    l.Delete(0);
    EXPECT_EQ(counts, (std::vector<Integer>{0, 1, 1, 2, 2, 1}));
}

TEST(TStringList, AssignAndAddStrings) {
    TStringList src;
    TStringList tag;
    src.AddObject(u"b", &tag);
    src.Add(u"a");
    src.Add(u"b");
    src.SetNameValueSeparator(u':');

    TStringList dst;
    dst.Add(u"old");
    dst.Assign(&src);
    EXPECT_EQ(Entries(dst), (std::vector<String>{u"b", u"a", u"b"}));
    EXPECT_EQ(dst.Objects(0), &tag);
    EXPECT_EQ(dst.NameValueSeparator(), u':');

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.Assign(&src);  // a sorted target keeps its order and its duplicate rule
    EXPECT_EQ(Entries(sorted), (std::vector<String>{u"a", u"b"}));

    dst.Assign(&dst);
    EXPECT_EQ(dst.Count(), 3);
    dst.AddStrings(&dst);
    EXPECT_EQ(dst.Count(), 6);
    EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST(TStringList, StreamsAreUTF8) {
    TStringList l;
    l.Add(u"caf\u00E9");
    l.Add(u"\U0001F600");
    TBytesStream out;
    l.SaveToStream(&out);
    EXPECT_EQ(out.Bytes(), "caf\xC3\xA9\r\n\xF0\x9F\x98\x80\r\n");

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<String> lines;
    };
    const Case cases[] = {
        {"plain", "a\nb", {u"a", u"b"}},
        {"bom skipped", "\xEF\xBB\xBFx\r\ny", {u"x", u"y"}},
        {"bom only", "\xEF\xBB\xBF", {}},
        {"empty", "", {}},
        {"malformed bytes", "a\xFF" "b\xC3", {u"a\uFFFDb\uFFFD"}},
        {"lone surrogate encoded", "\xED\xA0\x80z", {u"\uFFFD\uFFFD\uFFFDz"}},
        {"overlong", "\xC0\xAFq", {u"\uFFFD\uFFFDq"}},
    };
    for (const auto& c : cases) {
        TBytesStream in(c.bytes);
        TStringList r;
        r.LoadFromStream(&in);
        EXPECT_EQ(Entries(r), c.lines) << c.name;
    }
    // A first line that starts with U+FEFF survives saving and loading.
    TStringList feff;
    feff.Add(u"\uFEFFx");
    TBytesStream saved;
    feff.SaveToStream(&saved);
    EXPECT_EQ(saved.Bytes(), "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n");
    saved.SetPosition(0);
    TStringList reread;
    reread.LoadFromStream(&saved);
    EXPECT_EQ(Entries(reread), std::vector<String>{u"\uFEFFx"});

    // Loading starts at the stream's position.
    TBytesStream in("skip\nkeep");
    in.SetPosition(5);
    TStringList r;
    r.LoadFromStream(&in);
    EXPECT_EQ(Entries(r), std::vector<String>{u"keep"});
}
