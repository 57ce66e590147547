// Round trips of the HTML writers through an independent HTML reader: a table of documents
// (fonts, colours, alignment, lists, hyperlinks, pictures, line breaks, Unicode) is written with
// CSS (style sheet and inline) and without it, in UTF-8 and in 8-bit text with character
// references; the written HTML is read by the platform's rich-text document, and the paragraphs
// it finds (text, emphasis, colour, size, links, list kind and depth, alignment) must be those
// of the document. (The engine's own HTML reader does not exist yet; this reader is a stand-in
// that shares no code with the writers.)
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>

#include <functional>
#include <sstream>

#include "HtmlWriteTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"

using namespace htmltest;

namespace {

// Runs of one paragraph: "[" attributes "]" text, merged while the attributes are equal.
struct TDumper {
    std::string Out, Attrs, Text;
    void Run(const std::string& A, const std::string& T) {
        if (A != Attrs) Flush();
        Attrs = A;
        Text += T;
    }
    void Flush() {
        if (!Text.empty()) Out += "[" + Attrs + "]" + Text;
        Text.clear();
    }
    std::string Para(const std::string& Prefix) {
        Flush();
        std::string r = Prefix + Out;
        Out.clear();
        Attrs.clear();
        return r;
    }
};

std::string Utf8(const QString& S) {
    QString t = S;
    t.replace(QChar(0x00A0), QChar(' '));
    t.replace(QChar(0x2028), QChar('\n'));
    t.replace(QChar(0xFFFC), QStringLiteral("{img}"));
    return t.toStdString();
}

std::string Hex(TRVColor C) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06x", unsigned(C & 0xFFFFFF));
    return buf;
}

std::string AlignName(TRVAlignment A) {
    switch (A) {
        case rvaCenter: return "center ";
        case rvaRight: return "right ";
        case rvaJustify: return "justify ";
        default: return "";
    }
}

// The paragraphs as the platform's document reads them. WithSize: compare point sizes.
std::string ReadBack(const std::string& Html, bool Utf8Input, bool WithSize) {
    // The stand-in reader drops a rule whose selector is followed by a comment: the comments of
    // the style sheet (style names) are left out before reading.
    std::string html = Html;
    const size_t sheetEnd = html.find("</style>");
    for (size_t p = html.find("/*"); p != std::string::npos && p < sheetEnd; p = html.find("/*", p)) {
        const size_t e = html.find("*/", p);
        if (e == std::string::npos) break;
        html.erase(p, e + 2 - p);
    }
    QTextDocument d;
    d.setHtml(Utf8Input ? QString::fromUtf8(html.data(), qsizetype(html.size()))
                        : QString::fromLatin1(html.data(), qsizetype(html.size())));
    std::vector<std::string> paras;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        TDumper dump;
        std::vector<std::pair<std::string, QString>> runs;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            const QTextCharFormat cf = f.charFormat();
            std::string a;
            if (cf.isAnchor() && !cf.anchorHref().isEmpty()) {
                a = "href=" + cf.anchorHref().toStdString();
            } else {
                if (cf.fontWeight() >= QFont::Bold) a += "b";
                if (cf.fontItalic()) a += "i";
                if (cf.fontUnderline()) a += "u";
                if (cf.foreground().style() != Qt::NoBrush) a += " #" + Hex(cf.foreground().color().rgb());
                if (WithSize && cf.hasProperty(QTextFormat::FontPointSize))
                    a += " " + std::to_string(int(cf.fontPointSize() + 0.5)) + "pt";
            }
            runs.emplace_back(a, f.text());
        }
        // Line ends between elements are read as blanks after the last run: not text of the
        // document (its own trailing blanks are written as "&nbsp;").
        while (!runs.empty()) {
            QString& t = runs.back().second;
            while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\n' || t.back() == u'\r' || t.back() == u'\t'))
                t.chop(1);
            if (!t.isEmpty()) break;
            runs.pop_back();
        }
        // A line break closing the paragraph is what an empty paragraph is written as.
        if (!runs.empty() && runs.back().second.endsWith(QChar(0x2028))) {
            runs.back().second.chop(1);
            if (runs.back().second.isEmpty()) runs.pop_back();
        }
        for (const auto& r : runs) {
            // A line break or a picture takes the attributes of the text before it.
            const bool lineBreak = r.second == QString(QChar(0x2028)) || r.second == QString(QChar(0xFFFC));
            dump.Run(lineBreak ? dump.Attrs : r.first, Utf8(r.second));
        }
        std::string prefix;
        if (QTextList* l = b.textList()) {
            const auto st = l->format().style();
            prefix = (st == QTextListFormat::ListDecimal ? "ol:" : "ul:") + std::to_string(l->format().indent()) + " ";
        }
        const Qt::Alignment al = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (al & Qt::AlignHCenter) prefix += "center ";
        else if (al & Qt::AlignJustify) prefix += "justify ";
        else if ((al & Qt::AlignRight) && !(al & Qt::AlignLeft)) prefix += "right ";
        paras.push_back(dump.Para(prefix));
    }
    while (!paras.empty() && paras.back().empty()) paras.pop_back();
    std::string r;
    for (const std::string& p : paras) r += p + "\n";
    return r;
}

class HtmlRoundTrip : public HtmlWriter {
protected:
    void SetUp() override {
        HtmlWriter::SetUp();
        fmxRVItemGraphicInitialization();
        auto add = [&](auto&& Set) {
            TFontInfo* f = style->TextStyles()->Add();
            f->SetFontName(u"Arial");
            f->SetSize(10);
            f->SetColor(0xFF000000u);
            Set(f);
        };
        add([](TFontInfo* f) { f->SetStyle(fmx::TFontStyles{fmx::fsItalic}); });                     // 5
        add([](TFontInfo* f) { f->SetStyle(fmx::TFontStyles{fmx::fsUnderline}); });                  // 6
        add([](TFontInfo* f) { f->SetColor(0xFF0000FFu); f->SetSize(14); });                         // 7
        add([](TFontInfo* f) { f->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic}); f->SetColor(0xFF808000u); });  // 8
        style->ParaStyles()->Add()->SetAlignment(rvaRight);    // 3
        style->ParaStyles()->Add()->SetAlignment(rvaJustify);  // 4
    }

    // The paragraphs of the document in the reader's terms.
    std::string Expected(bool WithSize) {
        std::vector<std::string> paras;
        TDumper dump;
        std::string prefix;
        for (Integer i = 0; i < doc->ItemCount(); ++i) {
            TCustomRVItemInfo* item = doc->GetItem(i);
            if (!item->SameAsPrev() && !item->BR()) {
                if (i > 0) paras.push_back(dump.Para(prefix));
                prefix.clear();
                TParaInfo* p = style->ParaStyles()->GetItem(item->ParaNo);
                if (item->StyleNo == rvsListMarker) {
                    auto* m = static_cast<TRVMarkerItemInfo*>(item);
                    TRVListLevel* L = m->GetLevelInfo(style.get());
                    prefix = (L->HasNumbering() ? "ol:" : "ul:") + std::to_string(m->Level + 1) + " ";
                }
                // The stand-in reader ignores justification given by CSS.
                if (!(WithSize && p->Alignment() == rvaJustify)) prefix += AlignName(p->Alignment());
            }
            if (item->BR()) dump.Run(dump.Attrs, "\n");
            if (item->StyleNo == rvsPicture) dump.Run(dump.Attrs, "{img}");
            if (item->StyleNo < 0) continue;
            TFontInfo* f = style->TextStyles()->GetItem(item->StyleNo);
            std::string a;
            if (f->Jump()) {
                a = "href=" + rtl::ToUTF8(item->Tag);
            } else {
                if (f->Style().Contains(fmx::fsBold)) a += "b";
                if (f->Style().Contains(fmx::fsItalic)) a += "i";
                if (f->Style().Contains(fmx::fsUnderline)) a += "u";
                a += " #" + Hex(f->Color());
                if (WithSize) a += " " + std::to_string(int(f->Size() + 0.5)) + "pt";
            }
            std::string t = rtl::ToUTF8(doc->GetItemText(i));
            for (size_t p = t.find("\xC2\xA0"); p != std::string::npos; p = t.find("\xC2\xA0")) t.replace(p, 2, " ");
            dump.Run(a, t);
        }
        if (doc->ItemCount() > 0) paras.push_back(dump.Para(prefix));
        while (!paras.empty() && paras.back().empty()) paras.pop_back();
        std::string r;
        for (const std::string& p : paras) r += p + "\n";
        return r;
    }

    // Every flavour: CSS in a style sheet, inline CSS, simplified; UTF-8 and 8-bit.
    void CheckAllFlavours(const char* Name) {
        const struct { bool CSS; TRVCSSSavingType Sheet; TRVHTMLEncoding Enc; const char* Label; } modes[] = {
            {true, rvcssstStyleSheet, rvhtmleUTF8, "css sheet utf-8"},
            {true, rvcssstInline, rvhtmleUTF8, "css inline utf-8"},
            {true, rvcssstStyleSheet, rvhtmleANSI, "css sheet 8-bit"},
            {false, rvcssstStyleSheet, rvhtmleUTF8, "simplified utf-8"},
            {false, rvcssstStyleSheet, rvhtmleANSI, "simplified 8-bit"}};
        for (const auto& m : modes) {
            sd.CSSSavingType = m.Sheet;
            sd.Encoding = m.Enc;
            sd.ImageOptions = {rvhtmlsioInlineImages};
            const std::string html = Save(m.CSS);
            if (m.Enc == rvhtmleANSI)
                for (unsigned char c : html) ASSERT_LT(c, 0x80) << Name << " / " << m.Label;
            EXPECT_EQ(ReadBack(html, m.Enc == rvhtmleUTF8, m.CSS), Expected(m.CSS))
                << Name << " / " << m.Label << "\n" << html;
        }
    }
};

}  // namespace

TEST_F(HtmlRoundTrip, TableOfDocuments) {
    const struct { const char* Name; std::function<void(HtmlRoundTrip&)> Build; } docs[] = {
        {"fonts", [](HtmlRoundTrip& t) {
             t.Para(u"plain ");
             t.More(u"bold ", tsBold);
             t.More(u"italic ", 5);
             t.More(u"under", 6);
             t.Para(u"big blue", 7);
             t.More(u" and olive", 8);
         }},
        {"colours and sizes", [](HtmlRoundTrip& t) {
             t.Para(u"red", tsRed);
             t.Para(u"twenty", tsBig);
             t.More(u"blue", 7);
         }},
        {"alignment", [](HtmlRoundTrip& t) {
             t.Para(u"left");
             t.Para(u"centre", tsNormal, psCenter);
             t.Para(u"right", tsNormal, 3);
             t.Para(u"justified text", tsNormal, 4);
         }},
        {"lists", [](HtmlRoundTrip& t) {
             t.Para(u"before");
             t.Item(0, 0, u"one");
             t.Item(0, 1, u"nested");
             t.Item(0, 0, u"two");
             t.Item(1, 0, u"first", true, 3);
             t.Item(1, 0, u"second");
             t.Para(u"after");
         }},
        {"hyperlinks", [](HtmlRoundTrip& t) {
             t.Para(u"see ");
             t.More(u"this link", tsLink, u"http://example.com/a?b=1&c=2");
             t.More(u" now");
             t.Para(u"mail", tsLink);
             t.doc->GetItem(t.doc->ItemCount() - 1)->Tag = u"mailto:x@y.z";
         }},
        {"unicode and specials", [](HtmlRoundTrip& t) {
             t.Para(u"caf\u00e9 \u4e2d\u6587 \U0001F600 \u0416");
             t.Para(u"<tag> & \"quoted\" 'single'");
             t.Para(u"  two  blanks   three ");
             t.Para(u"no\u00a0break");
         }},
        {"breaks and empty paragraphs", [](HtmlRoundTrip& t) {
             t.Para(u"a");
             t.Para(u"b");
             t.doc->GetItem(1)->SetBR(true);
             t.Para(u"");
             t.Para(u"c");
         }},
        {"pictures", [](HtmlRoundTrip& t) {
             t.Para(u"pic ");
             auto g = RVGetGraphicHandler()->CreateBitmap(4, 3, false, 0xFF2080C0u);
             g->SetGraphicType(rvgtPNG);
             t.doc->AddPictureEx(u"", g.release(), -1, rvvaBaseline);
             t.More(u" after");
         }},
    };
    for (const auto& d : docs) {
        SetUp();
        d.Build(*this);
        CheckAllFlavours(d.Name);
    }
}

