// Value tags of component streams: which tag each value gets, payload layout, and reading back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/Persistence.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

template <class F>
std::string StreamvaluesWritten(F&& f) {
    TBytesStream s;
    TWriter w(&s, 4096);
    f(w);
    return s.Bytes();
}

}  // namespace

TEST(StreamValues, IntegersTakeTheSmallestTag) {
    struct Case {
        Int64 value;
        std::string bytes;
    } cases[] = {
        {0, "\x02\x00"s},
        {-128, "\x02\x80"s},
        {127, "\x02\x7F"s},
        {128, "\x03\x80\x00"s},
        {-129, "\x03\x7F\xFF"s},
        {32767, "\x03\xFF\x7F"s},
        {32768, "\x04\x00\x80\x00\x00"s},
        {-32769, "\x04\xFF\x7F\xFF\xFF"s},
        {2147483647, "\x04\xFF\xFF\xFF\x7F"s},
        {2147483648ll, "\x13\x00\x00\x00\x80\x00\x00\x00\x00"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(StreamvaluesWritten([&](TWriter& w) { w.WriteInteger(c.value); }), c.bytes);
        TBytesStream s(c.bytes);
        TReader r(&s, 4096);
        EXPECT_EQ(r.ReadInt64(), c.value);
        EXPECT_EQ(r.Remaining(), 0);
    }
}

TEST(StreamValues, StringsChooseUtf8OrWideBySize) {
    String longAscii(300, u'a');
    struct Case {
        String value;
        std::string bytes;
    } cases[] = {
        {u"abc", "\x06\x03" "abc"s},
        {longAscii, "\x0C\x2C\x01\x00\x00"s + std::string(300, 'a')},
        {String(255, u'b'), "\x06\xFF"s + std::string(255, 'b')},
        // Two units, three UTF-8 bytes: UTF-8 is shorter than four bytes of UTF-16.
        {u"h\u00E9", "\x14\x03\x00\x00\x00h\xC3\xA9"s},
        // One unit, two UTF-8 bytes: not shorter, so UTF-16.
        {u"\u00E9", "\x12\x01\x00\x00\x00\xE9\x00"s},
        {u"\u4E2D", "\x12\x01\x00\x00\x00\x2D\x4E"s},
        {u"", "\x12\x00\x00\x00\x00"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rtl::ToUTF8(c.value));
        EXPECT_EQ(StreamvaluesWritten([&](TWriter& w) { w.WriteString(c.value); }), c.bytes);
        TBytesStream s(c.bytes);
        TReader r(&s, 4096);
        EXPECT_EQ(r.ReadString(), c.value);
        EXPECT_EQ(r.Remaining(), 0);
    }
}

TEST(StreamValues, ExtendedIsTenBytesAndRoundTrips) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) { w.WriteFloat(21.5L); });
    EXPECT_EQ(bytes, "\x05\x00\x00\x00\x00\x00\x00\x00\xAC\x03\x40"s);
    const long double values[] = {21.5L, 0.0L, -1.0L, 0.1L, 1e300L, -3.25e-300L, 1.0e-4940L,
                                  std::numeric_limits<long double>::max()};
    for (long double v : values) {
        SCOPED_TRACE(double(v));
        TBytesStream s(StreamvaluesWritten([&](TWriter& w) { w.WriteFloat(v); }));
        EXPECT_EQ(s.Size(), 11);
        TReader r(&s, 4096);
        EXPECT_EQ(r.ReadFloat(), v);
    }
    TBytesStream inf(StreamvaluesWritten([](TWriter& w) { w.WriteFloat(-std::numeric_limits<long double>::infinity()); }));
    TReader r(&inf, 4096);
    long double back = r.ReadFloat();
    EXPECT_TRUE(std::isinf(back) && back < 0);
}

TEST(StreamValues, OtherFloatTagsAndIntegersReadAsFloats) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) {
        w.WriteSingle(1.5f);
        w.WriteDouble(-2.25);
        w.WriteCurrency(12.3456L);
        w.WriteDate(45000.5);
        w.WriteInteger(7);
    });
    EXPECT_EQ(bytes.substr(0, 5), "\x0F\x00\x00\xC0\x3F"s);
    EXPECT_EQ(bytes[5], '\x15');
    EXPECT_EQ(bytes.substr(14, 9), "\x10\x40\xE2\x01\x00\x00\x00\x00\x00"s);
    EXPECT_EQ(bytes[23], '\x11');
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    EXPECT_EQ(r.ReadSingle(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -2.25);
    EXPECT_EQ(r.ReadCurrency(), 123456.0L / 10000);
    EXPECT_EQ(r.ReadDate(), 45000.5);
    EXPECT_EQ(r.ReadFloat(), 7.0L);
}

// A stream may hold an extended value beyond the range of the type the caller reads: it is
// held at the largest value of that type instead of converting out of range.
TEST(StreamValues, NarrowFloatReadsAreHeldInRange) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) {
        w.WriteFloat(1e300L);
        w.WriteFloat(-1e300L);
        w.WriteFloat(1e4000L);
        w.WriteFloat(-1e4000L);
        w.WriteFloat(1e4000L);
    });
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    EXPECT_EQ(r.ReadSingle(), std::numeric_limits<float>::max());
    EXPECT_EQ(r.ReadSingle(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(r.ReadDouble(), std::numeric_limits<double>::max());
    EXPECT_EQ(r.ReadDouble(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(r.ReadDate(), std::numeric_limits<double>::max());
}

TEST(StreamValues, IdentifiersBooleansSetsAndLists) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) {
        w.WriteIdent(u"clRed");
        w.WriteIdent(u"true");
        w.WriteIdent(u"False");
        w.WriteIdent(u"nil");
        w.WriteBoolean(true);
        w.WriteSet(0b101, {u"a", u"b", u"c"});
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteListEnd();
    });
    EXPECT_EQ(bytes, "\x07\x05" "clRed\x09\x08\x0D\x09\x0B\x01" "a\x01" "c\x00\x01\x02\x01\x00"s);
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    EXPECT_EQ(r.ReadIdent(), u"clRed");
    EXPECT_EQ(r.ReadIdent(), u"True");
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadIdent(), u"nil");
    EXPECT_TRUE(r.ReadBoolean());
    r.SkipValue();  // the set
    r.ReadListBegin();
    EXPECT_EQ(r.ReadInteger(), 1);
    EXPECT_TRUE(r.EndOfList());
    r.ReadListEnd();
    EXPECT_EQ(r.Remaining(), 0);
}

TEST(StreamValues, NamesAreCutAt255Bytes) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) { w.WriteStr(String(300, u'n')); });
    ASSERT_EQ(bytes.size(), 256u);
    EXPECT_EQ(bytes[0], '\xFF');
}

TEST(StreamValues, SkipValueCoversEveryTag) {
    std::string bytes = StreamvaluesWritten([](TWriter& w) {
        w.WriteListBegin();
        w.WriteInteger(1);
        w.WriteInteger(1000);
        w.WriteInteger(100000);
        w.WriteInteger(1ll << 40);
        w.WriteFloat(1);
        w.WriteSingle(1);
        w.WriteDouble(1);
        w.WriteCurrency(1);
        w.WriteDate(1);
        w.WriteString(u"abc");
        w.WriteString(String(300, u'x'));
        w.WriteString(u"\u00E9");
        w.WriteString(u"h\u00E9");
        w.WriteIdent(u"id");
        w.WriteBoolean(false);
        w.WriteIdent(u"nil");
        w.WriteSet(3, {u"a", u"b"});
        w.WriteValue(vaBinary);
        w.Write("\x02\x00\x00\x00zz", 6);
        w.WriteValue(vaCollection);
        w.WriteInteger(0);  // an item index
        w.WriteListBegin();
        w.WriteStr(u"P");
        w.WriteInteger(5);
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteInteger(42);
    });
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    r.SkipValue();
    EXPECT_EQ(r.ReadInteger(), 42);
}

TEST(StreamValues, LoneSurrogatesKeepTheirUnitsInTheWideForm) {
    // UTF-8 would be shorter here, but it cannot hold the unpaired unit.
    String s = u"abc";
    s.push_back(char16_t(0xD800));
    std::string bytes = StreamvaluesWritten([&](TWriter& w) { w.WriteString(s); });
    EXPECT_EQ(bytes[0], '\x12');
    TBytesStream in(bytes);
    TReader r(&in, 4096);
    EXPECT_EQ(r.ReadString(), s);
    // A proper pair stays UTF-8.
    String pair = u"ab\U0001F600";
    EXPECT_EQ(StreamvaluesWritten([&](TWriter& w) { w.WriteString(pair); })[0], '\x14');
}

namespace {

class TRules : public TPersistent, public IPublishedProperties {
public:
    const TPropList& PublishedProperties() const override {
        static const TPropList props{
            IntegerProperty<TRules>(u"NoDefault", [](const TRules* r) { return r->NoDefault; },
                                    [](TRules* r, Integer v) { r->NoDefault = v; }),
            IntegerProperty<TRules>(u"Hidden", [](const TRules* r) { return r->Hidden; },
                                    [](TRules* r, Integer v) { r->Hidden = v; }, 0)
                .Stored([](const TPersistent* o) { return static_cast<const TRules*>(o)->StoreHidden; }),
            FloatProperty<TRules>(u"Narrow", [](const TRules* r) { return r->Narrow; },
                                  [](TRules* r, float v) { r->Narrow = v; }, fkSingle),
            FloatProperty<TRules>(u"Wide", [](const TRules* r) { return r->Wide; },
                                  [](TRules* r, double v) { r->Wide = v; }, fkDouble, 2.5),
        };
        return props;
    }
    Integer NoDefault = 0, Hidden = 5;
    bool StoreHidden = false;
    float Narrow = 0;
    double Wide = 2.5;
};

}  // namespace

TEST(StreamValues, DefaultsAndStoredDecideWhatIsWritten) {
    TRules r;
    std::string bytes = StreamvaluesWritten([&](TWriter& w) { w.WriteProperties(&r); });
    // No declared default: always written; Hidden is not stored; floats at their defaults are not.
    EXPECT_EQ(bytes, "\x09NoDefault\x02\x00"s);
    r.StoreHidden = true;
    r.Narrow = 0.5f;
    r.Wide = 0;
    bytes = StreamvaluesWritten([&](TWriter& w) { w.WriteProperties(&r); });
    EXPECT_EQ(bytes, "\x09NoDefault\x02\x00\x06Hidden\x02\x05\x06Narrow\x0F\x00\x00\x00\x3F\x04Wide\x15\x00\x00\x00\x00\x00\x00\x00\x00"s);
}

TEST(StreamValues, FloatsBeyondTheTargetRangeAreClamped) {
    TRules r;
    std::string bytes = StreamvaluesWritten([](TWriter& w) {
        w.WriteStr(u"Narrow");
        w.WriteFloat(1e300L);
    });
    TBytesStream s(bytes);
    TReader rd(&s, 4096);
    rd.ReadProperty(&r);
    EXPECT_EQ(r.Narrow, std::numeric_limits<float>::max());
}
