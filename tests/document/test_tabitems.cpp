// Tab items: the RVF record (no data lines; hidden, protected and hinted tabs keep their property
// lines), the text style reference by number and by name, the leader drawing rules, the arrow,
// the stored formatting, and the text, Markdown, HTML, DOCX and RTF forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVSavingData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

std::unique_ptr<TRVGraphicInterface> TabitemsMakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Gives each test a style that draws through a logging graphic interface, and a document using
// that style. The document is declared last and so is destroyed before the style.
class Tabs : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemBreaksInitialization();
        // Must come before MakeStyle, so that the new style gets the test interface. Otherwise the
        // cast below yields null and SetUp stops.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(TabitemsMakeTestGI);
        style = doctest::MakeStyle();
        GI = dynamic_cast<TRVTestGraphicInterface*>(style->GraphicInterface());
        // The factory is shared, so it is reset before the assertion: even a failed set-up doesn't
        // leave the test interface registered.
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
    }
    TRVTabItemInfo* AddTab(Integer textStyle, Integer para = 0) {
        doc->AddTab(textStyle, para);
        return dynamic_cast<TRVTabItemInfo*>(doc->GetItem(doc->ItemCount() - 1));
    }
    // Passes the tab's own paragraph number. The test calls SaveRVF directly when it needs a
    // different one.
    std::string Save(TRVTabItemInfo* t, bool force = false) {
        rtl::TBytesStream s;
        t->SaveRVF(&s, doc.get(), doc->GetItemNo(t), t->ParaNo, "", force);
        return s.Bytes();
    }
    std::string Html(TRVTabItemInfo* t, bool css = true) {
        TRVHTMLSavingData sd;
        sd.HTMLSavingType = css ? rvhtmlstNormal : rvhtmlstSimplified;
        rtl::TBytesStream s;
        t->SaveToHTML(&s, doc.get(), 0, {}, &sd);
        return s.Bytes();
    }
    // Keeps the position and text of each TextOut line and cuts off background and font, so that
    // expectations don't depend on colours or fonts.
    std::vector<std::string> TextOuts() const {
        std::vector<std::string> r;
        for (const std::string& l : GI->Log)
            if (l.rfind("TextOut", 0) == 0) r.push_back(l.substr(0, l.find(" bg=")).substr(0, l.find(" font=")));
        return r;
    }

    std::unique_ptr<TRVStyle> style;
    TRVTestGraphicInterface* GI = nullptr;
    std::unique_ptr<doctest::TRVTestRootData> doc;
};

}  // namespace

TEST_F(Tabs, RVFRecord) {
    TRVTabItemInfo* t = AddTab(2);
    ASSERT_NE(t, nullptr);
    // The second number counts the property lines that follow, the third is the paragraph, the
    // fourth holds the options and the last is the text style.
    EXPECT_EQ(Save(t), "-12 0 0 0 0 0 2\r\n");
    // The options carry the forced continuation; the paragraph field does not.
    EXPECT_EQ(Save(t, true), "-12 0 0 1 0 0 2\r\n");
    rtl::TBytesStream forced;
    // Passing -1 doesn't change the paragraph field of a tab that starts a paragraph. The field
    // becomes -1 below, once the tab itself is a continuation.
    t->SaveRVF(&forced, doc.get(), 0, -1, "", true);
    EXPECT_EQ(forced.Bytes(), "-12 0 0 1 0 0 2\r\n");
    t->SetSameAsPrev(true);
    rtl::TBytesStream own;
    t->SaveRVF(&own, doc.get(), 0, -1, "", false);
    EXPECT_EQ(own.Bytes(), "-12 0 -1 1 0 0 2\r\n");
    t->SetSameAsPrev(false);
    // With this option the paragraph and text styles are written as quoted names in place of their
    // numbers.
    doc->Props.RVFOptions.Include(rvfoUseStyleNames);
    EXPECT_EQ(Save(t), "-12 0 \"P0\" 0 0 0 \"T2\"\r\n");
    doc->Props.RVFOptions.Exclude(rvfoUseStyleNames);

    // Hidden, DeleteProtect and Hint are kept and counted.
    t->Hidden = true;
    t->DeleteProtect = true;
    t->Hint = u"h";
    EXPECT_EQ(Save(t), "-12 3 0 0 0 0 2\r\nhint=h\r\nunremovable=1\r\nhidden=1\r\n");
}

TEST_F(Tabs, RVFHeaderTailReading) {
    struct Case {
        std::string tail;
        bool ok;
        Integer style;
        bool nameUsed;
    };
    // An empty tail and the name "none" both give style 0. Only the flag tells them apart, since
    // it reports that a name was read, not that a style was found.
    const std::vector<Case> cases = {{"", true, 0, false}, {"1", true, 1, false}, {"\"T2\"", true, 2, true},
                                     {"\"none\"", true, 0, true}};
    for (const Case& c : cases) {
        TRVTabItemInfo t(doc.get());
        const char* p = c.tail.c_str();
        bool used = false;
        EXPECT_EQ(t.ReadRVFHeaderTail(p, doc.get(), true, used), c.ok) << c.tail;
        EXPECT_EQ(t.TextStyleNo(), c.style) << c.tail;
        EXPECT_EQ(used, c.nameUsed) << c.tail;
    }
}

TEST_F(Tabs, LeaderRules) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    struct Case {
        std::u16string leader;
        TRVCoord width;
        std::vector<std::string> out;
    };
    // Every character is 10 units wide.
    const std::vector<Case> cases = {
        {u".", 100, {"TextOut 15,3 \"........\""}},   // 10 leader widths: 8 dots from one dot width in
        {u".", 29, {}},                           // avail 9: not one dot
        {u"ab", 35, {}},                          // wider than half the tab
        {u"ab", 65, {"TextOut 25,3 \"ab\""}},
        {u".", 10, {}},
    };
    // One leader width stays free at each end and whole copies fill the rest. For "ab" in 65 units
    // that is 65 - 2 * 20 = 25, room for one copy, starting at 5 + 20 = 25.
    for (const Case& c : cases) {
        GI->ClearLog();
        TRVTabItemInfo::DrawLeader(c.leader, cv, GI, false, 16, c.width, 5, 3);
        EXPECT_EQ(TextOuts(), c.out) << c.width;
    }
}

TEST_F(Tabs, DrawingWithLeaderAndArrow) {
    auto* cv = TRVTestGraphicInterface::FakeCanvas(0);
    TRVTabItemInfo* t = AddTab(0);
    t->Leader = u"-";
    t->PaintSized(0, 0, 50, 16, cv, rvidsShowSpecialCharacters, doc.get());
    // The tab is 50 wide and a dash 10, so 50 - 20 = 30 leaves room for three dashes starting at
    // 10.
    EXPECT_EQ(TextOuts(), std::vector<std::string>{"TextOut 10,0 \"---\""});
    const std::string log = GI->LogText();
    // The arrow: a shaft 10 units long centred in the tab, and a head 3 units back at its right end.
    EXPECT_NE(log.find("FillRect 20,7.5,30,8.5 brush=FF000000\nMoveTo 30,8\nLineTo 27,5 pen=FF000000 w=1 solid\n"
                       "MoveTo 30,8\nLineTo 27,11"),
        std::string::npos)
        << log;
    GI->ClearLog();
    // Right to left, the shaft keeps its place from 20 to 30 and the head moves to the left end,
    // its strokes running from 20 to 23.
    t->PaintSized(0, 0, 50, 16, cv, rvidsShowSpecialCharacters | rvidsRTL, doc.get());
    EXPECT_NE(GI->LogText().find("MoveTo 20,8\nLineTo 23,5"), std::string::npos) << GI->LogText();
    GI->ClearLog();
    t->PaintSized(0, 0, 50, 16, cv, 0, doc.get());
    EXPECT_EQ(GI->LogText().find("FillRect"), std::string::npos);

    // A tab in the paragraph's default style falls back to style 0 when that default is negative.
    style->ParaStyles()->GetItem(0)->SetDefStyleNo(-1);
    TRVTabItemInfo* d = AddTab(rvsDefStyle);
    EXPECT_EQ(d->GetActualStyleNo(doc.get()), 0);
    // The tab looks up the default on each query, so a later change of the paragraph style reaches
    // it without any change to the item.
    style->ParaStyles()->GetItem(0)->SetDefStyleNo(2);
    EXPECT_EQ(d->GetActualStyleNo(doc.get()), 2);
}

TEST_F(Tabs, StoredFormatting) {
    TRVTabItemInfo t(doc.get());
    t.Leader = u"-.";
    t.Align = rvtaDecimal;
    rtl::TBytesStream s;
    t.SaveFormattingToStream(&s);
    // The explicit length is needed because the literal contains zero bytes. After the first four
    // bytes come one byte, a four-byte character count of 2 and two UTF-16 characters: 4 + 1 + 4 +
    // 4 = 13.
    EXPECT_EQ(s.Bytes(), std::string("\xFF\xFF\xFF\xFF\x03\x02\x00\x00\x00-\x00.\x00", 13));
    TRVTabItemInfo back(doc.get());
    // The loader starts after the first four bytes of the saved form, so the test strips them.
    rtl::TBytesStream in(s.Bytes().substr(4));
    ASSERT_TRUE(back.LoadFormattingFromStream(&in));
    EXPECT_EQ(back.Leader, u"-.");
    EXPECT_EQ(back.Align, rvtaDecimal);
    // A count past the end of the stream is refused before anything is allocated.
    rtl::TBytesStream bad(std::string("\x01\xFF\xFF\xFF\x7F-\x00", 7));
    EXPECT_FALSE(back.LoadFormattingFromStream(&bad));
    EXPECT_EQ(back.Leader, u"-.");
}

TEST_F(Tabs, Exports) {
    TRVTabItemInfo* t = AddTab(0);
    style->SetSpacesInTab(8);
    // Plain and no-break spaces alternate, four pairs for eight spaces, because HTML collapses a
    // run of plain ones.
    EXPECT_EQ(Html(t), " &nbsp; &nbsp; &nbsp; &nbsp;");
    t->Leader = u"-";
    EXPECT_EQ(Html(t), "--------");
    // The leader fills eight characters, so two characters are repeated four times. They are
    // escaped after the count is made.
    t->Leader = u"<>";
    EXPECT_EQ(Html(t), "&lt;&gt;&lt;&gt;&lt;&gt;&lt;&gt;");
    t->Leader.clear();
    t->Hidden = true;
    EXPECT_EQ(Html(t), "<span style=\"display: none;\"> &nbsp; &nbsp; &nbsp; &nbsp;</span>");
    // Without CSS there is no way to mark the tab as hidden here, so it is written like a visible
    // one.
    EXPECT_EQ(Html(t, false), " &nbsp; &nbsp; &nbsp; &nbsp;");
    // With no number of spaces set, HTML falls back to eight and Markdown, below, to four.
    style->SetSpacesInTab(0);
    EXPECT_EQ(Html(t, false), " &nbsp; &nbsp; &nbsp; &nbsp;");

    TRVUnicodeString md;
    bool enc = false;
    t->AsMarkdown(doc.get(), 0, {}, nullptr, md, enc);
    EXPECT_EQ(md, u"    ");
    EXPECT_TRUE(enc);
    // Copies are rounded up: five spaces need three times "ab", six characters. The result
    // replaces the old content of md.
    style->SetSpacesInTab(5);
    t->Leader = u"ab";
    t->AsMarkdown(doc.get(), 0, {}, nullptr, md, enc);
    EXPECT_EQ(md, u"ababab");

    // Plain text gives a single tab character even though the tab is hidden and has a leader.
    EXPECT_EQ(t->AsText(doc.get(), 0, {}, nullptr), u"\t");
    rtl::TBytesStream r1, r2, x;
    t->SaveRTF(&r1, doc.get(), 0, 0, nullptr, 0, false);
    EXPECT_EQ(r1.Bytes(), "{\\v\\tab}");
    t->Hidden = false;
    t->SaveRTF(&r2, doc.get(), 0, 0, nullptr, 0, false);
    // The space ends the control word, so following text can't run into it. In the hidden form
    // above, the closing brace does that.
    EXPECT_EQ(r2.Bytes(), "\\tab ");
    t->SaveOOXML(&x, doc.get(), 0, nullptr, false);
    EXPECT_EQ(x.Bytes(), "<w:tab/>");
}
