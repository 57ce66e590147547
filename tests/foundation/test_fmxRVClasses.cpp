#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/fmxRVClasses.h"

namespace {

// An object that records its destruction in a shared log.
class TTracked : public rtl::TObject {
public:
    TTracked(int id, std::vector<int>* log) : Id(id), Log(log) {}
    ~TTracked() override { Log->push_back(Id); }
    int Id;
    std::vector<int>* Log;
};

int CompareTracked(rtl::TObject* a, rtl::TObject* b) {
    return static_cast<TTracked*>(a)->Id - static_cast<TTracked*>(b)->Id;
}

std::string Bytes(TRVMemoryStream& s) {
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

}  // namespace

// ---------------------------------------------------------------- TRVList

TEST(TRVList, ClearFreesFirstToLastAndDestructorClears) {
    std::vector<int> log;
    {
        TRVList list;
        for (int i = 1; i <= 3; ++i) list.Add(new TTracked(i, &log));
        list.Clear();
        EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(list.Count(), 0);
        list.Add(new TTracked(4, &log));
        list.Add(new TTracked(5, &log));
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(TRVList, DeleteFreesDeleteAsPointerDoesNot) {
    std::vector<int> log;
    TRVList list;
    for (int i = 0; i < 3; ++i) list.Add(new TTracked(i, &log));
    list.Delete(1);
    EXPECT_EQ(log, std::vector<int>{1});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(static_cast<TTracked*>(list[1])->Id, 2);

    std::unique_ptr<rtl::TObject> kept(list.Get(0));
    list.DeleteAsPointer(0);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(list.Count(), 1);
    kept.reset();
    EXPECT_EQ(log, (std::vector<int>{1, 0}));

    EXPECT_THROW(list.Delete(1), rtl::EListError);
    EXPECT_THROW(list.Delete(-1), rtl::EListError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(TRVList, RemoveExtractAndBaseDeleteDoNotFree) {
    std::vector<int> log;
    TRVList list;
    auto* a = new TTracked(1, &log);
    auto* b = new TTracked(2, &log);
    auto* c = new TTracked(3, &log);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(list.Extract(b), b);
    static_cast<rtl::TList&>(list).Delete(0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.Count(), 0);
    std::unique_ptr<rtl::TObject> ua(a), ub(b), uc(c);
}

TEST(TRVList, LastIsNullWhenEmpty) {
    std::vector<int> log;
    TRVList list;
    EXPECT_EQ(list.Last(), nullptr);
    auto* t = new TTracked(7, &log);
    list.Add(new TTracked(6, &log));
    list.Add(t);
    EXPECT_EQ(list.Last(), t);
}

TEST(TRVList, SortPointersOrdersByAddress) {
    std::vector<int> log;
    TRVList list;
    for (int i = 0; i < 20; ++i) list.Insert(0, new TTracked(i, &log));
    list.Exchange(3, 17);
    list.SortPointers();
    for (Integer i = 1; i < list.Count(); ++i) EXPECT_LT(reinterpret_cast<uintptr_t>(list[i - 1]), reinterpret_cast<uintptr_t>(list[i]));
}

TEST(TRVList, FindByHalving) {
    std::vector<int> log;
    TRVList list;
    TTracked probe(0, &log);
    auto cmp = [](rtl::TObject* a, rtl::TObject* b) { return CompareTracked(a, b); };
    EXPECT_EQ(list.Find(&probe, cmp), -1);
    for (int id : {2, 4, 6, 8, 10}) list.Add(new TTracked(id, &log));
    for (int i = 0; i < 5; ++i) {
        probe.Id = 2 * (i + 1);
        EXPECT_EQ(list.Find(&probe, cmp), i) << probe.Id;
    }
    for (int id : {1, 3, 5, 7, 9, 11}) {
        probe.Id = id;
        EXPECT_EQ(list.Find(&probe, cmp), -1) << id;
    }
    // The entry is always the first argument of the comparison.
    std::vector<std::pair<int, int>> calls;
    probe.Id = 6;
    list.Find(&probe, [&](rtl::TObject* a, rtl::TObject* b) {
        calls.emplace_back(static_cast<TTracked*>(a)->Id, static_cast<TTracked*>(b)->Id);
        return CompareTracked(a, b);
    });
    ASSERT_EQ(calls.size(), 1u);  // the middle of 0..4 is 2, which holds 6
    EXPECT_EQ(calls[0], std::make_pair(6, 6));
    log.clear();
}

// ---------------------------------------------------------------- TRVIntegerList

TEST(TRVIntegerList, ConstructorsAndBasicOperations) {
    TRVIntegerList a(3, -7);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_GE(a.Capacity(), 3);
    EXPECT_TRUE(a.AreAllEqualTo(-7));
    a.Put(1, 5);
    TRVIntegerList b(&a);
    ASSERT_EQ(b.Count(), 3);
    EXPECT_EQ(b[0], -7);
    EXPECT_EQ(b[1], 5);
    b.Put(0, 1);
    EXPECT_EQ(a[0], -7);  // a copy, not shared storage
    EXPECT_EQ(b.IndexOf(5), 1);
    EXPECT_EQ(b.IndexOf(42), -1);
    b.Insert(3, 9);
    b.Insert(0, 8);
    EXPECT_EQ(b.Count(), 5);
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[4], 9);
    b.DeleteLast();
    EXPECT_EQ(b.Count(), 4);
    b.Fill(2);
    EXPECT_TRUE(b.AreAllEqualTo(2));
    EXPECT_FALSE(b.AreAllEqualTo(3));
    EXPECT_THROW(TRVIntegerList(-1, 0), rtl::EListError);
}

TEST(TRVIntegerList, IndexErrorsCarryTheIndex) {
    TRVIntegerList l;
    l.Add(1);
    try {
        l.Get(1);
        FAIL();
    } catch (const rtl::EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
    }
    EXPECT_THROW(l.Put(-1, 0), rtl::EListError);
    EXPECT_THROW(l.Insert(2, 0), rtl::EListError);
    EXPECT_THROW(l.Delete(1), rtl::EListError);
    l.DeleteLast();
    EXPECT_THROW(l.DeleteLast(), rtl::EListError);
}

TEST(TRVIntegerList, AddUniqueReturnsIndex) {
    TRVIntegerList l;
    EXPECT_EQ(l.AddUnique(10), 0);
    EXPECT_EQ(l.AddUnique(20), 1);
    EXPECT_EQ(l.AddUnique(10), 0);
    EXPECT_EQ(l.Count(), 2);
}

TEST(TRVIntegerList, IdentityMapAndReverseMap) {
    TRVIntegerList empty;
    EXPECT_TRUE(empty.IsIdentityMap());
    EXPECT_TRUE(empty.AreAllEqualTo(123));

    TRVIntegerList id;
    for (int i = 0; i < 4; ++i) id.Add(i);
    EXPECT_TRUE(id.IsIdentityMap());
    id.Put(2, 3);
    EXPECT_FALSE(id.IsIdentityMap());

    TRVIntegerList perm;
    for (int v : {2, 0, 3, 1}) perm.Add(v);
    TRVIntegerList rev;
    rev.InitWith(-1, 4);
    perm.FillReverseMap(&rev);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(perm[rev[i]], i);

    TRVIntegerList small;
    small.InitWith(0, 2);
    EXPECT_THROW(perm.FillReverseMap(&small), rtl::EListError);
}

TEST(TRVIntegerList, SortIsSignedAndAssignCopies) {
    TRVIntegerList l;
    for (int v : {3, -1, std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()}) l.Add(v);
    l.Sort();
    std::vector<Integer> got;
    for (Integer i = 0; i < l.Count(); ++i) got.push_back(l[i]);
    EXPECT_EQ(got, (std::vector<Integer>{std::numeric_limits<int>::min(), -1, 0, 3, std::numeric_limits<int>::max()}));

    TRVIntegerList c;
    c.Add(99);
    c.Assign(&l);
    EXPECT_EQ(c.Count(), 5);
    EXPECT_EQ(c[0], std::numeric_limits<int>::min());
    c.Assign(&c);
    EXPECT_EQ(c.Count(), 5);
}

TEST(TRVIntegerList, StreamFormatIsLittleEndianCountThenValues) {
    TRVIntegerList l;
    l.Add(1);
    l.Add(-2);
    l.Add(0x12345678);
    TRVMemoryStream s;
    l.SaveToStream(&s);
    const std::string expected("\x03\0\0\0\x01\0\0\0\xFE\xFF\xFF\xFF\x78\x56\x34\x12", 16);
    EXPECT_EQ(Bytes(s), expected);

    s.SetPosition(0);
    TRVIntegerList r;
    r.Add(77);
    r.LoadFromStream(&s);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], -2);
    EXPECT_EQ(r[2], 0x12345678);
    EXPECT_EQ(s.Position(), 16);
}

TEST(TRVIntegerList, EmptyListRoundTrip) {
    TRVIntegerList l, r;
    r.Add(5);
    TRVMemoryStream s;
    l.SaveToStream(&s);
    EXPECT_EQ(s.Size(), 4);
    s.SetPosition(0);
    r.LoadFromStream(&s);
    EXPECT_EQ(r.Count(), 0);
}

TEST(TRVIntegerList, BadCountsRaiseReadErrorAndKeepTheList) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"no count", std::string()},
        {"short count", std::string("\x01\0", 2)},
        {"count larger than data", std::string("\x02\0\0\0\x01\0\0\0", 8)},
        {"huge count", std::string("\xFF\xFF\xFF\x7F", 4)},
        {"negative count", std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8)},
        {"partial value", std::string("\x01\0\0\0\x01\0\0", 7)},
    };
    for (const auto& c : cases) {
        rtl::TBytesStream s(c.bytes);
        TRVIntegerList l;
        l.Add(42);
        try {
            l.LoadFromStream(&s);
            ADD_FAILURE() << c.name;
        } catch (const rtl::EReadError& e) {
            EXPECT_EQ(e.Message(), u"Stream read error") << c.name;
        }
        ASSERT_EQ(l.Count(), 1) << c.name;
        EXPECT_EQ(l[0], 42) << c.name;
    }
}

TEST(TRVIntegerList, LoadReadsFromCurrentPositionAndLeavesTheRest) {
    rtl::TBytesStream s(std::string("XX\x01\0\0\0\x05\0\0\0YY", 12));
    s.SetPosition(2);
    TRVIntegerList l;
    l.LoadFromStream(&s);
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], 5);
    EXPECT_EQ(s.Position(), 10);
}

// ---------------------------------------------------------------- TRVColorList

TEST(TRVColorList, AddUniqueSkipsZeroAndDuplicates) {
    TRVColorList l;
    l.AddUnique(rvclNone);
    EXPECT_EQ(l.Count(), 0);
    l.AddUnique(0xFF112233u);
    l.AddUnique(rvclBlack);
    l.AddUnique(0xFF112233u);
    l.AddUnique(rvclNone);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items(0), 0xFF112233u);
    EXPECT_EQ(l[1], rvclBlack);
    l.AddColor(rvclNone);  // AddColor appends whatever it gets
    l.AddColor(rvclBlack);
    EXPECT_EQ(l.Count(), 4);
    l.SetColor(0, rvclWhite);
    EXPECT_EQ(l.GetColor(0), rvclWhite);
}

TEST(TRVColorList, ColoursSurviveTheStreamUnchanged) {
    TRVColorList l;
    l.AddColor(0xFFFFFFFFu);
    l.AddColor(0x80000000u);
    TRVMemoryStream s;
    l.SaveToStream(&s);
    s.SetPosition(0);
    TRVColorList r;
    r.LoadFromStream(&s);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r[0], 0xFFFFFFFFu);
    EXPECT_EQ(r[1], 0x80000000u);
}

// ---------------------------------------------------------------- TRVMemoryStream

TEST(TRVMemoryStream, OneByteGivesFullStepAndSetSizeTrims) {
    TRVMemoryStream s;
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Write("x", 1), 1);
    EXPECT_EQ(s.Size(), 1);
    EXPECT_EQ(s.Capacity(), 262144);
    s.SetSize(1);
    EXPECT_EQ(s.Capacity(), 1);
    EXPECT_EQ(s.Size(), 1);
    EXPECT_EQ(Bytes(s), "x");
    // Growing again rounds up to the step.
    EXPECT_EQ(s.Write("y", 1), 1);
    EXPECT_EQ(s.Capacity(), 262144);
    EXPECT_EQ(Bytes(s), "xy");
}

TEST(TRVMemoryStream, CapacityStepsTable) {
    struct Case {
        Int64 writeAt;
        Integer count;
        Integer capacity;
    };
    const Case cases[] = {
        {0, 262144, 262144},
        {0, 262145, 524288},
        {262143, 1, 262144},
        {262144, 1, 524288},
        {1000000, 10, 1048576},
    };
    for (const auto& c : cases) {
        TRVMemoryStream s;
        std::vector<char> data(static_cast<size_t>(c.count), 'a');
        s.Seek(c.writeAt, rtl::soBeginning);
        EXPECT_EQ(s.Write(data.data(), c.count), c.count);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.writeAt << "+" << c.count;
        EXPECT_EQ(s.Size(), c.writeAt + c.count);
    }
}

TEST(TRVMemoryStream, WriteRejectsNegativeAndEmpty) {
    TRVMemoryStream s;
    EXPECT_EQ(s.Write("abc", 0), 0);
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Write("abc", -1), 0);
    EXPECT_EQ(s.Capacity(), 0);
    s.Seek(-5, rtl::soBeginning);
    EXPECT_EQ(s.Write("abc", 3), 0);
    EXPECT_EQ(s.Size(), 0);
    char buf[4];
    EXPECT_EQ(s.Read(buf, 3), 0);
    s.Seek(0, rtl::soBeginning);
    EXPECT_EQ(s.Read(buf, -1), 0);
}

TEST(TRVMemoryStream, ReadCopiesWhatIsLeftAndAdvances) {
    TRVMemoryStream s;
    s.WriteBytes("hello");
    EXPECT_EQ(s.Position(), 5);
    char buf[8] = {};
    EXPECT_EQ(s.Read(buf, 4), 0);
    s.Seek(-3, rtl::soEnd);
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(s.Read(buf, 8), 3);
    EXPECT_EQ(std::string(buf, 3), "llo");
    EXPECT_EQ(s.Position(), 5);
    s.Seek(-2, rtl::soCurrent);
    EXPECT_EQ(s.Read(buf, 1), 1);
    EXPECT_EQ(buf[0], 'l');
    // Seek is not bounds-checked; reading beyond the end gives nothing.
    EXPECT_EQ(s.Seek(100, rtl::soBeginning), 100);
    EXPECT_EQ(s.Read(buf, 1), 0);
}

TEST(TRVMemoryStream, GapsAndGrownSizesReadAsZero) {
    TRVMemoryStream s;
    s.WriteBytes("ab");
    s.Seek(5, rtl::soBeginning);
    s.WriteBytes("c");
    EXPECT_EQ(Bytes(s), std::string("ab\0\0\0c", 6));
    s.SetSize(2);
    s.SetSize(8);
    EXPECT_EQ(Bytes(s), std::string("ab\0\0\0\0\0\0", 8));
}

TEST(TRVMemoryStream, SetSizeMovesPositionBackOnly) {
    TRVMemoryStream s;
    s.WriteBytes("0123456789");
    s.SetPosition(4);
    s.SetSize(20);
    EXPECT_EQ(s.Position(), 4);
    s.SetPosition(15);
    s.SetSize(6);
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(Bytes(s), "012345");
    s.SetSize(0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.Position(), 0);
}

TEST(TRVMemoryStream, ClearReleasesEverything) {
    TRVMemoryStream s;
    s.WriteBytes("abc");
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
}

TEST(TRVMemoryStream, BeyondThirtyTwoBitCapacityFailsAndKeepsTheBlock) {
    TRVMemoryStream s;
    s.WriteBytes("keep");
    void* block = s.Memory();
    s.Seek(std::numeric_limits<Integer>::max(), rtl::soBeginning);
    try {
        s.Write("z", 1);
        FAIL();
    } catch (const rtl::EStreamError& e) {
        EXPECT_EQ(e.Message(), u"Out of memory while expanding memory stream");
    }
    EXPECT_EQ(s.Memory(), block);
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Capacity(), 262144);
    EXPECT_EQ(Bytes(s), "keep");
    EXPECT_THROW(s.SetSize(-1), rtl::EStreamError);
    EXPECT_EQ(Bytes(s), "keep");
    s.Seek(std::numeric_limits<Int64>::max(), rtl::soBeginning);
    EXPECT_EQ(s.Write("z", 1), 0);  // the end would leave the 64-bit range
    EXPECT_EQ(Bytes(s), "keep");
}

TEST(TRVMemoryStream, PositionsNearTheEndOfTheRangeFailCleanly) {
    // Rounding such an end up to the next step would overflow: it fails before rounding.
    for (Int64 back : {Int64(1), Int64(2), Int64(1000), Int64(262143), Int64(1) << 40}) {
        TRVMemoryStream s;
        s.WriteBytes("keep");
        s.Seek(std::numeric_limits<Int64>::max() - back, rtl::soBeginning);
        EXPECT_THROW(s.Write("z", 1), rtl::EStreamError) << back;
        EXPECT_THROW(s.SetSize(std::numeric_limits<Int64>::max() - back), rtl::EStreamError) << back;
        EXPECT_EQ(Bytes(s), "keep");
        EXPECT_EQ(s.Capacity(), 262144);
    }
}

// Two streams written in turn, 64 KiB at a time, to 32 MiB each: the block under each moves a
// logarithmic number of times (the engine still reports 256 KiB steps). Steps of a fixed size
// would move it 128 times each, copying 2 GiB in all, on an allocator that cannot grow a block
// in place (the sanitizers' allocator never does).
TEST(TRVMemoryStream, GrowsGeometricallyUnderTheReportedSteps) {
    TRVMemoryStream a, b;
    const std::string chunk(65536, 'x');
    int movesA = 0, movesB = 0;
    for (int i = 0; i < 512; ++i) {
        void* pa = a.Memory();
        void* pb = b.Memory();
        a.WriteBytes(chunk);
        b.WriteBytes(chunk);
        movesA += a.Memory() != pa;
        movesB += b.Memory() != pb;
        ASSERT_EQ(a.Capacity() % TRVMemoryStream::MemoryDelta, 0);
        ASSERT_LT(a.Capacity() - a.Size(), TRVMemoryStream::MemoryDelta);
    }
    EXPECT_EQ(a.Size(), 32 << 20);
    EXPECT_LE(movesA, 20);
    EXPECT_LE(movesB, 20);
    // Setting the unchanged size still trims the capacity (and the block) to the size.
    a.SetSize(a.Size() - 1);
    a.SetSize(a.Size());
    EXPECT_EQ(a.Capacity(), (32 << 20) - 1);
    EXPECT_EQ(static_cast<const char*>(a.Memory())[a.Size() - 1], 'x');
}

TEST(TRVMemoryStream, SaveAndLoadStreams) {
    TRVMemoryStream a;
    a.WriteBytes("payload");
    a.SetPosition(3);
    rtl::TBytesStream out;
    a.SaveToStream(&out);
    EXPECT_EQ(out.Bytes(), "payload");
    EXPECT_EQ(a.Position(), 3);

    TRVMemoryStream empty;
    rtl::TBytesStream out2;
    empty.SaveToStream(&out2);
    EXPECT_EQ(out2.Size(), 0);

    rtl::TBytesStream src("0123456789");
    src.SetPosition(7);
    TRVMemoryStream b;
    b.WriteBytes("old contents that are longer");
    b.SetPosition(0);
    b.LoadFromStream(&src);
    EXPECT_EQ(Bytes(b), "0123456789");
    EXPECT_EQ(b.Capacity(), 262144);
    EXPECT_EQ(src.Position(), 10);
}

TEST(TRVMemoryStream, RandomOperationsMatchAModel) {
    // A byte string with a position stands for the stream; every step compares contents, size,
    // position and the capacity rule.
    std::mt19937 rng(2024);
    TRVMemoryStream s;
    std::string model;
    Int64 pos = 0;
    for (int step = 0; step < 3000; ++step) {
        switch (rng() % 5) {
        case 0:
        case 1: {  // write
            // Two large writes cross the 256 KiB steps; the rest are small.
            std::string data(step == 500 || step == 1500 ? 300000 : rng() % 40, char('a' + step % 26));
            if (pos > Int64(model.size())) model.resize(size_t(pos), '\0');
            if (pos + Int64(data.size()) > Int64(model.size())) model.resize(size_t(pos) + data.size(), '\0');
            model.replace(size_t(pos), data.size(), data);
            ASSERT_EQ(s.Write(data.data(), Integer(data.size())), data.empty() && pos == 0 ? 0 : Integer(data.size()));
            if (!data.empty() || pos > 0) pos += Int64(data.size());
            break;
        }
        case 2: {  // read
            char buf[64];
            Integer n = Integer(rng() % 64);
            Integer expected = pos >= Int64(model.size()) ? 0 : Integer(std::min<Int64>(n, Int64(model.size()) - pos));
            ASSERT_EQ(s.Read(buf, n), expected);
            if (expected > 0) {
                ASSERT_EQ(std::string(buf, size_t(expected)), model.substr(size_t(pos), size_t(expected)));
            }
            pos += expected;
            break;
        }
        case 3: {  // seek
            Int64 target = Int64(rng() % (model.size() + 50));
            if (rng() % 2) target = Int64(model.size()) + Int64(rng() % 50);  // often at or past the end
            ASSERT_EQ(s.Seek(target - Int64(model.size()), rtl::soEnd), target);
            pos = target;
            break;
        }
        case 4: {  // set size
            Int64 size = rng() % 4 == 0 ? Int64(model.size()) : Int64(rng() % (model.size() + 100));
            Integer oldCapacity = s.Capacity();
            s.SetSize(size);
            if (size == Int64(model.size())) {
                ASSERT_EQ(s.Capacity(), Integer(size));
            } else if (size > 0) {
                ASSERT_TRUE(s.Capacity() % 262144 == 0 || s.Capacity() == oldCapacity) << s.Capacity();
            }
            model.resize(size_t(size), '\0');
            if (pos > size) pos = size;
            break;
        }
        }
        ASSERT_EQ(s.Size(), Int64(model.size())) << step;
        ASSERT_EQ(s.Position(), pos) << step;
        ASSERT_GE(s.Capacity(), s.Size());
        if (step % 25 == 0 || model.size() < 4096) {
            ASSERT_EQ(Bytes(s), model) << step;
        }
    }
}

TEST(TRVMemoryStream, LoadFromItselfKeepsTheBytesAndTrims) {
    TRVMemoryStream s;
    s.WriteBytes("self");
    s.LoadFromStream(&s);
    EXPECT_EQ(Bytes(s), "self");
    EXPECT_EQ(s.Capacity(), 4);
    EXPECT_EQ(s.Position(), 4);
}

TEST(TRVMemoryStream, LoadFromFileAndMissingFile) {
    const std::string path = testing::TempDir() + "rvmemstream_load.bin";
    {
        rtl::TFileStream f(rtl::S(path), rtl::fmCreate);
        f.WriteBytes(std::string("a\0b", 3));
    }
    TRVMemoryStream s;
    s.LoadFromFile(rtl::S(path));
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
    std::remove(path.c_str());
    EXPECT_THROW(s.LoadFromFile(rtl::S(path)), rtl::EFOpenError);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
}

// ---------------------------------------------------------------- TRVStringList

namespace {
std::vector<String> Items(const TRVStringList& l) {
    std::vector<String> r;
    for (Integer i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
    return r;
}
}  // namespace

TEST(TRVStringList, UnicodeAccessorsAndIntegerSlots) {
    TRVStringList l;
    EXPECT_EQ(l.AddUnicodeString(u"\u0416=\u00E9"), 0);
    EXPECT_EQ(l.AddUnicodeStringWithInt(u"n", -5), 1);
    TRVStringList other;
    EXPECT_EQ(l.AddUnicodeStringWithObject(u"o", &other), 2);
    EXPECT_EQ(l.GetIntObject(1), -5);
    EXPECT_EQ(l.GetIntObject(0), 0);
    EXPECT_EQ(l.Objects(2), &other);
    l.SetIntObject(2, std::numeric_limits<Integer>::min());
    EXPECT_EQ(l.GetIntObject(2), std::numeric_limits<Integer>::min());
    l.SetIntObject(2, std::numeric_limits<Integer>::max());
    EXPECT_EQ(l.GetIntObject(2), std::numeric_limits<Integer>::max());
    EXPECT_EQ(l.GetUnicodeString(0), u"\u0416=\u00E9");
    l.SetUnicodeString(1, u"m");
    EXPECT_EQ(l.IndexOfUnicodeString(u"M"), 1);
    EXPECT_EQ(l.GetUnicodeValue(u"\u0416"), u"\u00E9");
    EXPECT_EQ(l.GetUnicodeName(0), u"\u0416");
    EXPECT_EQ(l.GetUnicodeValueFromIndex(0), u"\u00E9");
    EXPECT_EQ(l.IndexOfUnicodeName(u"\u0436"), 0);  // case-insensitive beyond ASCII
    l.SetSorted(true);
    Integer index;
    EXPECT_TRUE(l.FindUnicodeString(u"O", index));
    EXPECT_EQ(index, 1);
}

TEST(TRVStringList, ExtractFromTable) {
    const rtl::TSysCharSet comma{','}, blank{' '}, paren{'('}, none{};
    struct Case {
        const char* name;
        String content;
        rtl::TSysCharSet separators, whiteSpace, brackets;
        bool result;
        std::vector<String> items;
    };
    const Case cases[] = {
        {"css list", u"a, b(c, d), 'e, f'", comma, blank, paren, true, {u"a", u"b(c, d)", u"'e, f'"}},
        {"open bracket", u"x(y", comma, blank, paren, false, {u"x(y"}},
        {"empty", u"", comma, blank, paren, true, {}},
        {"only separators", u" , ,, ", comma, blank, paren, true, {}},
        // White space is skipped only before an item: what follows stays (TrimAllItems removes it).
        {"inner white space stays", u"  a b  ,c\r\n", comma, blank, none, true, {u"a b  ", u"c\r\n"}},
        {"line breaks are white space", u"\r\n\ta", comma, blank, none, true, {u"\ta"}},
        {"quote ends item unquoted", u"ab\"cd\"ef,g", comma, blank, none, true, {u"ab\"cd\"ef", u"g"}},
        {"other quote inside quote", u"'a\"b',c", comma, blank, none, true, {u"'a\"b'", u"c"}},
        {"unterminated quote", u"a,'b,c", comma, blank, none, false, {u"a", u"'b,c"}},
        {"nested brackets", u"f(g(h), [i]), k", comma, blank, rtl::TSysCharSet{'(', '['}, true,
         {u"f(g(h), [i])", u"k"}},
        {"wrong closer is ordinary", u"a(b], c), d", comma, blank, paren, true, {u"a(b], c)", u"d"}},
        {"quote inside brackets", u"u(')', x), y", comma, blank, paren, true, {u"u(')', x)", u"y"}},
        {"bracket inside quotes", u"'(' , z", comma, blank, paren, true, {u"'(' ", u"z"}},
        {"unknown opener pushes nothing", u"a|b, c", comma, blank, rtl::TSysCharSet{'|'}, true, {u"a|b", u"c"}},
        {"all four pairs", u"<a,b>{c,d}[e,f](g,h),i", comma, blank, rtl::TSysCharSet{'<', '{', '[', '('}, true,
         {u"<a,b>{c,d}[e,f](g,h)", u"i"}},
        {"NUL ends the run", String(u"a,b\0c,d", 7), comma, blank, none, true, {u"a", u"b"}},
        {"NUL inside quotes", String(u"'a\0b',c", 7), comma, blank, none, false, {u"'a"}},
        {"wide characters belong to no set", u"\u012C\u0100a\u0128", rtl::TSysCharSet{0x2C, 0x00},
         rtl::TSysCharSet{0x28}, none, true, {u"\u012C\u0100a\u0128"}},
        {"separator run of several sets", u"a;b c", rtl::TSysCharSet{';', ' '}, none, none, true, {u"a", u"b", u"c"}},
    };
    for (const auto& c : cases) {
        TRVStringList l;
        EXPECT_EQ(l.ExtractFrom(c.separators, c.whiteSpace, c.content, c.brackets), c.result) << c.name;
        EXPECT_EQ(Items(l), c.items) << c.name;
        EXPECT_EQ(l.UpdateCount(), 0) << c.name;
    }
}

TEST(TRVStringList, ExtractFromBracketDepthLimit) {
    const rtl::TSysCharSet comma{','}, blank{' '}, paren{'('};
    // 101 open brackets are allowed; the 102nd ends the item like a separator.
    String deep101 = String(101, u'(') + u"x" + String(101, u')');
    TRVStringList a;
    EXPECT_TRUE(a.ExtractFrom(comma, blank, deep101 + u",y", paren));
    EXPECT_EQ(Items(a), (std::vector<String>{deep101, u"y"}));

    String deep102 = String(102, u'(') + u"x";
    TRVStringList b;
    EXPECT_FALSE(b.ExtractFrom(comma, blank, deep102, paren));
    EXPECT_EQ(Items(b), (std::vector<String>{String(101, u'('), u"x"}));

    // A long input with many brackets is split in one pass.
    String many;
    for (int i = 0; i < 20000; ++i) many += u"f(a,(b)),";
    TRVStringList c;
    EXPECT_TRUE(c.ExtractFrom(comma, blank, many, paren));
    EXPECT_EQ(c.Count(), 20000);
}

TEST(TRVStringList, ExtractFromAppendsAndBatchesEvents) {
    TRVStringList l;
    l.Add(u"kept");
    int changes = 0;
    l.OnChange = [&](rtl::TObject*) { ++changes; };
    EXPECT_TRUE(l.ExtractFrom(rtl::TSysCharSet{','}, rtl::TSysCharSet{' '}, u"a,b,c", rtl::TSysCharSet{}));
    EXPECT_EQ(Items(l), (std::vector<String>{u"kept", u"a", u"b", u"c"}));
    EXPECT_EQ(changes, 1);
}

TEST(TRVStringList, TrimAllItemsReplacesOnlyChangedItems) {
    TRVStringList l;
    l.Add(u"  a ");
    l.Add(u"b");
    l.Add(u"\t\r\n");
    l.Add(u"c\u00A0");  // not white space for the trim
    std::vector<Integer> puts;
    l.OnChanging = [&](rtl::TObject*) { puts.push_back(l.Count()); };
    l.TrimAllItems();
    EXPECT_EQ(Items(l), (std::vector<String>{u"a", u"b", u"", u"c\u00A0"}));
    EXPECT_EQ(puts.size(), 2u);
}
