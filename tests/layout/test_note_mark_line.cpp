// A footnote mark on a wrapped line, with real fonts: a paragraph wraps, and a note reference
// (a superscript mark) follows the first word of a later line (and, in other cases, a word
// inside the first line, a word and a comma after the wrap). The draw items of every line follow
// each other without overlapping, so nothing of the rest of the line is drawn over the mark.
#include <gtest/gtest.h>

#include <QImage>
#include <cctype>
#include <memory>
#include <string>

#include "document/fmxRVNote.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"

namespace {

class NoteMarkKinds {
public:
    NoteMarkKinds() {
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwn = true;
        }
    }
    ~NoteMarkKinds() {
        if (FOwn) fmxRVNoteFinalization();
    }

private:
    bool FOwn = false;
};

// Draw items of one line as "text@left+width", a note as "^"; lines parted by " | ".
std::string NoteMarkLines(TCustomRVFormattedData* D) {
    std::string r;
    for (Integer i = 0; i < D->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = D->DrawItems->Get(i);
        if (i > 0) r += d->FromNewLine ? " | " : " ";
        TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
        if (item->StyleNo >= 0)
            r += rtl::ToUTF8(D->GetItemTextW(d->ItemNo).substr(std::size_t(d->Offs - 1), std::size_t(d->TextLength)));
        else
            r += "^";
    }
    return r;
}

struct TNoteMarkCase {
    const char* Name;
    const char16_t* Before;  // the text before the mark
    const char16_t* After;   // the text after it
};

const TNoteMarkCase kNoteMarkCases[] = {
    {"first word of the second line", u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn word",
     u" and the rest of the line goes on for a while"},
    {"inside the first line", u"aaaa bbbb", u" cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn oooo"},
    {"after the wrap with a comma", u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn word,",
     u" rest of the line"},
};

class NoteMarkOnWrappedLine : public ::testing::TestWithParam<TNoteMarkCase> {};

TEST_P(NoteMarkOnWrappedLine, NothingIsDrawnOverTheMark) {
    const TNoteMarkCase& c = GetParam();
    NoteMarkKinds kinds;
    TRVStyle style;
    while (style.TextStyles()->Count() < 2) style.TextStyles()->Add();
    while (style.ParaStyles()->Count() < 1) style.ParaStyles()->Add();
    style.TextStyles()->GetItem(0)->SetFontName(u"DejaVu Sans");
    style.TextStyles()->GetItem(0)->SetSize(11);
    style.TextStyles()->GetItem(1)->SetFontName(u"DejaVu Sans");
    style.TextStyles()->GetItem(1)->SetSize(11);
    style.TextStyles()->GetItem(1)->SetSubSuperScriptType(rvsssSuperScript);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRodoVuda v;
    v.SetStyle(&style);
    v.SetTempCanvas(&canvas);
    v.SetBounds(0, 0, 300, 400);
    TCustomRVData* d = v.RVData.get();
    d->AddNLW(c.Before, 0, 0);
    auto* note = new TRVFootnoteItemInfo(d, 1, 1, false);
    note->Document()->AddNLW(u"The note.", 0, 0);
    note->SetSameAsPrev(true);
    d->AddItem(u"", note);
    d->GetItem(d->ItemCount() - 1)->SetSameAsPrev(true);  // AddItem starts a paragraph
    d->AddNLW(c.After, 0, -1);
    v.Format();
    TCustomRVFormattedData* f = v.RVData.get();
    ASSERT_GT(f->DrawItems->Count(), 2);
    for (Integer i = 1; i < f->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* prev = f->DrawItems->Get(i - 1);
        TRVDrawLineInfo* cur = f->DrawItems->Get(i);
        if (cur->FromNewLine) continue;
        EXPECT_GE(cur->Left + 0.01f, prev->Left + prev->Width) << "draw item " << i << " of " << NoteMarkLines(f);
    }
    v.SetTempCanvas(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteMarkOnWrappedLine, ::testing::ValuesIn(kNoteMarkCases),
                         [](const ::testing::TestParamInfo<TNoteMarkCase>& I) {
                             std::string n;
                             for (const char* p = I.param.Name; *p; ++p) n += std::isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

}  // namespace
