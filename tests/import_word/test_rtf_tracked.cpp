// Tracked deletions in RTF (\deleted): their characters are left out, whether plain bytes, \'hh
// escapes or \u characters, and the text around them is reported under its own formatting;
// paragraph and line breaks inside a deletion still end their paragraphs and lines.
#include <gtest/gtest.h>

#include "test_rtf_helpers.h"

namespace {

struct TTrackedCase {
    const char* Name;
    const char* Rtf;
    const char* Trace;
};

const TTrackedCase kTrackedCases[] = {
    {"plain bytes", "{\\rtf1 keep{\\deleted gone}kept\\par}", "NewText \"keep\" NewPara\nNewText \"kept\" ContinuePara\n"},
    {"escapes and unicode", "{\\rtf1 a{\\deleted \\'e9\\u1046?x}b\\par}", "NewText \"a\" NewPara\nNewText \"b\" ContinuePara\n"},
    {"turned off inside the group", "{\\rtf1 a\\deleted b\\deleted0 c\\par}", "NewText \"a\" NewPara\nNewText \"c\" ContinuePara\n"},
    {"plain ends it", "{\\rtf1 a\\deleted b\\plain c\\par}", "NewText \"a\" NewPara\nNewText \"c\" ContinuePara\n"},
    {"a deleted paragraph keeps its break", "{\\rtf1 one\\par{\\deleted two}\\par three\\par}",
     "NewText \"one\" NewPara\nNewText \"\" NewPara\nNewText \"three\" NewPara\n"},
    {"tracked insertions stay", "{\\rtf1 a{\\revised b}c\\par}", "NewText \"ab\" NewPara\nNewText \"c\" ContinuePara\n"},
};

TEST(RTFTrackedChanges, DeletedTextIsLeftOut) {
    for (const TTrackedCase& c : kTrackedCases)
        EXPECT_EQ(ReadRTF(c.Rtf), std::string("OK\n") + c.Trace + "EndParsing\n") << c.Name;
}

}  // namespace
