// How far the characters after an item stay joined to it across item boundaries
// (FindUnbreakableRunEnd): styled pieces of one word, surrogate pairs before the run, empty
// text items, pictures and runs that start at a non-text item.
#include "FmtTestUtil.h"
#include "LineBreakTestUtil.h"

using namespace fmttest;

namespace {

struct TRunEnd {
    Integer ItemNo, Offs;
    bool operator==(const TRunEnd&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TRunEnd& r) { return os << r.ItemNo << ":" << r.Offs; }

TRunEnd RunEnd(TDoc& doc, Integer ItemNo = 0) {
    TRunEnd r{ItemNo, -7};
    doc.FindUnbreakableRunEnd(r.ItemNo, r.Offs);
    return r;
}

lbtest::TBoxItem* AddBox(TDoc& doc, bool Keep) {
    auto* box = new lbtest::TBoxItem(&doc);
    box->Keep = Keep;
    box->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", box);
    return box;
}

}  // namespace

TEST(QueriesRunEnd, OneWordOverThreeStyledItems) {
    TDoc doc;
    const Integer s1 = doc.AddTextStyle({});
    const Integer s2 = doc.AddTextStyle({});
    doc.AddText(u"abc");
    doc.AddText(u"def", s1, TRVTestStart::Same);
    doc.AddText(u"ghi", s2, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(doc), (TRunEnd{2, 4}));
    // A fourth piece with a space inside ends the run before the space.
    doc.AddText(u"j k", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(doc), (TRunEnd{3, 2}));
    // From the middle piece on.
    EXPECT_EQ(RunEnd(doc, 1), (TRunEnd{3, 2}));
}

TEST(QueriesRunEnd, EmptyTextItems) {
    // A wide empty item is a visible placeholder and ends the run; a plain one is passed over.
    TDoc wide;
    wide.AddText(u"ab");
    wide.AddText(u"", wide.Wide, TRVTestStart::Same);
    wide.AddText(u"cd", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(wide), (TRunEnd{0, 3}));
    TDoc plain;
    plain.AddText(u"ab");
    plain.AddText(u"", 0, TRVTestStart::Same);
    plain.AddText(u"cd", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(plain), (TRunEnd{2, 3}));
}

TEST(QueriesRunEnd, SurrogatesBeforeTheRun) {
    // A character outside the basic plane, and a lone second half, both take class 12 (letters):
    // the letter after them stays joined.
    const std::u16string cases[] = {
        u"a\U0001F600",
        std::u16string(u"a") + char16_t(0xDE00),
        u"\U0001F600",
    };
    for (const auto& before : cases) {
        TDoc doc;
        doc.AddText(before);
        doc.AddText(u"b", 0, TRVTestStart::Same);
        EXPECT_EQ(RunEnd(doc), (TRunEnd{1, 2})) << before.size();
    }
}

TEST(QueriesRunEnd, NonTextItems) {
    // A picture that keeps with the text before it joins the run; text after it ends the run.
    TDoc keep;
    keep.AddText(u"ab");
    AddBox(keep, true);
    AddBox(keep, true);
    keep.AddText(u"cd", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(keep), (TRunEnd{2, 1}));
    // A run that starts at a picture: text after it ends the run at once.
    TDoc start;
    start.AddText(u"ab");
    AddBox(start, false);
    start.AddText(u"cd", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(start, 1), (TRunEnd{1, 1}));
    EXPECT_EQ(RunEnd(start), (TRunEnd{0, 3}));  // a picture that does not keep ends the run
}

TEST(QueriesRunEnd, LineStartsEndTheRun) {
    TDoc doc;
    doc.AddText(u"ab");
    doc.AddText(u"cd", 0, TRVTestStart::Para);
    EXPECT_EQ(RunEnd(doc), (TRunEnd{0, 3}));
    // A hidden item in between is passed over.
    TDoc hidden;
    hidden.AddText(u"ab");
    hidden.AddText(u"xx", hidden.Hidden, TRVTestStart::Same);
    hidden.AddText(u"cd", 0, TRVTestStart::Same);
    EXPECT_EQ(RunEnd(hidden), (TRunEnd{2, 3}));
    // The last item: its own end.
    EXPECT_EQ(RunEnd(hidden, 2), (TRunEnd{2, 3}));
}
