// The fixture of the HTML writer tests: a style sheet of five text styles (plain, bold, red,
// link, 20 pt), three paragraph styles (plain, centred, heading 2) and two lists (bullets on two
// levels, decimal), a root document, and the saving data of the calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

namespace htmltest {

enum : Integer { tsNormal, tsBold, tsRed, tsLink, tsBig };
enum : Integer { psNormal, psCenter, psH2 };

inline size_t Count(const std::string& S, const std::string& What) {
    size_t n = 0;
    for (size_t p = S.find(What); p != std::string::npos; p = S.find(What, p + What.size())) ++n;
    return n;
}

// The text of S from the first From up to (not including) the first To after it.
inline std::string Between(const std::string& S, const std::string& From, const std::string& To) {
    const size_t a = S.find(From);
    if (a == std::string::npos) return "<no " + From + ">";
    const size_t b = S.find(To, a);
    return S.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

class HtmlWriter : public ::testing::Test {
public:
    void SetUp() override {
        doc.reset();  // before the style sheet it refers to
        fmxRVMarkerInitialization();
        fmxRVItemBreaksInitialization();
        style = std::make_unique<TRVStyle>();
        style->TextStyles()->Clear();
        style->ParaStyles()->Clear();
        for (int i = 0; i < 5; ++i) style->TextStyles()->Add();
        for (int i = 0; i < 3; ++i) style->ParaStyles()->Add();
        auto ts = [&](Integer i) { return style->TextStyles()->GetItem(i); };
        for (int i = 0; i < 5; ++i) {
            ts(i)->SetFontName(u"Arial");
            ts(i)->SetSize(10);
            ts(i)->SetColor(0xFF000000u);
        }
        ts(tsBold)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        ts(tsRed)->SetColor(0xFFFF0000u);
        ts(tsLink)->SetJump(true);
        ts(tsLink)->SetColor(0xFF008000u);
        ts(tsLink)->SetStyle(fmx::TFontStyles{fmx::fsUnderline});
        ts(tsBig)->SetSize(20);
        style->ParaStyles()->GetItem(psCenter)->SetAlignment(rvaCenter);
        style->ParaStyles()->GetItem(psH2)->SetOutlineLevel(2);
        TRVListInfo* l0 = style->ListStyles()->Add();
        l0->Levels()->Add()->SetListType(rvlstBullet);
        l0->Levels()->Add()->SetListType(rvlstBullet);
        TRVListInfo* l1 = style->ListStyles()->Add();
        l1->Levels()->Add()->SetListType(rvlstDecimal);
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
    }
    void TearDown() override { doc.reset(); }
    void Para(const char16_t* s, Integer styleNo = tsNormal, Integer paraNo = psNormal) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    }
    void More(const char16_t* s, Integer styleNo = tsNormal, const char16_t* tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    }
    void Item(Integer listNo, Integer level, const char16_t* s, bool reset = false, Integer startFrom = 0,
        Integer paraNo = psNormal) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, level, startFrom, reset);
        m->ParaNo = paraNo;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    // The document (Part) through the writer with CSS or the simplified one.
    std::string Save(bool css, TRVHTMLSavingPart part = rvhtmlspComplete) {
        rtl::TBytesStream m;
        const bool ok = css ? doc->SaveHTMLToStreamEx(&m, color, part, &sd, nullptr)
                            : doc->SaveHTMLToStream(&m, color, part, &sd, nullptr);
        EXPECT_TRUE(ok);
        return m.Bytes();
    }
    // The body part; Default0 leaves out the simplified writer's font tags of style 0.
    std::string Body(bool css, bool Default0 = false) {
        const bool old = sd.Default0Style;
        if (Default0) sd.Default0Style = true;
        std::string r = Save(css, rvhtmlspMiddle);
        sd.Default0Style = old;
        return r;
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
    TRVHTMLSavingData sd;
    TRVColor color = 0;
};

}  // namespace htmltest
