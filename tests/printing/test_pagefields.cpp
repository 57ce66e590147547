// Page-number and page-count fields as items: their number texts, measuring texts, numbered
// property, RVF line (present only for a numbering style other than the default, read back), the
// RTF fields and the DOCX simple fields, copies, and the item factory at start-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVFieldItems.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace {

using rvtest::TRVTestRootData;

// Each test gets a new style table and a new document on it, so nothing a test changes in a style
// or an item reaches the next one. The helpers let an item write itself into memory streams and
// return the raw bytes, which the tests compare whole, spaces and braces included.
class PageFieldItems : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local runs the comma expression once per process, left to right, however many
        // tests build the fixture; the value true is only there to have something to initialise.
        static const bool init =
            (fmxRVStyleInitialization(), fmxRVLabelItemInitialization(), fmxRVFieldItemsInitialization(), true);
        (void)init;
        // Text style 1 must exist besides style 0, because several tests build their fields with
        // it.
        Style = std::make_unique<TRVStyle>();
        while (Style->TextStyles()->Count() < 2) Style->TextStyles()->Add();
        while (Style->ParaStyles()->Count() < 1) Style->ParaStyles()->Add();
        Doc = std::make_unique<TRVTestRootData>(Style.get());
    }
    // HiddenParent goes through as the last argument, so a test can ask for hidden output from an
    // item whose own Hidden is not set.
    std::string Rtf(TRVLabelItemInfo* Item, bool HiddenParent = false) {
        rtl::TBytesStream out;
        Item->SaveRTF(&out, Doc.get(), 0, 0, nullptr, 0, HiddenParent);
        return out.Bytes();
    }
    // The three DOCX hooks, joined by "|".
    std::string Docx(TRVLabelItemInfo* Item) {
        // One stream for each hook shows which call wrote what: the opening tag of the field has
        // to come from the first, its text from the second and the closing tag from the third. A
        // single stream would give the same bytes if a tag moved to the wrong hook.
        rtl::TBytesStream before, run, after;
        Item->SaveOOXMLBeforeRun(&before, Doc.get(), 0, nullptr, false);
        Item->SaveOOXML(&run, Doc.get(), 0, nullptr, false);
        Item->SaveOOXMLAfterRun(&after, Doc.get(), 0, nullptr, false);
        return before.Bytes() + "|" + run.Bytes() + "|" + after.Bytes();
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRVTestRootData> Doc;
};

// Each row makes its own item and asks only for the text of N, with no document formatted. Letters
// count on after z: 28 is 26 + 2, hence AB. The dash style keeps the sign of a negative number
// between its dashes, so -2 gives "- -2 -".
TEST_F(PageFieldItems, NumberTexts) {
    struct Case {
        TRVPageNumberType Type;
        Integer N;
        const char16_t* Expected;
    } cases[] = {
        {rvpntDefault, 12, u"12"},
        {rvpntDecimal, 7, u"7"},
        {rvpntDecimalDash, 3, u"- 3 -"},
        {rvpntDecimalDash, -2, u"- -2 -"},
        {rvpntLowerRoman, 14, u"xiv"},
        {rvpntUpperRoman, 4, u"IV"},
        {rvpntUpperAlpha, 28, u"AB"},
        {rvpntLowerAlpha, 1, u"a"},
        // Letters and Roman numerals of 0 and less are decimal.
        {rvpntLowerAlpha, 0, u"0"},
        {rvpntUpperRoman, -3, u"-3"},
        // A stored value beyond the enumeration prints nothing.
        {static_cast<TRVPageNumberType>(7), 5, u""},
    };
    for (const Case& c : cases) {
        TRVPageNumberItemInfo f(Doc.get(), c.Type, 0);
        EXPECT_EQ(f.GetNumberText(c.N), c.Expected) << int(c.Type) << " " << c.N;
    }
}

// The order of the calls matters here: the last checks on the number field depend on what the
// printing call before them left in its text.
TEST_F(PageFieldItems, ConstructionAndPrintTexts) {
    TRVPageNumberItemInfo number(Doc.get());
    TRVPageCountItemInfo count(Doc.get());
    EXPECT_EQ(number.StyleNo, rvsPageNumber);
    EXPECT_EQ(count.StyleNo, rvsPageCount);
    EXPECT_EQ(number.Text(), u"{p}");
    EXPECT_EQ(count.Text(), u"{P}");
    EXPECT_EQ(number.NumberType, rvpntDefault);
    EXPECT_FALSE(number.AlwaysUseText);
    TRVPageCountItemInfo roman(Doc.get(), rvpntUpperRoman, 1);
    EXPECT_EQ(roman.TextStyleNo(), 1);
    EXPECT_EQ(roman.Text(), u"{P}");
    // Measured for print as the widest common numbers, or as their own text.
    EXPECT_EQ(number.GetTextForPrintMeasuring(Doc.get()), u"14");
    EXPECT_EQ(count.GetTextForPrintMeasuring(Doc.get()), u"00");
    // Printed: the displayed page number, the page count.
    EXPECT_EQ(number.GetTextForPrinting(Doc.get(), nullptr, 4, 3), u"3");
    // Both fields get the same arguments and pick different ones: the number field shows the last,
    // 3, and the count field the one before it, 4, as IV in its upper Roman style.
    EXPECT_EQ(roman.GetTextForPrinting(Doc.get(), nullptr, 4, 3), u"IV");
    EXPECT_EQ(number.Text(), u"{p}");  // not stored
    // With AlwaysUseText on, measuring takes the field's own text, still "{p}" at this point.
    // Printing page 7 then stores "7" in it, so the next measuring returns "7" instead of the
    // placeholder.
    number.AlwaysUseText = true;
    EXPECT_EQ(number.GetTextForPrintMeasuring(Doc.get()), u"{p}");
    EXPECT_EQ(number.GetTextForPrinting(Doc.get(), nullptr, 9, 7), u"7");
    EXPECT_EQ(number.Text(), u"7");
    EXPECT_EQ(number.GetTextForPrintMeasuring(Doc.get()), u"7");

    EXPECT_TRUE(number.GetBoolValue(rvbpIsPrintField));
    EXPECT_TRUE(count.GetBoolValueEx(rvbpHasPrintingWidth, Style.get()));
}

TEST_F(PageFieldItems, NumberTypePropertyAndAssign) {
    TRVPageNumberItemInfo f(Doc.get());
    // Starts at a value that is not the default style, so a getter that returned true without
    // writing v would fail the next check.
    Integer v = -1;
    EXPECT_TRUE(f.GetExtraIntPropertyEx(rvepPageNumberType, v));
    EXPECT_EQ(v, rvpntDefault);
    EXPECT_TRUE(f.SetExtraIntPropertyEx(rvepPageNumberType, rvpntLowerRoman));
    EXPECT_EQ(f.NumberType, rvpntLowerRoman);
    EXPECT_EQ(f.GetExtraIntPropertyReformat(rvepPageNumberType), rvrfNormal);
    // Other numbers are the label's.
    EXPECT_TRUE(f.SetExtraIntPropertyEx(rvepMinWidth, 30));
    EXPECT_EQ(f.MinWidth(), 30);

    // The copy goes from a page number to a page count field: the numbering style and the label's
    // width pass between the two classes. AlwaysUseText is set on the source first, so that
    // finding it false in the copy shows it is left out.
    TRVPageCountItemInfo copy(Doc.get());
    f.AlwaysUseText = true;
    copy.Assign(&f);
    EXPECT_EQ(copy.NumberType, rvpntLowerRoman);
    EXPECT_FALSE(copy.AlwaysUseText);
    EXPECT_EQ(copy.MinWidth(), 30);
}

TEST_F(PageFieldItems, RTFFields) {
    TRVPageCountItemInfo count(Doc.get());
    count.Hidden = true;
    EXPECT_EQ(Rtf(&count), "{\\v{\\field\\fldedit{\\*\\fldinst {NUMPAGES  \\\\* MERGEFORMAT }}{\\fldrslt {?}}}}");
    TRVPageNumberItemInfo roman(Doc.get(), rvpntLowerRoman, 0);
    EXPECT_EQ(Rtf(&roman),
        "{\\field\\fldedit{\\*\\fldinst {PAGE  \\\\* roman \\\\* MERGEFORMAT }}{\\fldrslt {i}}}");
    TRVPageNumberItemInfo dash(Doc.get(), rvpntDecimalDash, 0);
    EXPECT_EQ(Rtf(&dash, true),
        "{\\v{\\field\\fldedit{\\*\\fldinst {PAGE  \\\\* ArabicDash \\\\* MERGEFORMAT }}{\\fldrslt {- 1 -}}}}");
    struct Switch {
        TRVPageNumberType Type;
        const char* Expected;
    } switches[] = {{rvpntDefault, ""}, {rvpntDecimal, " \\* Arabic"}, {rvpntDecimalDash, " \\* ArabicDash"},
        {rvpntLowerAlpha, " \\* alphabetic"}, {rvpntUpperAlpha, " \\* ALPHABETIC"}, {rvpntLowerRoman, " \\* roman"},
        {rvpntUpperRoman, " \\* ROMAN"}};
    // The prefix comes from the caller and is written only together with a keyword; the default
    // style returns an empty string, not a lone prefix.
    for (const Switch& s : switches) EXPECT_EQ(RVGetPageNumberFieldSwitch(s.Type, " \\* "), s.Expected);
}

TEST_F(PageFieldItems, DOCXSimpleFields) {
    TRVPageNumberItemInfo number(Doc.get());
    EXPECT_EQ(Docx(&number), "<w:fldSimple w:instr=\" PAGE  \\* MERGEFORMAT \">|<w:t>1</w:t>|</w:fldSimple>");
    TRVPageNumberItemInfo alpha(Doc.get(), rvpntUpperAlpha, 0);
    EXPECT_EQ(Docx(&alpha),
        "<w:fldSimple w:instr=\" PAGE  \\* ALPHABETIC \\* MERGEFORMAT \">|<w:t>A</w:t>|</w:fldSimple>");
    // The numbering style changes the instruction only: the result stays "?" even with ROMAN.
    TRVPageCountItemInfo count(Doc.get(), rvpntUpperRoman, 0);
    EXPECT_EQ(Docx(&count),
        "<w:fldSimple w:instr=\" NUMPAGES  \\* ROMAN \\* MERGEFORMAT \">|<w:t>?</w:t>|</w:fldSimple>");
}

TEST_F(PageFieldItems, RVFLineOnlyForANumberingStyle) {
    auto save = [&](TRVLabelItemInfo* f) {
        rtl::TBytesStream out;
        f->SaveRVF(&out, Doc.get(), 0, 0, "", false);
        return out.Bytes();
    };
    TRVPageNumberItemInfo plain(Doc.get());
    EXPECT_EQ(save(&plain).find("pagenumbertype"), std::string::npos);
    TRVPageCountItemInfo roman(Doc.get(), rvpntLowerRoman, 0);
    const std::string s = save(&roman);
    // The style is saved as its ordinal, 5 for lower Roman, on a line of its own. Reordering the
    // enumeration would change the meaning of files already saved.
    EXPECT_NE(s.find("\r\npagenumbertype=5\r\n"), std::string::npos) << s;
    // The property count has to grow with the extra line; the two must change together.
    EXPECT_EQ(roman.GetRVFExtraPropertyCount(), plain.GetRVFExtraPropertyCount() + 1);

    TRVPageCountItemInfo back(Doc.get());
    EXPECT_TRUE(back.SetExtraCustomProperty("pagenumbertype", u"5"));
    EXPECT_EQ(back.NumberType, rvpntLowerRoman);
    // A number outside the styles from a file is the default; other names are the label's.
    EXPECT_TRUE(back.SetExtraCustomProperty("pagenumbertype", u"99"));
    EXPECT_EQ(back.NumberType, rvpntDefault);
    EXPECT_TRUE(back.SetExtraCustomProperty("minwidth", u"12"));
    EXPECT_EQ(back.MinWidth(), 12);
    // Text that is no number throws, unlike 99 above, which is read and then replaced by the
    // default.
    EXPECT_THROW(back.SetExtraCustomProperty("pagenumbertype", u"x"), rtl::Exception);
}

// Saves and loads the same three items with and without the binary option, which must be set
// before saving.
TEST_F(PageFieldItems, RVFRoundTripThroughTheFactory) {
    for (bool binary : {false, true}) {
        TRVTestRootData src(Style.get());
        src.AddNL(u"Page ", 0, 0);
        auto* n = new TRVPageNumberItemInfo(&src, rvpntUpperRoman, 1);
        // Keeps the field in the paragraph of "Page " instead of starting a new one.
        n->SetSameAsPrev(true);
        src.AddItem(u"", n);
        src.AddItem(u"", new TRVPageCountItemInfo(&src));
        if (binary) src.Props.RVFOptions.Include(rvfoSaveBinary);
        rtl::TBytesStream s;
        ASSERT_TRUE(src.SaveRVFToStreamEx(&s, rvfss_Full, 0, nullptr, nullptr, true));
        TRVTestRootData dst(Style.get());
        rtl::TBytesStream in(s.Bytes());
        TRVColor color = 0;
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        ASSERT_EQ(dst.ItemCount(), 3);
        // The casts check that loading built the exact field classes and not some other item; the
        // assertions after them stop the test before a null pointer is used.
        auto* a = dynamic_cast<TRVPageNumberItemInfo*>(dst.GetItem(1));
        auto* b = dynamic_cast<TRVPageCountItemInfo*>(dst.GetItem(2));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->NumberType, rvpntUpperRoman);
        EXPECT_EQ(a->TextStyleNo(), 1);
        EXPECT_EQ(a->Text(), u"{p}");
        EXPECT_EQ(b->NumberType, rvpntDefault);
    }
}

}  // namespace
