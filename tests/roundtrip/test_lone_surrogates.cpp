// Lone surrogates: a UTF-16 unit of a pair whose partner is missing, which a document gets from
// an HTML character reference in the surrogate range ("&#xD800;"), an RVF file, a paste or typed
// input. It is no character and is shown as U+FFFD:
// - lines break beside it as beside U+FFFD, at the spaces of the text: a lone surrogate had the
//   class of a pair's half, which allows no break on either side, so a text holding a few of
//   them had no break opportunity for many words and its lines were cut inside words;
// - every writer writes it as U+FFFD (RTF as "\u65533"; DOCX, HTML,
//   Markdown and text as the character), and our readers read U+FFFD back, a pair beside it whole.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "document/fmxDLines.h"
#include "fmx/Canvas.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"

namespace {

class LoneSurrogates : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// Lays the viewer out at Width pixels on an image canvas.
void LsFormat(TRodoVuda& V, int Width) {
    QImage image(Width, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    V.SetBounds(0, 0, Width, 600);
    V.SetTempCanvas(&canvas);
    V.Format();
    V.SetTempCanvas(nullptr);
    canvas.EndScene();
}

// The text of the document's items, paragraphs joined by "|".
TRVUnicodeString LsText(TRodoVuda& V) {
    TCustomRVData* d = V.RVData.get();
    TRVUnicodeString r;
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        if (i > 0 && !d->GetItem(i)->SameAsPrev()) r += u"|";
        if (d->GetItemStyle(i) >= 0) r += d->GetItemTextW(i);
    }
    return r;
}

// The units of a text, those outside ASCII as <hex>.
std::string LsUnits(const TRVUnicodeString& S) {
    std::string r;
    for (char16_t c : S) {
        if (c >= 0x20 && c < 0x7F) {
            r += char(c);
        } else {
            char b[12];
            std::snprintf(b, sizeof b, "<%04X>", unsigned(c));
            r += b;
        }
    }
    return r;
}

}  // namespace

// Every word of an HTML paragraph ends with a lone surrogate ("MK&#xD800; 1&#xD800;"), as the
// same words with U+FFFD or "x" there: in a window of any width that holds the longest word,
// every line starts after a space, never inside a word.
TEST_F(LoneSurrogates, LinesBreakAtTheSpacesBesideThem) {
    for (const char* ref : {"&#xD800;", "&#xDFFF;", "&#55296;", "&#xD800;&#xD800;", "<b>&#xD800;</b>", "&#xFFFD;", "x"}) {
        SCOPED_TRACE(ref);
        std::string body;
        for (int k = 0; k < 30; ++k) body += std::string(k % 3 == 0 ? "<i>word</i>" : "plain") + ref + " MK" + ref + " " + std::to_string(k) + ref + " ";
        const std::string html = "<html><body><p>" + body + "</p></body></html>";
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        rtl::TBytesStream in(html);
        ASSERT_TRUE(viewer.LoadHTMLFromStream(&in, u"", 65001));
        std::string inside;
        for (int width = 120; width < 500; width += 23) {
            LsFormat(viewer, width);
            auto* d = static_cast<TCustomRVFormattedData*>(viewer.RVData.get());
            for (Integer k = 1; k < d->DrawItems->Count(); ++k) {
                const TRVDrawLineInfo* di = d->DrawItems->Get(k);
                if (!di->FromNewLine) continue;
                // The unit before the line's first one, in its item or at the end of the item
                // before: a space there, or a space starting the line, is a break at a space.
                const TRVUnicodeString t = d->GetItemTextW(di->ItemNo);
                Char before = u' ';
                if (di->Offs > 1) before = t[size_t(di->Offs - 2)];
                else if (di->ItemNo > 0 && !d->GetItemTextW(di->ItemNo - 1).empty()) before = d->GetItemTextW(di->ItemNo - 1).back();
                const Char first = di->Offs >= 1 && size_t(di->Offs) <= t.size() ? t[size_t(di->Offs - 1)] : u' ';
                if (before != u' ' && first != u' ')
                    inside += "width " + std::to_string(width) + ": " + LsUnits(t.substr(size_t(std::max(0, di->Offs - 5)), 10)) + "\n";
            }
        }
        EXPECT_EQ(inside, "") << "lines that start inside a word";
    }
}

// Every writer writes a lone surrogate as U+FFFD and our reader of the format reads U+FFFD back,
// the pair beside it whole.
TEST_F(LoneSurrogates, EveryWriterWritesThemAsReplacementCharacters) {
    const TRVUnicodeString text = u"a\xD800" u"b \xDC00" u"c \xD83D\xDE00 d\xDBFF";
    const TRVUnicodeString expected = u"a\xFFFD" u"b \xFFFD" u"c \xD83D\xDE00 d\xFFFD";
    enum TFmt { fRTF, fDocX, fHTML, fHTMLAnsi, fMarkdown, fRVF };
    for (TFmt f : {fRTF, fDocX, fHTML, fHTMLAnsi, fMarkdown, fRVF}) {
        SCOPED_TRACE(int(f));
        TRVStyle style;
        TRodoVuda source;
        source.SetStyle(&style);
        source.AddNLWTag(text, 0, 0, TRVTag());
        LsFormat(source, 400);
        rtl::TMemoryStream out;
        switch (f) {
            case fRTF: ASSERT_TRUE(source.SaveRTFToStream(&out, false)); break;
            case fDocX: ASSERT_TRUE(source.SaveDocXToStream(&out, false)); break;
            case fHTML: ASSERT_TRUE(source.SaveHTMLToStream(&out, u"", u"t", u"img", TRVSaveOptions{rvsoUTF8})); break;
            case fHTMLAnsi: ASSERT_TRUE(source.SaveHTMLToStream(&out, u"", u"t", u"img", TRVSaveOptions{})); break;
            case fMarkdown: ASSERT_TRUE(source.SaveMarkdownToStream(&out, u"", false, 65001)); break;
            case fRVF: ASSERT_TRUE(source.SaveRVFToStream(&out, false)); break;
        }
        const std::string bytes(static_cast<const char*>(out.Memory()), size_t(out.Size()));
        if (f == fRTF) {
            EXPECT_NE(bytes.find("a\\u65533 ?b"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("\\u55357 ?\\u56832 ?"), std::string::npos) << "the pair";
            EXPECT_EQ(bytes.find("\\u55296"), std::string::npos);
        }
        if (f == fHTMLAnsi) {
            EXPECT_NE(bytes.find("a&#65533;b"), std::string::npos) << bytes;
            EXPECT_EQ(bytes.find("&#55296;"), std::string::npos) << bytes;
        }
        // The UTF-8 of a surrogate (ED A0..BF ..) is never written (DOCX is compressed; RVF keeps
        // the document's units).
        for (size_t i = 0; f != fRVF && f != fDocX && i + 1 < bytes.size(); ++i)
            EXPECT_FALSE(static_cast<unsigned char>(bytes[i]) == 0xED && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0)
                << "a surrogate in UTF-8 at " << i;
        TRodoVuda back;
        back.SetStyle(&style);
        out.SetPosition(0);
        bool read = false;
        switch (f) {
            case fRTF: read = back.LoadRTFFromStream(&out); break;
            case fDocX: read = back.LoadDocXFromStream(&out); break;
            case fHTML:
            case fHTMLAnsi: read = back.LoadHTMLFromStream(&out, u"", 65001); break;
            case fMarkdown: read = back.LoadMarkdownFromStream(&out, u"", 65001); break;
            case fRVF: read = back.LoadRVFFromStream(&out); break;
        }
        ASSERT_TRUE(read);
        // RVF keeps the document's units as they are; every other format holds characters.
        EXPECT_EQ(LsUnits(LsText(back)), LsUnits(f == fRVF ? text : expected));
    }
}
