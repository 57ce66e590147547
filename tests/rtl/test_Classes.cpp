/*
 * Exercises persistent objects and their class references, the pointer list, the in-memory and
 * file streams and the little-endian value codec through googletest cases. Each case builds its
 * own objects, drives them through a fixed sequence of calls and compares return values, contents
 * and exact exception texts, so later expectations in a case depend on the state left by earlier
 * calls. The long list case instead runs a repeatable pseudo-random sequence against a plain
 * vector. What outlives a case is the instance counter of one helper class; the file cases delete
 * the files they create under the test temp directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Persistence.h"

using namespace rtl;

namespace {

// Runs op and requires an EListError with exactly this message. Returning normally adds a
// non-fatal failure, so the caller goes on to its next check; an exception of another type passes
// through to googletest. The label in what tells apart the many calls made from one test.
void ExpectListError(const std::function<void()>& op, const char16_t* message, const char* what) {
    try {
        op();
        ADD_FAILURE() << what << ": no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), message) << what;
    }
}

// Joins the two parts without adding a separator, so it relies on TempDir ending in one. Tests
// that leave files open or on disk at the same time need different names.
std::string TempPath(const char* name) { return testing::TempDir() + name; }

// Overrides nothing but the class name, so Assign runs the inherited behaviour, which refuses with
// an error.
class TPoint : public TPersistent {
public:
    String ClassName() const override { return u"TPoint"; }
};

// A class that counts its instances.
class TCounted : public TPersistent {
public:
    // Counts for the whole process and is not reset. The test below expects zero before its first
    // Create, so another test that makes a TCounted would upset it.
    static inline int Made = 0;
    TCounted() { ++Made; }
    String ClassName() const override { return u"TCounted"; }
};

}  // namespace

// ---------------------------------------------------------------- TPersistent

TEST(TPersistent, AssignWithoutSupportNamesBothClasses) {
    TPoint a, b;
    try {
        a.Assign(&b);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TPoint to a TPoint");
    }
    try {
        // A null source is reported as "nil" rather than dereferenced. This message also fixes the
        // word order, source first and target second, which the previous one cannot show because
        // both objects there are TPoint.
        a.Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TPoint");
    }
}

// A class reference made under its name makes no instance until a stream asks it to, and is
// one reference per type.
TEST(TPersistent, NamedClassReferenceMakesNoInstance) {
    const TPersistentClass c = NamedClassOf<TCounted>(u"TCounted");
    EXPECT_EQ(TCounted::Made, 0);
    EXPECT_EQ(c->Name, u"TCounted");
    // Compares the pointers, not the names: a second request for the same type must hand back the
    // very same reference.
    EXPECT_EQ(NamedClassOf<TCounted>(u"TCounted"), c);
    const std::unique_ptr<TPersistent> made = c->Create();
    EXPECT_EQ(TCounted::Made, 1);
    // The name was passed in by hand, without an instance to ask, so it has to agree with what the
    // instances report.
    EXPECT_EQ(made->ClassName(), c->Name);
}

// ---------------------------------------------------------------- TList

TEST(TList, IndexAndCountErrors) {
    TList l;
    int a = 1, b = 2;
    l.Add(&a);
    l.Add(&b);
    ExpectListError([&] { l.Get(2); }, u"List index out of bounds (2)", "Get(2)");
    ExpectListError([&] { l.Get(-1); }, u"List index out of bounds (-1)", "Get(-1)");
    ExpectListError([&] { l.Put(5, nullptr); }, u"List index out of bounds (5)", "Put(5)");
    // Index 2 would still be valid for Insert, as it appends to a list of two, so 3 is the first
    // bad one. Delete, Get and Exchange already fail at 2.
    ExpectListError([&] { l.Insert(3, nullptr); }, u"List index out of bounds (3)", "Insert(3)");
    ExpectListError([&] { l.Delete(2); }, u"List index out of bounds (2)", "Delete(2)");
    ExpectListError([&] { l.Exchange(0, 2); }, u"List index out of bounds (2)", "Exchange");
    ExpectListError([&] { l.Move(0, 2); }, u"List index out of bounds (2)", "Move to 2");
    ExpectListError([&] { l.Move(-1, 0); }, u"List index out of bounds (-1)", "Move from -1");
    ExpectListError([&] { l.SetCount(-1); }, u"List count out of bounds (-1)", "SetCount");
    // The capacity may not drop below the count, which is 2 here.
    ExpectListError([&] { l.SetCapacity(1); }, u"List capacity out of bounds (1)", "SetCapacity");
    // None of the refused calls may have changed the list.
    EXPECT_EQ(l.Count(), 2);
    TList empty;
    ExpectListError([&] { empty.First(); }, u"List index out of bounds (0)", "First");
}

TEST(TList, Operations) {
    TList l;
    int v[5] = {};
    for (int& x : v) l.Add(&x);
    // Entries are traced by their place in v. Starting from 0 1 2 3 4, the move gives 1 2 3 4 0:
    // the target index counts after the removal. The exchange then gives 2 1 3 4 0, and taking out
    // 3 and 4 leaves 2 1 0.
    l.Move(0, 4);
    EXPECT_EQ(l[4], &v[0]);
    EXPECT_EQ(l[0], &v[1]);
    l.Exchange(0, 1);
    EXPECT_EQ(l[0], &v[2]);
    EXPECT_EQ(l.IndexOf(&v[3]), 2);
    EXPECT_EQ(l.Remove(&v[3]), 2);
    EXPECT_EQ(l.IndexOf(&v[3]), -1);
    EXPECT_EQ(l.Remove(&v[3]), -1);
    EXPECT_EQ(l.Extract(&v[4]), &v[4]);
    EXPECT_EQ(l.Extract(&v[4]), nullptr);
    // Growing the count appends null entries, giving 2 1 0 null null; Pack then drops the nulls
    // and keeps the order of the rest.
    l.SetCount(5);
    EXPECT_EQ(l.Count(), 5);
    EXPECT_EQ(l[4], nullptr);
    l.Pack();
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.First(), &v[2]);
    EXPECT_EQ(l.Last(), &v[0]);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(TList, SortIsStableAndSurvivesAnInconsistentCompare) {
    std::vector<std::pair<int, int>> data;
    for (int i = 0; i < 100; ++i) data.emplace_back(i % 7, i);
    TList l;
    // The list holds addresses into data, so data must be completely filled before this loop; a
    // later reallocation would leave the pointers dangling.
    for (auto& d : data) l.Add(&d);
    l.Sort([](void* a, void* b) {
        return static_cast<std::pair<int, int>*>(a)->first - static_cast<std::pair<int, int>*>(b)->first;
    });
    for (Integer i = 1; i < l.Count(); ++i) {
        auto* p = static_cast<std::pair<int, int>*>(l[i - 1]);
        auto* q = static_cast<std::pair<int, int>*>(l[i]);
        // Pairs start in ascending order of second, so a stable sort by first must leave second
        // ascending within equal keys. For key 0 that is 0, 7, 14 and so on.
        ASSERT_TRUE(p->first < q->first || (p->first == q->first && p->second < q->second)) << i;
    }
    // A compare that answers at random must not make the sort step outside the list.
    int calls = 0;
    // Ignores its arguments and cycles through 1, 0, -1: the first call computes 7919 % 3 - 1 = 1,
    // the second 15838 % 3 - 1 = 0, the third -1.
    l.Sort([&](void*, void*) { return (++calls * 7919 % 3) - 1; });
    EXPECT_EQ(l.Count(), 100);
    std::vector<void*> seen;
    for (Integer i = 0; i < l.Count(); ++i) seen.push_back(l[i]);
    std::sort(seen.begin(), seen.end());
    // A hundred entries without a repeat show that the confused sort did not overwrite one pointer
    // with a copy of another.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// Every list operation, in runs that keep editing one place of a long list (where the storage
// keeps its gap) and then jump elsewhere, compared after each step with a plain vector doing the
// same: the entries, the count, the index of an entry and the run List() hands out.
TEST(TList, EditsAnywhereMatchAPlainArray) {
    std::vector<int> values(64);
    // Gives null for multiples of 9 and otherwise one of 64 addresses, so the list regularly
    // contains both nulls for Pack to remove and duplicates for the searches to choose between.
    auto ptr = [&](uint32_t R) -> void* { return R % 9 == 0 ? nullptr : &values[R % values.size()]; };
    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so a failing step number can be
    // reproduced. The low eight bits are dropped because they repeat after short periods. Below
    // must not be zero.
    auto rnd = [&seed](uint32_t Below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % Below;
    };
    TList l;
    std::vector<void*> model;
    const char* ops[] = {"Add", "Insert", "Delete", "Put", "Move", "Exchange", "Extract", "Pack", "SetCount",
        "SetCapacity", "List", "Sort", "Clear"};
    uint32_t place = 0;
    for (int step = 0; step < 6000; ++step) {
        if (rnd(40) == 0) place = model.empty() ? 0 : rnd(static_cast<uint32_t>(model.size()) + 1);
        // Mostly insertions and deletions next to the current place, as typing does.
        uint32_t op = rnd(100) < 80 ? 1 + rnd(2) : rnd(13);
        if (op == 12 && rnd(10) != 0) op = 0;  // a clear now and then only
        const uint32_t n = static_cast<uint32_t>(model.size());
        // Picks an existing entry at or up to two past the current place, clamped to the last one.
        // With n = 10 and place = 9 it is always 9. For an empty list it is 0, and the cases that
        // need an entry check n first.
        const uint32_t at = n == 0 ? 0 : std::min(n - 1, place + rnd(3));
        switch (op) {
            case 0: {
                void* p = ptr(rnd(1000));
                l.Add(p);
                model.push_back(p);
                break;
            }
            case 1: {
                void* p = ptr(rnd(1000));
                // Other operations may have shortened the list since place was set, so it is
                // clamped; i equal to n appends.
                const uint32_t i = std::min(n, place);
                l.Insert(static_cast<Integer>(i), p);
                model.insert(model.begin() + i, p);
                place = i + 1;
                break;
            }
            case 2:
                if (n == 0) break;
                l.Delete(static_cast<Integer>(at));
                model.erase(model.begin() + at);
                place = at;
                break;
            case 3:
                if (n) {
                    void* p = ptr(rnd(1000));
                    l.Put(static_cast<Integer>(at), p);
                    model[at] = p;
                }
                break;
            case 4:
                if (n) {
                    // The model erases first and inserts second, so to is a position in the
                    // shortened vector. As to is at most n - 1, it is still a valid insertion
                    // point there.
                    const uint32_t to = rnd(n);
                    l.Move(static_cast<Integer>(at), static_cast<Integer>(to));
                    void* p = model[at];
                    model.erase(model.begin() + at);
                    model.insert(model.begin() + to, p);
                }
                break;
            case 5:
                if (n) {
                    const uint32_t j = rnd(n);
                    l.Exchange(static_cast<Integer>(at), static_cast<Integer>(j));
                    std::swap(model[at], model[j]);
                }
                break;
            case 6: {
                void* p = &values[rnd(static_cast<uint32_t>(values.size()))];
                // With duplicates in the list, Extract must take out the first match, as find does
                // here.
                auto it = std::find(model.begin(), model.end(), p);
                EXPECT_EQ(l.Extract(p), it == model.end() ? nullptr : p);
                if (it != model.end()) model.erase(it);
                break;
            }
            case 7: {
                // Nulls before from must stay, and from may equal n, which leaves nothing to
                // remove.
                const uint32_t from = rnd(n + 1);
                l.Pack(static_cast<Integer>(from));
                model.erase(std::remove(model.begin() + from, model.end(), nullptr), model.end());
                break;
            }
            case 8: {
                const uint32_t c = rnd(n + 8);
                l.SetCount(static_cast<Integer>(c));
                model.resize(c, nullptr);
                break;
            }
            case 9:
                // Never asks for less than n, since a capacity below the count throws.
                l.SetCapacity(static_cast<Integer>(n + rnd(3) * rnd(50)));
                EXPECT_GE(l.Capacity(), l.Count());
                break;
            case 10: {
                void** run = l.List();
                for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(run[i], model[i]) << "List() at " << i << ", step " << step;
                break;
            }
            case 11: {
                // Uses std::less because the built-in comparison gives no guaranteed order for
                // unrelated pointers, among them the nulls.
                auto order = [](void* a, void* b) {
                    return std::less<void*>()(a, b) ? -1 : std::less<void*>()(b, a) ? 1 : 0;
                };
                l.Sort(order);
                std::stable_sort(model.begin(), model.end(), [&](void* a, void* b) { return order(a, b) < 0; });
                break;
            }
            case 12:
                l.Clear();
                model.clear();
                place = 0;
                break;
        }
        // Fatal assertions stop at the first difference; after that the list and model would
        // disagree at every step and hide the cause.
        ASSERT_EQ(l.Count(), static_cast<Integer>(model.size())) << ops[op] << ", step " << step;
        for (size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(l[static_cast<Integer>(i)], model[i]) << ops[op] << " at " << i << ", step " << step;
        void* probe = &values[rnd(static_cast<uint32_t>(values.size()))];
        const auto it = std::find(model.begin(), model.end(), probe);
        ASSERT_EQ(l.IndexOf(probe), it == model.end() ? -1 : static_cast<Integer>(it - model.begin()))
            << ops[op] << ", step " << step;
        if (!model.empty()) ASSERT_EQ(l.Last(), model.back());
    }
}

// ---------------------------------------------------------------- TStream helpers

TEST(TStream, ReadBufferAndWriteBufferFailWithStreamErrors) {
    TBytesStream s("abc");
    char buf[8];
    s.ReadBuffer(buf, 2);
    try {
        s.ReadBuffer(buf, 2);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
    }
    s.SetPosition(0);
    // Neither the negative nor the zero count may move the position, which is why the next value
    // read is still the first byte.
    EXPECT_THROW(s.ReadBuffer(buf, -1), EReadError);
    s.ReadBuffer(buf, 0);
    EXPECT_EQ(s.ReadValue<uint8_t>(), 'a');
    EXPECT_EQ(s.Remaining(), 2);
    s.Seek(10, soBeginning);
    // Past the end the remainder is 0, not 3 - 10 = -7.
    EXPECT_EQ(s.Remaining(), 0);
}

TEST(TStream, CopyFrom) {
    TBytesStream src("0123456789");
    TBytesStream dst;
    src.SetPosition(4);
    EXPECT_EQ(dst.CopyFrom(&src, 3), 3);
    EXPECT_EQ(dst.Bytes(), "456");
    // Rewinds the source, which stood at 7, and appends all ten bytes after the three already in
    // dst.
    EXPECT_EQ(dst.CopyFrom(&src, 0), 10);  // 0: all of the source from its start
    EXPECT_EQ(dst.Bytes(), "4560123456789");
    src.SetPosition(8);
    // Only two bytes are left from position 8, so an explicit count of 5 is an error and not a
    // short copy.
    EXPECT_THROW(dst.CopyFrom(&src, 5), EReadError);
    TBytesStream dst2;
    src.SetPosition(5);
    EXPECT_EQ(dst2.CopyFrom(&src, -1), 10);  // a negative count copies the whole source too
    EXPECT_EQ(dst2.Bytes(), "0123456789");
}

// ---------------------------------------------------------------- TMemoryStream

TEST(TMemoryStream, GrowthGapsAndEmptyWrites) {
    TMemoryStream m;
    EXPECT_EQ(m.Write(nullptr, 0), 0);
    EXPECT_EQ(m.Capacity(), 0);
    m.WriteBytes("ab");
    EXPECT_EQ(m.Capacity(), 8192);
    m.Seek(4, soBeginning);
    EXPECT_EQ(m.Write(nullptr, 0), 0);
    m.WriteBytes("c");
    TBytesStream out;
    m.SaveToStream(&out);
    // The write at 4 leaves a gap at 2 and 3 that must read as zeros. The explicit length keeps
    // the literal from ending at its first NUL.
    EXPECT_EQ(out.Bytes(), std::string("ab\0\0c", 5));
    // Shrinking and growing again must give zeros, not the old "b" that stood at offset 1.
    m.SetSize(1);
    m.SetSize(3);
    out.SetSize(0);
    m.SaveToStream(&out);
    EXPECT_EQ(out.Bytes(), std::string("a\0\0", 3));
    // The write had left the position at 5; shrinking to 1 pulled it back, and neither growing nor
    // saving moved it.
    EXPECT_EQ(m.Position(), 1);
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Capacity(), 0);
    EXPECT_EQ(m.Write("x", -1), 0);
    // Seek accepts a negative position; it is the write that refuses, by returning 0.
    m.Seek(-1, soBeginning);
    EXPECT_EQ(m.Write("x", 1), 0);
}

TEST(TMemoryStream, HugePositionsFailCleanly) {
    TMemoryStream m;
    m.WriteBytes("keep");
    EXPECT_EQ(m.Seek(std::numeric_limits<Int64>::max(), soBeginning), std::numeric_limits<Int64>::max());
    EXPECT_EQ(m.Write("x", 1), 0);  // the end would not be a positive position
    // WriteBuffer turns the short count that Write merely returns into an exception.
    EXPECT_THROW(m.WriteBuffer("x", 1), EWriteError);
    EXPECT_EQ(m.Seek(1, soCurrent), std::numeric_limits<Int64>::max());  // saturates
    EXPECT_EQ(m.Seek(std::numeric_limits<Int64>::min(), soBeginning), std::numeric_limits<Int64>::min());
    EXPECT_EQ(m.Seek(-1, soCurrent), std::numeric_limits<Int64>::min());
    char c;
    EXPECT_EQ(m.Read(&c, 1), 0);
    m.SetPosition(0);
    EXPECT_EQ(m.ReadValue<char>(), 'k');
    EXPECT_EQ(m.Size(), 4);
}

TEST(TMemoryStream, GrowsGeometricallyUnderTheReportedSteps) {
    TMemoryStream m;
    const std::string chunk(4096, 'y');
    int moves = 0;
    for (int i = 0; i < 4096; ++i) {  // 16 MiB in 4 KiB pieces
        void* p = m.Memory();
        m.WriteBytes(chunk);
        moves += m.Memory() != p;
        ASSERT_EQ(m.Capacity() % 8192, 0);
        // The reported capacity is the size rounded up to 8192: 8192 after the first chunk and
        // still 8192, with no slack, after the second.
        ASSERT_LT(m.Capacity() - m.Size(), 8192);
    }
    // Moving at every reported step could mean 2048 moves for 16 MiB, so the real allocation has
    // to grow by a factor. Doubling from 8 KiB, for instance, gets there in 11 steps.
    EXPECT_LE(moves, 40);
    m.SetSize(10);  // a smaller size gives the memory back
    EXPECT_EQ(m.Capacity(), 8192);
    EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), 10), std::string(10, 'y'));
    EXPECT_THROW(m.SetSize(TMemoryStream::MaxMemoryStreamSize + 1), EStreamError);
    EXPECT_EQ(m.Size(), 10);
}

// Numbers in the binary formats are little-endian bytes whatever the host's order.
TEST(LittleEndianCodec, BytesOfEachWidth) {
    static_assert(LittleEndian::Decode<uint32_t>(std::array<Byte, 4>{1, 2, 3, 4}.data()) == 0x04030201u);
    TBytesStream s;
    s.WriteValue<int32_t>(0x01020304);
    s.WriteValue<int16_t>(-2);
    s.WriteValue<uint8_t>(0xAB);
    s.WriteValue<int64_t>(0x0102030405060708LL);
    s.WriteValue<double>(1.0);
    s.WriteValue<float>(-2.0f);
    // Each literal line is one value: -2 is 0xFFFE, 1.0 is 0x3FF0000000000000 and -2.0f is
    // 0xC0000000, lowest byte first. The summed widths give the length because the bytes include
    // NULs.
    EXPECT_EQ(s.Bytes(), std::string("\x04\x03\x02\x01"
                                     "\xFE\xFF"
                                     "\xAB"
                                     "\x08\x07\x06\x05\x04\x03\x02\x01"
                                     "\x00\x00\x00\x00\x00\x00\xF0\x3F"
                                     "\x00\x00\x00\xC0",
                                     4 + 2 + 1 + 8 + 8 + 4));
    s.SetPosition(0);
    EXPECT_EQ(s.ReadValue<int32_t>(), 0x01020304);
    EXPECT_EQ(s.ReadValue<int16_t>(), -2);
    EXPECT_EQ(s.ReadValue<uint8_t>(), 0xAB);
    EXPECT_EQ(s.ReadValue<int64_t>(), 0x0102030405060708LL);
    EXPECT_EQ(s.ReadValue<double>(), 1.0);
    EXPECT_EQ(s.ReadValue<float>(), -2.0f);
}

TEST(TMemoryStream, LoadFromStreamAndFile) {
    TBytesStream src("hello");
    src.SetPosition(3);
    TMemoryStream m;
    // Loads the whole source although its position is 3.
    m.LoadFromStream(&src);
    EXPECT_EQ(m.Size(), 5);
    EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), 5), "hello");
    const std::string path = TempPath("rtl_memstream.bin");
    m.SaveToFile(S(path));
    TMemoryStream n;
    n.LoadFromFile(S(path));
    EXPECT_EQ(std::string(static_cast<char*>(n.Memory()), 5), "hello");
    std::remove(path.c_str());
}

// ---------------------------------------------------------------- TFileStream

TEST(TFileStream, OpenErrorsCarryNameAndReason) {
    const String missing = S(TempPath("rtl_no_such_dir/x.bin"));
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), u"Cannot open file \"" + missing + u"\". No such file or directory");
    }
    try {
        TFileStream f(missing, fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), u"Cannot create file \"" + missing + u"\". No such file or directory");
    }
    const String dir = S(testing::TempDir());
    // POSIX lets a directory be opened for reading, so a successful open alone does not prove that
    // the name is a file.
    EXPECT_THROW(TFileStream(dir, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(dir, fmOpenReadWrite), EFOpenError);
    EXPECT_THROW(TFileStream(dir, fmCreate), EFCreateError);
    // A name with an embedded NUL names no file: it must not open the part before the NUL.
    const std::string real = TempPath("rtl_nul_name.bin");
    { TFileStream f(S(real), fmCreate); }
    // The file named by the part before the NUL exists, so a name cut short there would open and
    // no exception would come.
    EXPECT_THROW(TFileStream(S(real) + String(1, u'\0') + u"x", fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(S(real) + String(1, u'\0') + u"x", fmCreate), EFCreateError);
    std::remove(real.c_str());
}

TEST(TFileStream, ReadWriteSeekAndSize) {
    const std::string path = TempPath("rtl_filestream.bin");
    {
        TFileStream f(S(path), fmCreate);
        f.WriteBytes("0123456789");
        EXPECT_EQ(f.Position(), 10);
        EXPECT_EQ(f.Size(), 10);
        f.SetPosition(2);
        char buf[3];
        f.ReadBuffer(buf, 3);  // a write followed by a read on the same stream
        EXPECT_EQ(std::string(buf, 3), "234");
        // Continues at 5, where the read ended, and overwrites "56", giving "01234ab789" with the
        // position at 7. Cutting to 8 leaves that position alone; cutting to 4 pulls it back to
        // the new end.
        f.WriteBytes("ab");  // and a read followed by a write
        f.SetSize(8);
        EXPECT_EQ(f.Size(), 8);
        EXPECT_EQ(f.Position(), 7);
        f.SetSize(4);
        EXPECT_EQ(f.Position(), 4);
    }
    {
        TFileStream f(S(path), fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.Size(), 4);
        char buf[8];
        EXPECT_EQ(f.Read(buf, 8), 4);
        EXPECT_EQ(std::string(buf, 4), "0123");
        EXPECT_EQ(f.Read(buf, 8), 0);
        EXPECT_EQ(f.Read(buf, -1), 0);
        f.SetPosition(0);
        EXPECT_THROW(f.WriteBuffer("zz", 2), EWriteError);  // opened for reading only
        EXPECT_EQ(f.Seek(-2, soEnd), 2);
        EXPECT_EQ(f.FileName(), S(path));
    }
    {
        TFileStream f(S(path), fmOpenReadWrite);
        f.Seek(0, soEnd);
        f.WriteBytes("XY");
    }
    {
        // Opening for writing keeps the contents and starts at 0, so "0123XY" becomes "w123XY";
        // fmCreate is the mode that starts a new file.
        TFileStream f(S(path), fmOpenWrite);
        f.WriteBytes("w");
    }
    TMemoryStream m;
    m.LoadFromFile(S(path));
    EXPECT_EQ(std::string(static_cast<char*>(m.Memory()), static_cast<size_t>(m.Size())), "w123XY");
    std::remove(path.c_str());
}
