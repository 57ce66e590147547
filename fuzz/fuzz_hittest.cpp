// Fuzz target: hit-testing and position conversions over a small document built from the input
// and laid out with real fonts on an image canvas. Byte 0 chooses trimming, the rotation and the
// vertical alignment, byte 1 the line width (0..255), byte 2 the paragraph (no wrapping, an exact
// or at-least line height, justification, right to left). Every further byte is a token: a
// letter, a space, a soft hyphen, a surrogate pair, a letter with a combining mark, or the start
// of a new item (a paragraph, a line break, the same line, a picture-like box, an empty item).
//
// Over a grid of points around the layout: the draw item under a point holds it; the caret
// position for a point (strict or not) is a position of the draw item found; the vertical
// lookups answer draw items that exist; every item position maps to a draw-item position inside
// its draw item and back to the same item; the rotation of a point to the screen and back gives
// the point again (half a unit off for the middle alignment of unrotated and 270-degree
// documents).
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder>.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzLayout.h"
#include "FuzzQt.h"
#include "document/fmxRVItemRects.h"
#include "layout/fmxCRVFData.h"

namespace {

using fuzzlayout::Check;

class TBox : public TRVRectItemInfo {
public:
    explicit TBox(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TBox)
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return H; }
    float W = 10, H = 12;
};

class THitDoc : public fuzzlayout::TDoc {
public:
    using fuzzlayout::TDoc::TDoc;
    TRVDocRotation GetRotation() override { return Rotation; }
    TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
    fmx::TCanvas* GetCanvas() override { return &fuzzlayout::CanvasSetup().Canvas; }
    TRVDocRotation Rotation = rvrotNone;
    TRVVerticalAlign VAlign = rvveraTop;
};

bool Holds(TCustomRVFormattedData& D, Integer I, TRVCoord X, TRVCoord Y) {
    const TRVDrawLineInfo* d = D.DrawItems->Get(I);
    if (auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d))
        return X >= f->FloatLeft - 0.01f && X <= f->FloatRight() + 0.01f && Y >= f->FloatTop - 0.01f &&
               Y <= f->FloatBottom() + 0.01f;
    return X >= d->Left - 0.01f && X < d->Left + d->Width + 0.01f && Y >= d->Top - d->GetExtraSpaceAbove() - 0.01f &&
           Y < d->Top + d->Height + 0.01f;
}

void CheckPosition(TCustomRVFormattedData& D, Integer No, Integer Offs) {
    Check(No >= 0 && No < D.DrawItems->Count());
    Check(Offs >= D.GetOffsBeforeDrawItem(No) && Offs <= D.GetOffsAfterDrawItem(No));
}

void WriteSeeds() {
    const auto write = fuzzlayout::WriteSeed;
    // Tokens: 0-5 letters, 6-7 space, 8 soft hyphen, 9 pair, 10 combining, 11 paragraph,
    // 12 line break, 13 same line, 14 box, 15 empty item.
    write("words", std::string("\x01\x50\x00", 3) + std::string("\x00\x01\x02\x06\x03\x04\x06\x05\x00\x01", 10));
    write("items", std::string("\x15\x30\x08", 3) + std::string("\x00\x01\x0d\x02\x03\x0e\x04\x0b\x05\x06\x06\x00", 12));
    write("rtl", std::string("\x2d\x28\x10", 3) + std::string("\x00\x06\x01\x0e\x09\x0a\x06\x03\x0f\x04", 10));
    write("exact", std::string("\x3b\x40\x02", 3) + std::string("\x00\x06\x01\x0c\x02\x06\x0e\x06\x04", 9));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 3 || Size > 300) return 0;
    fuzzlayout::TCanvasSetup& s = fuzzlayout::CanvasSetup();
    TRVStyle& style = s.Style;
    const uint8_t flags = Data[0], width = Data[1], para = Data[2];
    style.SetLineWrapMode(rvWrapNormal);  // also set by the targets sharing the sheet in the replay
    TParaInfo* p = style.ParaStyles()->GetItem(0);
    p->SetOptions(para & 1 ? TRVParaOptions{rvpaoNoWrap} : TRVParaOptions{});
    p->SetLineSpacingType(para & 2 ? rvlsLineHeightExact : para & 4 ? rvlsLineHeightAtLeast : rvlsPercent);
    p->SetLineSpacing(para & 6 ? 8 + (para >> 5) * 3 : 100);
    p->SetAlignment(para & 8 ? rvaJustify : rvaLeft);
    p->SetBiDiMode(para & 16 ? rvbdRightToLeft : rvbdUnspecified);

    THitDoc doc(&style);
    if (flags & 1) doc.Flags.Include(rvflTrim);
    else doc.Flags.Exclude(rvflTrim);
    doc.Rotation = static_cast<TRVDocRotation>((flags >> 1) & 3);
    doc.VAlign = static_cast<TRVVerticalAlign>(((flags >> 3) & 3) % 3);
    static const char16_t* tokens[] = {u"a", u"b", u"c", u"d", u"e", u"f", u" ", u" ", u"\u00AD", u"\U0001F600",
        u"e\u0301"};
    std::u16string text;
    int start = 0;  // 0 paragraph, 1 line break, 2 same line
    auto flush = [&]() {
        TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(0, &doc);
        item->StyleNo = 0;
        if (doc.ItemCount() > 0 && start == 2) item->SetSameAsPrev(true);
        if (doc.ItemCount() > 0 && start == 1) item->SetBR(true);
        doc.AddItemAsIs(text, item);
        text.clear();
    };
    for (size_t i = 3; i < Size && doc.ItemCount() < 40; ++i) {
        const uint8_t t = Data[i] % 16;
        if (t < 11) {
            text += tokens[t];
        } else if (t < 14) {
            flush();
            start = t - 11;
        } else if (t == 14) {
            flush();
            auto* box = new TBox(&doc);
            box->W = static_cast<float>(Data[i] % 40);
            box->H = static_cast<float>(4 + Data[i] % 30);
            box->SetSameAsPrev(true);
            doc.AddItemAsIs(u"", box);
            start = 2;
        } else {
            flush();  // an empty text item follows when the next token starts an item
            start = 2;
        }
    }
    flush();
    fuzzlayout::FormatAll(doc, s, width);
    const Integer count = doc.DrawItems->Count();
    Check(count > 0);

    TRVCoord bottom = 0;
    for (Integer i = 0; i < count; ++i) {
        const TRVDrawLineInfo* d = doc.DrawItems->Get(i);
        bottom = std::max(bottom, d->Top + d->Height);
    }
    doc.DocumentHeight = bottom;

    // A grid of points around and inside the layout, at most 16 x 16.
    const TRVCoord right = static_cast<TRVCoord>(width) + 30;
    const TRVCoord stepX = std::max<TRVCoord>(right / 16, 1.5f), stepY = std::max<TRVCoord>((bottom + 20) / 16, 1.5f);
    for (TRVCoord y = -7; y < bottom + 10; y += stepY)
        for (TRVCoord x = -7; x < right; x += stepX) {
            const Integer at = doc.FindDrawItemAtPoint(x, y);
            Check(at >= -1 && at < count);
            if (at >= 0) Check(Holds(doc, at, x, y));
            Integer no = -7, offs = -7;
            doc.FindDrawItemForSel(x, y, no, offs, false, false, true, false);
            CheckPosition(doc, no, offs);
            doc.FindDrawItemForSel(x, y, no, offs, false, true, true, false);
            CheckPosition(doc, no, offs);
            doc.FindDrawItemForSel(x, y, no, offs, true, true, true, false);
            if (no != -1) {
                CheckPosition(doc, no, offs);
                Check(Holds(doc, no, x, y));
            }
            for (Integer option : {1, 3}) {
                const Integer found = doc.GetDrawItemNo(y, option);
                Check(found >= 0 && found < count);
            }
            // To the screen and back (through the document's own rotation).
            TRVCoord sx = x, sy = y;
            doc.RotateCoordsFromDocToScreen(sx, sy, rvtrbLocal);
            doc.RotateCoordsFromScreenToDoc(sx, sy, true, false);
            const bool drift = doc.VAlign == rvveraMiddle && (doc.Rotation == rvrotNone || doc.Rotation == rvrot270);
            Check(std::fabs(sx - x) < 0.01f && std::fabs(sy - (drift ? y + 0.5f : y)) < 0.01f);
        }

    // Every item position of a shown item: a position inside a draw item of that item (or the
    // start of the next line after a dropped space), and back.
    for (Integer item = 0; item < doc.ItemCount(); ++item) {
        if (doc.GetItem(item)->DrawItemNo < 0) continue;
        for (Integer offs = doc.GetOffsBeforeItem(item); offs <= doc.GetOffsAfterItem(item); ++offs) {
            Integer no = -1, doffs = -1, back = -1, backOffs = -1;
            doc.Item2DrawItem(item, offs, no, doffs, rvdpStrict);
            CheckPosition(doc, no, doffs);
            doc.DrawItem2Item(no, doffs, back, backOffs);
            Check(back == item || (no > 0 && doc.DrawItems->Get(no - 1)->ItemNo == item));
            doc.ShiftPosToTheNewLine(no, doffs);
            CheckPosition(doc, no, doffs);
        }
    }
    return 0;
}
