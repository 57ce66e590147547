// Fuzz target: searching a small document built from the input. Byte 0 chooses the options
// (down, match case, whole word, multi-item, smart start, hidden text shown, a stored start),
// byte 1 the pattern's length (1..4) and the next bytes its characters (letters of both cases,
// a letter with an upper-case form, a space, a comma, a TAB, a lone surrogate half); two bytes
// give a stored start (item, signed offset: often outside the item). Every further byte is a
// token: a character (letters, space, comma, TAB, a surrogate pair) or the start of a new item
// (text on the same line, in a new paragraph or after a line break, hidden text, an empty text
// item, a tab item, a picture-like box). One draw item per shown item, a line per displayed line.
//
// Checked: a search answers true exactly when it reported a match; a reported range lies in
// the items, is not hidden, and its text (tab items as TAB; within one item unless multi-item)
// is the pattern, case-folded unless case matters; from the start of the document without
// whole words or multi-item, the match is the first (last) occurrence that a plain scan of
// the items finds; resuming after each stored result finds matches that move strictly in the
// search direction and ends after a bounded number of steps.
//
// Seeds: run the replay program with RV_FUZZ_WRITE_SEEDS=<folder>.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzLayout.h"
#include "FuzzQt.h"
#include "document/fmxRVItemRects.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"

namespace {

using fuzzlayout::Check;

class TBox : public TRVRectItemInfo {
public:
    explicit TBox(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TBox)
};

class TSearchDoc : public fuzzlayout::TDoc {
public:
    using fuzzlayout::TDoc::TDoc;
    TRVOptions GetOptions() override { return Options; }
    TRVOptions Options;
};

// The style sheet: text style 0 shown, 1 hidden.
TRVStyle& Style() {
    static TRVStyle* s = [] {
        fmxRVStyleInitialization();
        auto* st = new TRVStyle();  // lives as long as the process
        while (st->TextStyles()->Count() < 2) st->TextStyles()->Add();
        st->TextStyles()->GetItem(0)->SetOptions({});
        st->TextStyles()->GetItem(1)->SetOptions({rvteoHidden});
        return st;
    }();
    return *s;
}

const char16_t PatternChars[] = {u'a', u'b', u'A', u'\u00E4', u' ', u',', u'\t', u'\xD83D'};

// One draw item per shown item (characters 10 wide, other items 20), lines at displayed starts.
void Layout(TCustomRVFormattedData& D) {
    D.DrawItems->Clear();
    TRVCoord x = 0, top = -10;
    for (Integer i = 0; i < D.ItemCount(); ++i) {
        TCustomRVItemInfo* item = D.GetItem(i);
        item->DrawItemNo = -1;
        if (D.IsItemSkippedAsHidden(i)) continue;
        const bool newLine = D.DrawItems->Count() == 0 || D.IsNonHiddenFromNewLine(i);
        if (newLine) {
            x = 0;
            top += 10;
        }
        const bool text = item->StyleNo >= 0;
        const Integer len = text ? static_cast<Integer>(D.GetItemTextW(i).size()) : 0;
        auto* dli = new TRVDrawLineInfo();
        dli->SetData(x, top, i, newLine);
        dli->SetSize(text ? 10.0f * len : 20.0f, 10);
        dli->Offs = text ? 1 : 0;
        dli->TextLength = len;
        dli->FromNewPara = newLine && D.IsNonHiddenParaStart(i);
        item->DrawItemNo = D.DrawItems->Count();
        D.DrawItems->Add(dli);
        x += dli->Width;
    }
    D.DocumentWidth = 300;
    D.DocumentHeight = top + 10;
    D.TextWidth = 300;
    D.LastItemFormatted = D.ItemCount() - 1;
}

struct TReport {
    Integer S = -1, SO = 0, E = -1, EO = 0;
    bool Inv = false;
};

bool Before(Integer I1, Integer O1, Integer I2, Integer O2) { return I1 < I2 || (I1 == I2 && O1 < O2); }

// The text of a reported range, or a string that cannot equal a pattern when the range is bad.
TRVUnicodeString RangeText(TCustomRVFormattedData& D, const TReport& R) {
    const TRVUnicodeString bad = u"\x01bad";
    const Integer n = D.ItemCount();
    if (R.S < 0 || R.E < R.S || R.E >= n) return bad;
    if (D.IsItemSkippedAsHidden(R.S) || D.IsItemSkippedAsHidden(R.E)) return bad;
    for (Integer i : {R.S, R.E}) {
        const Integer o = i == R.S ? R.SO : R.EO;
        if (o < D.GetOffsBeforeItem(i) || o > D.GetOffsAfterItem(i)) return bad;
    }
    TRVUnicodeString s;
    for (Integer i = R.S; i <= R.E; ++i) {
        if (D.IsItemSkippedAsHidden(i)) continue;
        const Integer style = D.GetItemStyle(i);
        if (style >= 0) {
            const TRVUnicodeString& t = D.GetItemTextW(i);
            const Integer from = i == R.S ? R.SO : 1;
            const Integer to = i == R.E ? R.EO : static_cast<Integer>(t.size()) + 1;
            if (from < 1 || to < from || to - 1 > static_cast<Integer>(t.size())) return bad;
            s += t.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
        } else if (style == rvsTab) {
            const Integer from = i == R.S ? R.SO : 0;
            const Integer to = i == R.E ? R.EO : 1;
            if (from == 0 && to == 1) s += u'\t';
        } else
            return bad;
    }
    return s;
}

void WriteSeeds() {
    const auto write = fuzzlayout::WriteSeed;
    // options, length, pattern..., stored item, stored offset, tokens...
    write("plain", std::string("\x01\x01\x00\x00\x00", 5) + "\x00\x01\x00\x00\x09\x01\x00\x01");
    write("multi_tabs", std::string("\x09\x02\x01\x06\x00\x00", 6) + std::string("\x00\x01\x0b\x00\x01\x08\x01\x00", 8));
    write("up_wholeword", std::string("\x04\x01\x00\x04\x00\x00", 6) + std::string("\x00\x04\x00\x05\x00\x0a\x00", 7));
    write("hidden_stored", std::string("\x69\x01\x00\x01\x02\x90", 6) + std::string("\x00\x0c\x00\x00\x0e\x0d\x00", 7));
    // "ab" over many short items of both kinds of line starts, tabs and hidden text.
    write("many_ab", std::string("\x19\x01\x00\x01\x00\x00", 6) +
                         std::string("\x00\x01\x00\x08\x01\x00\x01\x0a\x00\x04\x01\x0b\x00\x01\x0c\x01"
                                     "\x08\x00\x01\x00\x01\x09\x01\x00\x01\x05\x00\x01",
                             28));
    write("many_ab_up", std::string("\x1a\x01\x00\x01\x00\x00", 6) +
                            std::string("\x00\x01\x00\x08\x01\x00\x01\x0a\x00\x04\x01\x0b\x00\x01\x0c\x01"
                                        "\x08\x00\x01\x00\x01\x09\x01\x00\x01\x05\x00\x01",
                                28));
    write("smart_surrogate", std::string("\x13\x02\x07\x00\x00\x03", 6) + std::string("\x07\x00\x07\x00\x02\x03", 6));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    RVFuzzStartQt(argc, argv);
    WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 2 || Size > 400) return 0;
    size_t pos = 0;
    const uint8_t opt = Data[pos++];
    const bool down = opt & 1, matchCase = opt & 2, wholeWord = opt & 4, multiItem = opt & 8, smart = opt & 16;
    const Integer patLen = Data[pos++] % 4 + 1;
    TRVUnicodeString pattern;
    for (Integer i = 0; i < patLen && pos < Size; ++i) pattern += PatternChars[Data[pos++] % 8];
    Integer storedItem = -1, storedOffs = 0;
    if (pos + 2 <= Size) {
        storedItem = Data[pos];
        storedOffs = static_cast<int8_t>(Data[pos + 1]);
        pos += 2;
    }

    TSearchDoc doc(&Style());
    if (opt & 32) doc.Options.Include(rvoShowHiddenText);
    // Item descriptions: kind ('t' text, 'T' tab, 'X' box), style, how it starts, text.
    struct TItemDesc {
        char Kind;
        Integer Style;
        int Start;  // 0 same line, 1 paragraph, 2 line break
        TRVUnicodeString Text;
    };
    std::vector<TItemDesc> descs;
    auto textItem = [&]() -> TItemDesc& {
        if (descs.empty() || descs.back().Kind != 't') descs.push_back({'t', 0, descs.empty() ? 1 : 0, u""});
        return descs.back();
    };
    for (; pos < Size && descs.size() < 40; ++pos) {
        switch (Data[pos] % 16) {
            case 0: textItem().Text += u'a'; break;
            case 1: textItem().Text += u'b'; break;
            case 2: textItem().Text += u'A'; break;
            case 3: textItem().Text += u'\u00C4'; break;
            case 4: textItem().Text += u' '; break;
            case 5: textItem().Text += u','; break;
            case 6: textItem().Text += u'\t'; break;
            case 7: textItem().Text += u"\U0001F600"; break;
            case 8: descs.push_back({'t', 0, 0, u""}); break;
            case 9: descs.push_back({'t', 0, 1, u""}); break;
            case 10: descs.push_back({'t', 0, 2, u""}); break;
            case 11: descs.push_back({'T', 0, descs.empty() ? 1 : 0, u""}); break;
            case 12: descs.push_back({'t', 1, descs.empty() ? 1 : 0, u""}); break;
            case 13: descs.push_back({'X', 0, descs.empty() ? 1 : 0, u""}); break;
            case 14: descs.push_back({'t', 0, descs.empty() ? 1 : 0, u""}); descs.push_back({'t', 0, 0, u""}); break;
            case 15: textItem().Text += u'B'; break;
        }
    }
    for (const TItemDesc& sp : descs) {
        if (sp.Kind == 't')
            doc.AddNLW(sp.Text, sp.Style, sp.Start ? 0 : -1, {}, false);
        else if (sp.Kind == 'T')
            doc.AddTab(0, sp.Start ? 0 : -1);
        else {
            auto* box = new TBox(&doc);
            box->SetSameAsPrev(sp.Start == 0);
            doc.AddItem(u"", box);
        }
        if (sp.Start == 2 && doc.ItemCount() > 0) doc.GetItem(doc.ItemCount() - 1)->SetBR(true);
    }
    Layout(doc);

    std::vector<TReport> reports;
    doc.Events.OnTextFound = [&](const TRVUnicodeString& AText, TCustomRVData* D, Integer S, Integer SO, Integer E,
                                 Integer EO, bool Inv, bool& DoDefault) {
        Check(D == &doc && AText == pattern && Inv == !down);
        reports.push_back({S, SO, E, EO, Inv});
        doc.Props.StoreSearchResult(D, S, SO, E, EO, Inv);
        (void)DoDefault;
    };
    const TRVUnicodeString prepared = matchCase ? pattern : RVUpperCaseW(pattern);
    auto checkRange = [&](const TReport& r) {
        const TRVUnicodeString t = RangeText(doc, r);
        Check((matchCase ? t : RVUpperCaseW(t)) == prepared);
        if (!multiItem) Check(r.S == r.E);
    };

    // From the start of the document.
    bool found = doc.SearchText(down, matchCase, wholeWord, true, multiItem, false, false, pattern);
    Check(found == (reports.size() == 1));
    if (found) checkRange(reports.back());
    if (!wholeWord && !multiItem) {
        // The plain scan: items in the search direction, the first (last) occurrence in each.
        TReport want;
        const Integer n = doc.ItemCount();
        for (Integer k = 0; k < n && want.S < 0; ++k) {
            const Integer i = down ? k : n - 1 - k;
            if (doc.IsItemSkippedAsHidden(i)) continue;
            if (doc.GetItemStyle(i) >= 0) {
                const TRVUnicodeString t = matchCase ? doc.GetItemTextW(i) : RVUpperCaseW(doc.GetItemTextW(i));
                const size_t p = down ? t.find(prepared) : t.rfind(prepared);
                if (p != TRVUnicodeString::npos)
                    want = {i, static_cast<Integer>(p) + 1, i, static_cast<Integer>(p + prepared.size()) + 1, !down};
            } else if (doc.GetItemStyle(i) == rvsTab && pattern == u"\t")
                want = {i, 0, i, 1, !down};
        }
        Check(found == (want.S >= 0));
        if (found) {
            const TReport& r = reports.back();
            Check(r.S == want.S && r.SO == want.SO && r.E == want.E && r.EO == want.EO);
        }
    }

    // Resuming after each stored result (or a stale stored start) moves strictly on and ends.
    if (opt & 64) doc.Props.StoreSearchResult(&doc, storedItem, storedOffs, storedItem, storedOffs, false);
    Integer steps = 0;
    Integer limit = 2;
    for (Integer i = 0; i < doc.ItemCount(); ++i) limit += static_cast<Integer>(doc.GetItemTextW(i).size()) + 2;
    TReport prev = found ? reports.back() : TReport{};
    bool hasPrev = found && !(opt & 64);
    while (doc.SearchText(down, matchCase, wholeWord, false, multiItem, smart, true, pattern)) {
        const TReport& r = reports.back();
        checkRange(r);
        if (hasPrev) Check(down ? Before(prev.S, prev.SO, r.S, r.SO) : Before(r.S, r.SO, prev.S, prev.SO));
        prev = r;
        hasPrev = true;
        Check(++steps <= limit);
    }
    return 0;
}
