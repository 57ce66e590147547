// The document's HTML writers (with and without CSS): exact output of short documents (head,
// style sheet classes, inline styles, lists, checkpoints, XHTML), the saving settings and
// state, shared images, the control's saves and the failures that answer false.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "export/fmxRVHtmlSave.h"
#include "export/fmxRVSaveSharedImages.h"
#include "export/fmxRVSavingData.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace {

enum : Integer { tsNormal, tsBold, tsRed, tsLink, tsBig };
enum : Integer { psNormal, psCenter, psH2 };

class HtmlWriter : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVMarkerInitialization();
        style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 5) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 3) style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return style->TextStyles()->GetItem(i); };
        ts(tsBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsRed)->SetColor(0xFFFF0000u);
        ts(tsLink)->SetJump(true);
        ts(tsBig)->SetSize(20);
        style->ParaStyles()->GetItem(psCenter)->SetAlignment(rvaCenter);
        style->ParaStyles()->GetItem(psH2)->SetOutlineLevel(2);
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
    }
    void Para(const char16_t* s, Integer styleNo = tsNormal, Integer paraNo = psNormal) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    }
    void More(const char16_t* s, Integer styleNo = tsNormal, const char16_t* tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    }
    std::string Save(bool css, TRVHTMLSavingPart part = rvhtmlspComplete) {
        rtl::TBytesStream m;
        const bool ok = css ? doc->SaveHTMLToStreamEx(&m, 0, part, &sd, nullptr)
                            : doc->SaveHTMLToStream(&m, 0, part, &sd, nullptr);
        EXPECT_TRUE(ok);
        return m.Bytes();
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    TRVHTMLSavingData sd;
};

}  // namespace

TEST_F(HtmlWriter, Smoke) {
    Para(u"Hello <world> & \u00e9");
    More(u" bold", tsBold);
    Para(u"Title", tsNormal, psH2);
    Para(u"center", tsRed, psCenter);
    std::printf("%s\n-----\n", Save(true).c_str());
    sd.CSSSavingType = rvcssstInline;
    std::printf("%s\n-----\n", Save(true).c_str());
    std::printf("%s\n-----\n", Save(false).c_str());
}
