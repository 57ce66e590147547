// Page fields on printed pages: each page shows its own displayed number and the page count,
// measured for that page (a line whose number grows from one digit to two moves what follows),
// the first page number of the component, and AlwaysUseText keeping the printed text. Drawn on
// the recording interface.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "PrintCompUtil.h"
#include "document/fmxRVFieldItems.h"

namespace printcomptest {
namespace {

class PageFieldsPrinted : public PrintCompTest {
protected:
    // Pages of 40 lines, each starting with a page break; the first line of each page is
    // [page number] "x" [page count].
    void BuildPages(Integer Pages) {
        for (Integer page = 0; page < Pages; ++page) {
            auto* number = new TRVPageNumberItemInfo(Doc());
            number->SetPageBreakBefore(page > 0);
            Doc()->AddItem(u"", number);
            Numbers.push_back(number);
            Doc()->AddNLW(u"x", 0, -1);
            auto* count = new TRVPageCountItemInfo(Doc());
            Doc()->AddItem(u"", count);
            count->SetSameAsPrev(true);  // in the paragraph of the number (AddItem starts one)
            AddLines(39);
        }
    }
    // "text@x" of the texts of the page's first line, relative to the first one's x.
    std::string FirstLine(Integer PageNo) {
        const std::string log = Draw(PageNo);
        if (std::getenv("RV_DUMP_PAGE")) std::printf("%s\n", log.c_str());
        static const std::regex re("TextOut(?:WithDX)? ([-0-9.]+),([-0-9.]+) \"([^\"]*)\"");
        std::string out;
        double x0 = 0, y0 = -1;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it) {
            const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
            if (y0 < 0) {
                x0 = x;
                y0 = y;
            } else if (std::fabs(y - y0) > 8) {
                continue;  // another line
            }
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", x - x0);
            out += (out.empty() ? "" : " ") + (*it)[3].str() + "@" + buf;
        }
        return out;
    }
    std::vector<TRVPageNumberItemInfo*> Numbers;
};

TEST_F(PageFieldsPrinted, EachPageShowsItsNumberAndTheCount) {
    BuildPages(10);
    ASSERT_EQ(Format(), 10);
    // One digit is 10 wide: page 9's number is narrower than page 10's, and "x" and the count
    // follow it.
    EXPECT_EQ(FirstLine(1), "1@0 x@10 10@20");
    EXPECT_EQ(FirstLine(9), "9@0 x@10 10@20");
    EXPECT_EQ(FirstLine(10), "10@0 x@20 10@30");
    // The component's first page number shifts what is shown, not the count.
    P->PageNoFromNumber = 5;
    ASSERT_EQ(Format(), 10);
    EXPECT_EQ(FirstLine(1), "5@0 x@10 10@20");
    EXPECT_EQ(FirstLine(6), "10@0 x@20 10@30");
}

TEST_F(PageFieldsPrinted, NumberingStylesAndStoredText) {
    BuildPages(8);
    Numbers[6]->NumberType = rvpntDecimalDash;
    Numbers[6]->AlwaysUseText = true;
    Numbers[3]->NumberType = rvpntLowerRoman;
    ASSERT_EQ(Format(), 8);
    EXPECT_EQ(FirstLine(4), "iv@0 x@20 8@30");
    // Measured by its own text "{p}" (3 wide), then by the text of its page.
    EXPECT_EQ(FirstLine(7), "- 7 -@0 x@50 8@60");
    EXPECT_EQ(Numbers[6]->Text(), u"- 7 -");
    EXPECT_EQ(Numbers[3]->Text(), u"{p}");
}

// At any printer resolution the fields stand on the line's baseline, as the text between them:
// their descent is measured on the device but placed as the formatter expects it.
TEST_F(PageFieldsPrinted, FieldsOnTheTextsBaselineAtEveryResolution) {
    BuildPages(1);
    static const std::regex re("TextOut(?:WithDX)? ([-0-9.]+),([-0-9.]+) \"([^\"]*)\"");
    for (Integer ppi : {0, 300, 600, 1440}) {
        SCOPED_TRACE(ppi);
        P->VirtualPrinter.PixelsPerInch = ppi;
        ASSERT_GE(Format(), 1);
        const std::string log = Draw(1);
        std::string tops;
        int n = 0;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator() && n < 3; ++it, ++n)
            tops += (tops.empty() ? "" : " ") + (*it)[3].str() + "@" + (*it)[2].str();
        const std::regex first("([^@ ]+)@([-0-9.]+) ([^@ ]+)@([-0-9.]+) ([^@ ]+)@([-0-9.]+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(tops, m, first)) << tops;
        EXPECT_EQ(m[1].str() + " " + m[3].str(), "1 x");  // then the page count
        EXPECT_EQ(m[2].str(), m[4].str()) << tops;
        EXPECT_EQ(m[6].str(), m[4].str()) << tops;
    }
}

TEST_F(PageFieldsPrinted, CountIncludesEndnotePages) {
    BuildPages(2);
    AddNote<TRVEndnoteItemInfo>(70);  // more than a page of endnote text
    const Integer pages = Format();
    ASSERT_GE(pages, 3);
    const std::string n = std::to_string(pages);
    EXPECT_EQ(FirstLine(2), "2@0 x@10 " + n + "@20");
}

}  // namespace
}  // namespace printcomptest
