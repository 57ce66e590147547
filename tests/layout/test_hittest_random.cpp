// Hit-testing over many random layouts against plain scans: the draw item under a point (the
// binary search and the walk must find the one box that holds it), the strict caret search at
// the inside of every draw item, and the conversions between item and draw-item positions on
// documents formatted by the test formatting pass (wrapped text with dropped spaces).
#include <memory>
#include <random>

#include "FmtTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "support/RVTestFormat.h"
#include "support/RVTestGraphicInterface.h"

using namespace fmttest;

namespace {

std::unique_ptr<TRVGraphicInterface> HittestRandomMakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

std::unique_ptr<TDoc> MakeDoc() {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(HittestRandomMakeGI);
    auto doc = std::make_unique<TDoc>();
    const bool fixture = dynamic_cast<TRVTestGraphicInterface*>(doc->GetRVStyle()->GraphicInterface()) != nullptr;
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    EXPECT_TRUE(fixture);
    return doc;
}

// A random layout: lines stacked without overlap, each 6..30 high; on each line 1..5 text draw
// items side by side (10 per character, gaps between some), each with its own top and height
// inside the line.
void RandomLayout(TDoc& doc, std::mt19937& rng, int Lines) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string layout;
    std::vector<std::pair<int, int>> lineOf;  // (line top, line height) per draw item
    int top = 0;
    for (int l = 0; l < Lines; ++l) {
        const int h = pick(6, 30);
        const int n = pick(1, 5);
        for (int i = 0; i < n; ++i) {
            const Integer no = doc.AddText(std::u16string(static_cast<size_t>(pick(1, 5)), u'x'), 0,
                i == 0 ? TRVTestStart::Para : TRVTestStart::Same);
            layout += (i == 0 ? (l == 0 ? "" : " | ") : " ") + std::to_string(no);
            lineOf.emplace_back(top, h);
        }
        top += h;
    }
    doc.Layout(layout);
    TRVCoord x = 0;
    for (Integer i = 0; i < doc.DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = doc.DrawItems->Get(i);
        if (d->FromNewLine) x = static_cast<TRVCoord>(pick(0, 30));
        x += static_cast<TRVCoord>(pick(0, 2) * 5);  // a gap now and then
        const auto [lineTop, lineHeight] = lineOf[static_cast<size_t>(i)];
        const int offset = pick(0, lineHeight / 2);
        d->Left = x;
        d->Top = static_cast<TRVCoord>(lineTop + offset);
        d->Height = static_cast<TRVCoord>(pick(1, lineHeight - offset));
        x += d->Width;
    }
}

bool Holds(const TRVDrawLineInfo* d, TRVCoord X, TRVCoord Y) {
    return X >= d->Left && X < d->Left + d->Width && Y >= d->Top && Y < d->Top + d->Height;
}

}  // namespace

TEST(HitTestRandom, DrawItemAtPointAgreesWithAScan) {
    std::mt19937 rng(20261213);
    for (int round = 0; round < 60; ++round) {
        auto doc = MakeDoc();
        RandomLayout(*doc, rng, 1 + round % 25);
        const Integer count = doc->DrawItems->Count();
        const TRVCoord height = doc->DrawItems->Get(count - 1)->Top + 40;
        std::uniform_real_distribution<float> ux(-10, 300), uy(-10, height);
        for (int k = 0; k < 300; ++k) {
            // Points on whole and half units hit edges often; the others fall anywhere.
            TRVCoord X = ux(rng), Y = uy(rng);
            if (k % 3 == 0) {
                X = std::nearbyint(X * 2) / 2;
                Y = std::nearbyint(Y * 2) / 2;
            }
            Integer want = -1;
            for (Integer i = 0; i < count && want < 0; ++i)
                if (Holds(doc->DrawItems->Get(i), X, Y)) want = i;
            ASSERT_EQ(doc->FindDrawItemAtPoint(X, Y), want) << "round " << round << " at " << X << "," << Y << "\n"
                                                            << rvtest::DumpDrawItems(doc.get());
        }
    }
}

TEST(HitTestRandom, StrictSearchFindsEveryDrawItemFromInside) {
    std::mt19937 rng(7);
    fmx::TBitmap screen(10, 10);
    for (int round = 0; round < 40; ++round) {
        auto doc = MakeDoc();
        doc->Canvas = screen.Canvas();
        RandomLayout(*doc, rng, 1 + round % 20);
        for (Integer i = 0; i < doc->DrawItems->Count(); ++i) {
            const TRVDrawLineInfo* d = doc->DrawItems->Get(i);
            // Just right of the k-th caret position, halfway down the box.
            for (Integer k = 0; k < d->TextLength; ++k) {
                Integer no = -7, offs = -7;
                doc->FindDrawItemForSel(d->Left + 10 * k + 2, d->Top + d->Height / 2, no, offs, true, false, true,
                    false);
                ASSERT_EQ(no, i) << "round " << round << "\n" << rvtest::DumpDrawItems(doc.get());
                ASSERT_EQ(offs, k + 1);
            }
        }
    }
}

TEST(HitTestRandom, PositionsOfFormattedDocumentsRoundTrip) {
    // Wrapped text (spaces dropped at wraps), hidden text and tabs, formatted at several widths:
    // every item position maps to a draw-item position and back to the same place, and a
    // position at a wrap moves to the next line start and still means the same item position.
    std::mt19937 rng(99);
    const std::u16string words[] = {u"a", u"bb", u"ccc", u"dddd", u"eeeee"};
    for (int round = 0; round < 40; ++round) {
        auto doc = MakeDoc();
        TRVFlags flags = doc->GetFlags();
        flags.Include(rvflTrim);
        doc->SetFlags(flags);
        doc->LeftMargin = doc->RightMargin = doc->TopMargin = doc->BottomMargin = 0;
        const int items = 1 + round % 6;
        for (int it = 0; it < items; ++it) {
            std::u16string text;
            for (int w = std::uniform_int_distribution<int>(1, 8)(rng); w > 0; --w)
                text += words[std::uniform_int_distribution<int>(0, 4)(rng)] + u" ";
            const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
            if (kind == 0 && it > 0) {
                doc->AddTab();
            } else {
                doc->AddText(text, kind == 1 ? doc->Hidden : 0, it == 0 || kind == 2 ? TRVTestStart::Para
                                                                                    : TRVTestStart::Same);
            }
        }
        rvtest::FormatTestDocument(*doc, static_cast<TRVCoord>(std::uniform_int_distribution<int>(40, 200)(rng)));
        for (Integer item = 0; item < doc->ItemCount(); ++item) {
            if (doc->GetItem(item)->DrawItemNo < 0) continue;
            for (Integer offs = doc->GetOffsBeforeItem(item); offs <= doc->GetOffsAfterItem(item); ++offs) {
                Integer dno = -1, doffs = -1, back = -1, backOffs = -1;
                doc->Item2DrawItem(item, offs, dno, doffs, rvdpStrict);
                ASSERT_GE(dno, 0) << item << ":" << offs;
                doc->DrawItem2Item(dno, doffs, back, backOffs);
                const TRVDrawLineInfo* d = doc->DrawItems->Get(dno);
                // A dropped space is shown at the end of the line before it (or the start of the
                // next): the draw item's own range holds the answer.
                if (back != item) {
                    // A position after a space dropped at the end of the item's last line is
                    // shown at the start of the next line, which belongs to the next item.
                    ASSERT_GT(dno, 0);
                    const TRVDrawLineInfo* before = doc->DrawItems->Get(dno - 1);
                    ASSERT_EQ(before->ItemNo, item) << item << ":" << offs << "\n" << rvtest::DumpDrawItems(doc.get());
                    ASSERT_LT(before->Offs + before->TextLength, offs);
                    ASSERT_TRUE(d->FromNewLine);
                    ASSERT_EQ(doffs, doc->GetOffsBeforeDrawItem(dno));
                    continue;
                }
                ASSERT_GE(doffs, doc->GetOffsBeforeDrawItem(dno));
                ASSERT_LE(doffs, doc->GetOffsAfterDrawItem(dno));
                if (backOffs != offs) {
                    ASSERT_TRUE(backOffs == d->Offs + d->TextLength || backOffs == d->Offs)
                        << item << ":" << offs << " -> " << backOffs << "\n" << rvtest::DumpDrawItems(doc.get());
                }
                Integer sno = dno, soffs = doffs;
                doc->ShiftPosToTheNewLine(sno, soffs);
                doc->DrawItem2Item(sno, soffs, back, backOffs);
                ASSERT_EQ(back, item) << item << ":" << offs << "\n" << rvtest::DumpDrawItems(doc.get());
                if (sno != dno) {
                    ASSERT_EQ(sno, dno + 1);
                    ASSERT_TRUE(doc->DrawItems->Get(sno)->FromNewLine);
                    ASSERT_EQ(backOffs, offs);
                }
            }
        }
    }
}
