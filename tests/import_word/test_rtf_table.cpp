// The control-word table: its size, kinds, order and a selection of values and fixed flags.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "import_word/fmxRVRTF.h"

// The five counts add up to 468 entries, and the one repeated keyword leaves 467 distinct ones. A
// new control word changes the count of its kind and, unless it repeats a name, the distinct count
// as well.
TEST(RTFKeywordTable, KindsAndSize) {
    const TRVRTFsymbol* Table = RVGetRTFSymbols();
    std::map<TRVRTFKeywordType, int> Kinds;
    // Views compare by their characters, so two entries with the same spelling count once,
    // wherever their text is stored.
    std::set<std::string_view> Distinct;
    for (int i = 0; i < RVRTFSymbolCount; ++i) {
        ++Kinds[Table[i].Kwd];
        Distinct.insert(Table[i].Keyword);
    }
    EXPECT_EQ(Kinds[rtf_kwd_Char], 9);
    EXPECT_EQ(Kinds[rtf_kwd_WideChar], 17);
    EXPECT_EQ(Kinds[rtf_kwd_Dest], 68);
    EXPECT_EQ(Kinds[rtf_kwd_Prop], 371);
    EXPECT_EQ(Kinds[rtf_kwd_Spec], 3);
    EXPECT_EQ(Distinct.size(), 467u);  // "pnuld" twice
}

TEST(RTFKeywordTable, SortedByBytesAndEveryKeywordFound) {
    const TRVRTFsymbol* Table = RVGetRTFSymbols();
    // Equal neighbours are allowed because of the repeated keyword. The order is by character
    // code, so capitals come before small letters.
    for (int i = 1; i < RVRTFSymbolCount; ++i) EXPECT_LE(Table[i - 1].Keyword, Table[i].Keyword) << i;
    for (int i = 0; i < RVRTFSymbolCount; ++i) {
        Integer Index = TRVRTFReader::FindKeyword(Table[i].Keyword);
        // Stops the test before a negative index is used on the table.
        ASSERT_GE(Index, 0) << Table[i].Keyword;
        // The texts are compared, not the indexes: for a repeated keyword the search may return
        // either entry.
        EXPECT_EQ(Table[Index].Keyword, Table[i].Keyword);
    }
}

// Lookup is exact and case-sensitive: "trwWidth" is found, "trwwidth" is not. The misses include
// the empty string, which sorts before every other string, and "zzzz", which falls between the
// letters and "~".
TEST(RTFKeywordTable, LookupEdges) {
    struct Case {
        const char* Keyword;
        bool Found;
    } Cases[] = {{"b", true}, {"bin", true}, {"a", false}, {"zzzz", false}, {"", false},
                 {"\n", true}, {"\r", true}, {"~", true}, {"'", true}, {"*", true},
                 {"B", false}, {"Bin", false}, {"trwWidth", true}, {"trwwidth", false}};
    // A negative result means not found; index 0 is a valid hit.
    for (const Case& C : Cases) EXPECT_EQ(TRVRTFReader::FindKeyword(C.Keyword) >= 0, C.Found) << C.Keyword;
    // One keyword is the beginning of the other, so a search that compared only the shorter length
    // could mix them up.
    EXPECT_NE(TRVRTFReader::FindKeyword("b"), TRVRTFReader::FindKeyword("bin"));
}

// Checks three columns for words picked from several kinds. For character words such as "bullet"
// the value is the Unicode code point, 0x2022; for property words such as "fs" it is a number like
// 24, the size in half-points.
TEST(RTFKeywordTable, ValuesKindsAndFixedFlags) {
    struct Row {
        const char* Keyword;
        // Needs 64 bits: the value for "clcfpat", 0xFF000000, is 4278190080, above the signed
        // 32-bit limit of 2147483647, and has to stay positive.
        int64_t Value;
        bool Fixed;
        TRVRTFKeywordType Kind;
    } Rows[] = {
        {"outlinelevel", -1, false, rtf_kwd_Prop}, {"up", 6, false, rtf_kwd_Prop},
        {"dn", 6, false, rtf_kwd_Prop},            {"fs", 24, false, rtf_kwd_Prop},
        {"sl", 240, false, rtf_kwd_Prop},          {"headery", 720, false, rtf_kwd_Prop},
        {"footery", 720, false, rtf_kwd_Prop},     {"clcfpat", int64_t(0xFF000000u), false, rtf_kwd_Prop},
        {"ulnone", 0, true, rtf_kwd_Prop},         {"unprotect", 0, true, rtf_kwd_Prop},
        {"clvertalb", 1, true, rtf_kwd_Prop},      {"clvertalc", 2, true, rtf_kwd_Prop},
        {"qd", 4, true, rtf_kwd_Prop},             {"nowidctlpar", 2, true, rtf_kwd_Prop},
        {"b", 1, false, rtf_kwd_Prop},             {"uld", 3, false, rtf_kwd_Prop},
        {"charscalex", 100, false, rtf_kwd_Prop},  {"paperw", 12240, false, rtf_kwd_Prop},
        {"paperh", 15840, false, rtf_kwd_Prop},    {"margl", 1800, false, rtf_kwd_Prop},
        {"margt", 1440, false, rtf_kwd_Prop},      {"viewscale", 100, false, rtf_kwd_Prop},
        {"uc", 1, false, rtf_kwd_Prop},            {"ls", 1, false, rtf_kwd_Prop},
        {"brdrw", 1, false, rtf_kwd_Prop},         {"brdroutset", 27, true, rtf_kwd_Prop},
        {"pnlvlblt", 11, true, rtf_kwd_Prop},      {"pnlvlbody", 10, true, rtf_kwd_Prop},
        {"nestrow", 1, true, rtf_kwd_Prop},        {"trqc", 2, true, rtf_kwd_Prop},
        {"fbidi", 7, true, rtf_kwd_Prop},          {"fromtext", 1, true, rtf_kwd_Prop},
        {"picscalex", 100, false, rtf_kwd_Prop},   {"wmetafile", 1, false, rtf_kwd_Prop},
        {"bullet", 0x2022, false, rtf_kwd_WideChar}, {"~", 0xA0, false, rtf_kwd_WideChar},
        {"zwj", 0x200D, false, rtf_kwd_WideChar},  {"fonttbl", 0, false, rtf_kwd_Dest},
        {"pnseclvl", 1, false, rtf_kwd_Prop},      {"bin", 0, false, rtf_kwd_Spec},
    };
    const TRVRTFsymbol* Table = RVGetRTFSymbols();
    for (const Row& R : Rows) {
        Integer Index = TRVRTFReader::FindKeyword(R.Keyword);
        ASSERT_GE(Index, 0) << R.Keyword;
        EXPECT_EQ(Table[Index].DefValue, R.Value) << R.Keyword;
        // True for words whose name already states the choice, such as "qd" or "ulnone", and false
        // for words that take a number, such as "fs" or "margl".
        EXPECT_EQ(Table[Index].UseDef, R.Fixed) << R.Keyword;
        EXPECT_EQ(Table[Index].Kwd, R.Kind) << R.Keyword;
    }
}

// Here Idx holds a byte. Both paragraph and section ends, and a bare line feed or carriage return,
// share 10, while "line" has 13. 147 and 151 are the curly quote and the dash in Windows-1252.
// Words without a counterpart there get a near one, 32 for "enspace", or 0 as for "zwnj".
TEST(RTFKeywordTable, CharactersAndFallbackBytes) {
    struct Row {
        const char* Keyword;
        Integer Idx;
    } Rows[] = {{"par", 10}, {"sect", 10}, {"\n", 10}, {"\r", 10}, {"line", 13}, {"tab", 9},
                {"{", '{'}, {"}", '}'}, {"\\", '\\'}, {"ldblquote", 147}, {"emdash", 151},
                {"enspace", 32}, {"-", 173}, {"_", 45}, {"zwnj", 0}, {"zwnbo", 0}};
    const TRVRTFsymbol* Table = RVGetRTFSymbols();
    for (const Row& R : Rows) {
        Integer Index = TRVRTFReader::FindKeyword(R.Keyword);
        ASSERT_GE(Index, 0) << R.Keyword;
        EXPECT_EQ(Table[Index].Idx, R.Idx) << R.Keyword;
    }
}

// A character property applies from its position on, so text gathered before it must go out first
// with the old formatting. Paragraph words such as "qc" leave the run whole.
TEST(RTFKeywordTable, CharacterWordsFlushParagraphWordsDoNot) {
    struct Row {
        const char* Keyword;
        bool CharProp;
    } Rows[] = {{"b", true}, {"f", true}, {"fs", true}, {"cf", true}, {"plain", true}, {"cs", true},
                {"highlight", true}, {"qc", false}, {"li", false}, {"pard", false}, {"s", false},
                {"sl", false}, {"u", false}, {"uc", false}, {"v", false}};
    const TRVRTFsymbol* Table = RVGetRTFSymbols();
    for (const Row& R : Rows) {
        const TRVRTFsymbol& S = Table[TRVRTFReader::FindKeyword(R.Keyword)];
        // Words that touch both character and paragraph properties count as character words here,
        // since they change the formatting of the text that follows too.
        EXPECT_EQ(S.AffectTo == rtf_af_CharProp || S.AffectTo == rtf_af_BothProp, R.CharProp) << R.Keyword;
    }
}
