#include "support/RVTestDocGen.h"

#include <string>

#include "fmx/Font.h"

namespace rvtest {

namespace {

// A small linear congruential generator: the same documents on every platform.
class TRandom {
public:
    explicit TRandom(uint32_t Seed) : FState(Seed ? Seed : 1) {}
    uint32_t Next() {
        FState = FState * 1664525u + 1013904223u;
        return FState >> 8;
    }
    int Below(int N) { return N <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(N)); }

private:
    uint32_t FState;
};

const char16_t* const kWords[] = {
    u"the", u"document", u"engine", u"paragraph", u"style", u"of", u"and", u"text", u"in", u"a",
    u"caf\u00E9", u"na\u00EFve", u"\u0441\u043B\u043E\u0432\u043E", u"\u6587\u5B57", u"\u05E9\u05DC\u05D5\u05DD",
    u"\u03B1\u03B2\u03B3", u"layout", u"\U0001F600", u"page", u"line", u"break", u"with", u"several", u"words",
};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

}  // namespace

void RVTestFillStyles(TRVStyle* Style, const TRVTestDocGenOptions& Options) {
    TFontInfos* texts = Style->TextStyles();
    for (int i = texts->Count(); i < Options.TextStyles; ++i) {
        TFontInfo* f = texts->Add();
        f->SetStyleName(u"Text " + rtl::IntToStr(i));
        f->SetFontName(i % 3 == 0 ? u"Arial" : i % 3 == 1 ? u"Times New Roman" : u"Courier New");
        f->SetSize(static_cast<float>(8 + i % 17));
        f->SetColor(0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u & 0xFFFFFFu));
        fmx::TFontStyles st;
        if (i & 1) st.Include(fmx::fsBold);
        if (i & 2) st.Include(fmx::fsItalic);
        if (i & 4) st.Include(fmx::fsUnderline);
        f->SetStyle(st);
    }
    TParaInfos* paras = Style->ParaStyles();
    for (int i = paras->Count(); i < Options.ParaStyles; ++i) {
        TParaInfo* p = paras->Add();
        p->SetStyleName(u"Para " + rtl::IntToStr(i));
        p->SetFirstIndent(i % 7 * 10);
        p->SetLeftIndent(i % 11 * 12);
        p->SetSpaceBefore(i % 5 * 4);
    }
    TRVListInfos* lists = Style->ListStyles();
    for (int i = lists->Count(); i < Options.ListStyles; ++i) {
        TRVListInfo* l = lists->Add();
        l->SetStyleName(u"List " + rtl::IntToStr(i));
        for (int lev = 0; lev < 1 + i % 3; ++lev) {
            TRVListLevel* level = l->Levels()->Add();
            level->SetListType(i % 2 ? rvlstDecimal : rvlstLowerRoman);
            level->SetFormatString(u"%" + rtl::IntToStr(lev) + u".");
        }
    }
}

int64_t RVTestGenerateDocument(TCustomRVData* Data, const TRVTestDocGenOptions& Options) {
    TRandom rnd(Options.Seed);
    TRVStyle* style = Data->GetRVStyle();
    const int nText = style ? std::max(1, std::min(Options.TextStyles, style->TextStyles()->Count())) : 1;
    const int nPara = style ? std::max(1, std::min(Options.ParaStyles, style->ParaStyles()->Count())) : 1;
    const int64_t target = static_cast<int64_t>(Options.Pages) * Options.CharsPerPage;
    int64_t chars = 0;
    int cp = 0;
    std::u16string run;
    while (chars < target) {
        if (rnd.Below(8) == 0) {
            // Two to six short paragraphs of one run each, all in one text and paragraph style.
            const int styleNo = rnd.Below(nText), paraNo = rnd.Below(nPara);
            for (int n = 2 + rnd.Below(5); n > 0 && chars < target; --n) {
                run = kWords[rnd.Below(kWordCount)];
                run += u' ';
                run += kWords[rnd.Below(kWordCount)];
                Data->AddNLW(run, styleNo, paraNo, TRVTag(), false);
                chars += static_cast<int64_t>(run.size());
            }
            continue;
        }
        // A paragraph: 200 to 700 characters in runs of 10 to 90.
        const int paraNo = rnd.Below(nPara);
        const int paraLen = 200 + rnd.Below(500);
        int inPara = 0;
        bool first = true;
        if (Options.NonTextItems && rnd.Below(40) == 0) Data->AddBreak(0, rvbsLine, 0, TRVTag());
        while (inPara < paraLen && chars < target) {
            run.clear();
            const int runLen = 10 + rnd.Below(80);
            while (static_cast<int>(run.size()) < runLen) {
                if (!run.empty()) run.push_back(u' ');
                run += kWords[rnd.Below(kWordCount)];
            }
            const int styleNo = rnd.Below(nText);
            TRVTag tag;
            if (Options.Extras && rnd.Below(50) == 0) tag = u"http://example.com/" + rtl::IntToStr(rnd.Below(1000));
            if (Options.Extras && rnd.Below(200) == 0) Data->AddNamedCheckpoint(u"cp" + rtl::IntToStr(cp++));
            Data->AddNLW(run, styleNo, first ? paraNo : -1, tag, false);
            if (Options.Extras && rnd.Below(150) == 0)
                Data->GetItem(Data->ItemCount() - 1)->Hint = u"hint " + rtl::IntToStr(rnd.Below(100));
            if (!first && rnd.Below(30) == 0) Data->GetItem(Data->ItemCount() - 1)->SetBR(true);
            first = false;
            chars += static_cast<int64_t>(run.size());
            inPara += static_cast<int>(run.size());
            if (Options.NonTextItems && rnd.Below(25) == 0) Data->AddTab(styleNo, -1);
        }
    }
    return chars;
}

}  // namespace rvtest
