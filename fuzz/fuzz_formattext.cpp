// Fuzz target: line breaking of a small document built from the input, measured with real
// fonts on an image canvas. Byte 0 chooses trimming, the wrap mode, the line length limit and
// whether texts are measured in windows of 8 units (as a text of megabytes is measured),
// byte 1 the line width (0..255), byte 2 the paragraph: no wrapping, an exact or at-least line
// height, justification. Every further byte is a token: a letter, a space, a soft hyphen, a
// surrogate pair, a letter with a combining mark, punctuation, or the start of a new item (a
// paragraph, a line break, the same line, a picture-like box). Formatting must end, lose no
// character other than spaces, never start or end a draw item inside a surrogate pair or
// before a combining mark, and give every item its first draw item as DrawItemNo.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder>.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzLayout.h"
#include "FuzzQt.h"
#include "document/fmxRVItemRects.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVLayoutFuncs.h"

namespace {

using fuzzlayout::Check;
using TDoc = fuzzlayout::TDoc;

class TBox : public TRVRectItemInfo {
public:
    explicit TBox(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TBox)
    float GetWidth(TRVStyle*, TRVCoord, float) override { return W; }
    float GetHeight(TRVStyle*, TRVCoord, float) override { return 12; }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpKeepWithPrior ? Keep : TRVRectItemInfo::GetBoolValue(P);
    }
    float W = 10;
    bool Keep = false;
};

bool IsHigh(Char C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLow(Char C) { return C >= 0xDC00 && C <= 0xDFFF; }

void WriteSeeds() {
    const auto write = fuzzlayout::WriteSeed;
    // Tokens: 0-5 letters, 6-7 space, 8 soft hyphen, 9 pair, 10 combining, 11 '-', 12 '(',
    // 13 paragraph, 14 line break, 15 same line, 16 box.
    write("words", std::string("\x01\x50\x00", 3) + std::string("\x00\x01\x02\x06\x03\x04\x06\x05\x00\x01", 10));
    write("items", std::string("\x05\x30\x00", 3) + std::string("\x00\x01\x0f\x02\x03\x10\x04\x0d\x05\x06\x06\x00", 12));
    write("clusters", std::string("\x09\x14\x02", 3) + std::string("\x09\x0a\x09\x0a\x08\x00\x0b\x0c\x00", 9));
    write("exact", std::string("\x03\x40\x03", 3) + std::string("\x00\x06\x01\x0e\x02\x06\x03\x06\x04", 9));
    write("windows", std::string("\x41\x30\x00", 3) +
                         std::string("\x00\x01\x02\x03\x04\x05\x09\x0a\x00\x01\x06\x02\x03\x08\x04\x05\x00\x01\x02", 19));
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
    p->SetOptions(para & 1 ? TRVParaOptions{rvpaoNoWrap} : TRVParaOptions{});
    p->SetLineSpacingType(para & 2 ? rvlsLineHeightExact : para & 4 ? rvlsLineHeightAtLeast : rvlsPercent);
    p->SetLineSpacing(para & 6 ? (para >> 4) * 3 : 100);
    p->SetAlignment(para & 8 ? rvaJustify : rvaLeft);
    p->SetBiDiMode(rvbdUnspecified);  // also set by the targets sharing the sheet in the replay

    TDoc doc(&style);
    if (!(flags & 1)) doc.Flags.Exclude(rvflTrim);
    else doc.Flags.Include(rvflTrim);
    static const char16_t* tokens[] = {u"a", u"b", u"c", u"d", u"e", u"f", u" ", u" ", u"\u00AD",
        u"\U0001F600", u"e\u0301", u"-", u"("};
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
        const uint8_t t = Data[i] % 17;
        if (t < 13) {
            text += tokens[t];
        } else if (t < 16) {
            flush();
            start = t - 13;
        } else {
            flush();
            auto* box = new TBox(&doc);
            box->W = static_cast<float>(Data[i] % 40);
            box->Keep = Data[i] & 32;
            box->SetSameAsPrev(true);
            doc.AddItemAsIs(u"", box);
            start = 2;
        }
    }
    flush();

    {
        // Texts longer than 8 units measured in windows of them, for this pass only.
        struct TWindows {
            explicit TWindows(bool On) {
                if (On) RVSetLongTextUnits(8);
            }
            ~TWindows() { RVSetLongTextUnits(RVLongTextUnitsDefault); }
        } windows(flags & 64);
        fuzzlayout::FormatAll(doc, s, width, (flags >> 3) & 7);
    }

    Integer d = 0;
    const Integer count = doc.DrawItems->Count();
    Check(count > 0 && doc.DrawItems->Get(0)->FromNewLine);
    for (Integer item = 0; item < doc.ItemCount(); ++item) {
        Check(d < count && doc.DrawItems->Get(d)->ItemNo == item && doc.GetItem(item)->DrawItemNo == d);
        const std::u16string& t = doc.GetItemTextW(item);
        const Integer len = static_cast<Integer>(t.size());
        if (doc.GetItem(item)->StyleNo < 0 || len == 0) {
            ++d;
            continue;
        }
        Integer next = 0;
        while (d < count && doc.DrawItems->Get(d)->ItemNo == item) {
            TRVDrawLineInfo* dli = doc.DrawItems->Get(d);
            const Integer first = dli->Offs - 1, end = first + dli->TextLength;
            Check(first >= next && end <= len && first < len);
            for (Integer k = next; k < first; ++k) Check(t[k] == u' ');
            Check(dli->TextLength > 0 || t[first] == u' ');
            Check(!(first > 0 && IsLow(t[first]) && IsHigh(t[first - 1])));
            Check(!(end < len && end > 0 && IsLow(t[end]) && IsHigh(t[end - 1])));
            Check(t[first] != u'\u0301');
            next = end;
            ++d;
        }
        for (Integer k = next; k < len; ++k) Check(t[k] == u' ');
    }
    Check(d == count);
    return 0;
}
