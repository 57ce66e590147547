// Fuzz target: floating boxes in a small document built from the input, formatted with real
// fonts on an image canvas. Byte 0 chooses trimming and the wrap mode, byte 1 the line width
// (0..255), byte 2 the paragraph's line spacing and alignment. Every further byte is a token:
// a letter, a space, the start of a new item (a paragraph, a line break, the same line), a left
// or right floating box (its size from the byte), clear flags or a page break for the next
// item. Formatting must end, every box keep the item's size and finite coordinates, a left box
// never start left of the text area, a right box never end right of it, and no box start above
// the document's top.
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
using TDoc = fuzzlayout::TDoc;

// A picture-like item of a fixed size; VAlign rvvaLeft or rvvaRight makes it a floating box.
class TBox : public TRVRectItemInfo {
public:
    explicit TBox(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TBox)
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return H; }
    float W = 10, H = 10;
};

void WriteSeeds() {
    const auto write = fuzzlayout::WriteSeed;
    // Tokens (byte % 12): 0-3 letters, 4 space, 5 paragraph, 6 line break, 7 same line, 8 left
    // box, 9 right box, 10 clear flags (bits 4-5) for the next item, 11 page break before it.
    write("stack", std::string("\x01\x64\x00", 3) + std::string("\x14\x00\x01\x05\x20\x02\x04\x03\x05\x00", 10));
    write("sides", std::string("\x01\x50\x00", 3) + std::string("\x14\x15\x00\x04\x01\x04\x02\x05\x21\x03", 10));
    write("clear", std::string("\x00\x40\x08", 3) + std::string("\x38\x00\x05\x1a\x01\x0b\x06\x02\x2c\x00", 10));
    write("wide", std::string("\x03\x30\x30", 3) + std::string("\x00\x04\x01\xf8\x00\x06\x9d\x07\x02\x04\x03", 11));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 3 || Size > 400) return 0;
    fuzzlayout::TCanvasSetup& s = fuzzlayout::CanvasSetup();
    TRVStyle& style = s.Style;
    const uint8_t flags = Data[0], width = Data[1], para = Data[2];
    style.SetLineWrapMode(static_cast<TRVLineWrapMode>(((flags >> 1) & 3) % 3));
    TParaInfo* p = style.ParaStyles()->GetItem(0);
    p->SetOptions(TRVParaOptions{});
    p->SetLineSpacingType(para & 2 ? rvlsLineHeightExact : para & 4 ? rvlsLineHeightAtLeast : rvlsPercent);
    p->SetLineSpacing(para & 6 ? (para >> 4) * 3 : 100 + (para >> 4) * 10);
    p->SetAlignment(para & 8 ? rvaJustify : para & 1 ? rvaCenter : rvaLeft);
    p->SetBiDiMode(rvbdUnspecified);  // also set by the targets sharing the sheet in the replay

    TDoc doc(&style);
    if (!(flags & 1)) doc.Flags.Exclude(rvflTrim);
    else doc.Flags.Include(rvflTrim);
    static const char16_t* tokens[] = {u"a", u"b", u"c", u"d", u" "};
    std::u16string text;
    int start = 0;  // 0 paragraph, 1 line break, 2 same line
    bool clearLeft = false, clearRight = false, pageBreak = false;
    auto options = [&](TCustomRVItemInfo* Item) {
        Item->SetClearLeft(clearLeft);
        Item->SetClearRight(clearRight);
        if (doc.ItemCount() > 0) Item->SetPageBreakBefore(pageBreak);
        clearLeft = clearRight = pageBreak = false;
    };
    auto flush = [&]() {
        TCustomRVItemInfo* item = RVGetItemFactory()->CreateItem(0, &doc);
        item->StyleNo = 0;
        if (doc.ItemCount() > 0 && start == 2) item->SetSameAsPrev(true);
        if (doc.ItemCount() > 0 && start == 1) item->SetBR(true);
        options(item);
        doc.AddItemAsIs(text, item);
        text.clear();
        start = 2;
    };
    for (size_t i = 3; i < Size && doc.ItemCount() < 40; ++i) {
        const uint8_t b = Data[i];
        const uint8_t t = b % 12;
        if (t < 5) {
            text += tokens[t];
        } else if (t < 8) {
            flush();
            start = t - 5;
        } else if (t < 10) {
            if (!text.empty()) flush();
            auto* box = new TBox(&doc);
            box->W = static_cast<float>((b * 7) % 130);
            box->H = static_cast<float>(b % 60);
            box->VAlign = t == 8 ? rvvaLeft : rvvaRight;
            if (doc.ItemCount() > 0 && start == 2) box->SetSameAsPrev(true);
            if (doc.ItemCount() > 0 && start == 1) box->SetBR(true);
            options(box);
            doc.AddItemAsIs(u"", box);
            start = 2;
        } else if (t == 10) {
            clearLeft = b & 16;
            clearRight = b & 32;
        } else {
            pageBreak = true;
        }
    }
    if (!text.empty() || doc.ItemCount() == 0) flush();

    fuzzlayout::FormatAll(doc, s, width);

    const Integer count = doc.DrawItems->Count();
    Check(count > 0 && doc.DrawItems->Get(0)->FromNewLine);
    const TRVCoord eps = 0.01f;
    for (Integer d = 0; d < count; ++d) {
        TRVDrawLineInfo* dli = doc.DrawItems->Get(d);
        Check(std::isfinite(dli->Left) && std::isfinite(dli->Top) && std::isfinite(dli->Height));
        auto* box = dynamic_cast<TRVFloatingDrawLineInfo*>(dli);
        auto* item = dynamic_cast<TBox*>(doc.GetItem(dli->ItemNo));
        Check((box != nullptr) == (item != nullptr && item->GetBoolValue(rvbpFloating)));
        if (!box) continue;
        Check(std::isfinite(box->FloatLeft) && std::isfinite(box->FloatTop));
        Check(box->FloatWidth == item->W && box->FloatHeight == item->H);
        Check(box->FloatType == (item->VAlign == rvvaRight ? rvdifRight : rvdifLeft));
        Check(box->FloatTop >= -eps);
        if (box->FloatType == rvdifLeft)
            Check(box->FloatLeft >= -eps);
        else
            Check(box->FloatRight() <= width + eps);
    }
    return 0;
}
