// Fitting text into lines with real fonts: the widths of pieces of one text (MeasureTextPieces of
// the framework's drawing interface) and line breaking that measures through them.
//
// The framework's interface shapes a text once and answers the width of any piece of it from
// that; every answer must be what measuring the piece on its own gives (TextSize), since a draw
// item is painted on its own: kerning and ligatures across the piece's ends do not count, and
// neither clusters nor surrogate pairs are ever taken apart by a line end. Line breaking through
// it must lay documents out exactly as measuring each probed piece anew does.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrInFM.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "rtl/SysUtils.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestLayoutDump.h"

namespace {

constexpr TRVCoord Tolerance = 0.01f;

// Texts with what shaping joins or adjusts across a cut: kerning pairs, ligatures, combining
// marks, right-to-left words in left-to-right text, ideographs, surrogate pairs, soft hyphens,
// tabs (which have no clean cut) and a text long enough to be shaped in pieces.
std::vector<std::u16string> SampleTexts() {
    std::u16string longText;
    for (int i = 0; i < 8; ++i) longText += u"AVATAR To Wa office affine, the engine lays words out. ";
    return {
        u"AVATAR To Wa Ty office affine flow AV. V, Yo",
        u"caf\u00E9 na\u00EFve e\u0301te\u0301 \u0441\u043B\u043E\u0432\u043E x\u0308\u0323y",
        u"the \u05E9\u05DC\u05D5\u05DD text and \u05E9\u05DC\u05D5\u05DD more",
        u"\u6587\u5B57\u6587\u5B57 page \U0001F600 line \U0001F600\U0001F600 end",
        u"soft\u00ADhy\u00ADphen break\u00ADable words",
        u"tab\there and\tthere",
        longText,
    };
}

bool IsCaretStop(const std::u16string& S, std::size_t I) {
    if (I == 0 || I >= S.size()) return true;
    const Char c = S[I];
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    return !(c >= 0x0300 && c <= 0x036F);
}

// An image canvas with its wrapper from a drawing interface, with one font selected.
struct TRealCanvas {
    QImage Image{20, 20, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    TRVGraphicInterface* GI;
    std::unique_ptr<TRVFMXCanvas> RV;
    explicit TRealCanvas(TRVGraphicInterface* AGI, const String& Family = u"DejaVu Sans", float Size = 16) : GI(AGI) {
        RV = GI->InitDrawing(&Canvas, true);
        GI->GetFont(RV.get())->SetFamily(Family);
        GI->GetFont(RV.get())->SetSize(Size);
    }
    ~TRealCanvas() { GI->DoneDrawing(RV, true); }
    TRVCoord Alone(const std::u16string& S, std::size_t From, std::size_t Length, bool IgnoreSpecialChars = false) {
        TRVTextDrawInfo layout;
        const fmx::TSizeF size = GI->TextSize(RV.get(), S.data() + From, static_cast<Integer>(Length), false,
            IgnoreSpecialChars, layout);
        if (layout) GI->TextDone(layout);
        return size.cx;
    }
};

class FittingPieces : public ::testing::Test {
protected:
    TRVFMXGraphicInterface GI;
};

// ---------------------------------------------------------------- widths of pieces

TEST_F(FittingPieces, KerningAndLigaturesExistInTheTestFont) {
    // Without them the other tests would prove little.
    TRealCanvas c(&GI);
    const std::u16string av = u"AV";
    EXPECT_LT(c.Alone(av, 0, 2), c.Alone(av, 0, 1) + c.Alone(av, 1, 1) - 0.1f);
}

TEST_F(FittingPieces, EveryPieceMeasuresAsOnItsOwn) {
    TRealCanvas c(&GI);
    for (const std::u16string& text : SampleTexts()) {
        SCOPED_TRACE(rtl::ToUTF8(text));
        const Integer n = static_cast<Integer>(text.size());
        std::unique_ptr<TRVTextPieceWidths> pieces = GI.MeasureTextPieces(c.RV.get(), text.data(), n, false, false);
        // Short texts: every piece; the long one: pieces from a few starts, every 7th length.
        const bool all = n < 100;
        for (Integer from = 0; from < n; ++from) {
            if (!all && from != 0 && from != 57 && from != 60 && from != 113 && from != 250) continue;
            for (Integer len = 1; from + len <= n; len += all ? 1 : 7) {
                const TRVCoord expected = c.Alone(text, from, len);
                ASSERT_NEAR(pieces->Width(from, len), expected, Tolerance) << "from " << from << " length " << len;
            }
        }
        EXPECT_EQ(pieces->Width(0, 0), 0);
        EXPECT_NEAR(pieces->Width(-5, n + 10), c.Alone(text, 0, n), Tolerance);  // clamped to the text
        EXPECT_EQ(pieces->Width(n, 3), 0);
    }
}

TEST_F(FittingPieces, SymbolFontsKeepSoftHyphensWidth) {
    // IgnoreSpecialChars: no correction for soft hyphens, as TextSize makes none.
    TRealCanvas c(&GI);
    const std::u16string text = u"ab\u00ADcd ef\u00ADgh ij";
    const Integer n = static_cast<Integer>(text.size());
    std::unique_ptr<TRVTextPieceWidths> pieces = GI.MeasureTextPieces(c.RV.get(), text.data(), n, false, true);
    for (Integer from = 0; from < n; ++from)
        for (Integer len = 1; from + len <= n; ++len)
            ASSERT_NEAR(pieces->Width(from, len), c.Alone(text, from, len, true), Tolerance) << from << "+" << len;
}

TEST_F(FittingPieces, NearWidthsFallOnTheSameSideOfTheLimit) {
    TRealCanvas c(&GI);
    for (const std::u16string& text : SampleTexts()) {
        SCOPED_TRACE(rtl::ToUTF8(text));
        const Integer n = static_cast<Integer>(text.size());
        std::unique_ptr<TRVTextPieceWidths> pieces = GI.MeasureTextPieces(c.RV.get(), text.data(), n, false, false);
        for (Integer from : {0, 1, 4, 5}) {
            for (Integer len = 1; from + len <= n; len += 3) {
                const TRVCoord exact = c.Alone(text, from, len);
                for (TRVCoord d : {-200.f, -30.f, -3.f, -0.5f, 0.f, 0.5f, 3.f, 30.f, 200.f}) {
                    const TRVCoord limit = exact + d;
                    const TRVCoord w = pieces->WidthNear(from, len, limit);
                    if (std::fabs(d) <= 3) {
                        ASSERT_NEAR(w, exact, Tolerance) << from << "+" << len << " near " << d;
                    } else {
                        ASSERT_EQ(w > limit, exact > limit) << from << "+" << len << " near " << d;
                    }
                }
            }
        }
    }
}

TEST_F(FittingPieces, FollowTheWrappersFontAndDirection) {
    TRealCanvas c(&GI, u"DejaVu Sans", 12);
    const std::u16string text = u"To Wa office AVATAR words \u05E9\u05DC\u05D5\u05DD end";
    const Integer n = static_cast<Integer>(text.size());
    std::unique_ptr<TRVTextPieceWidths> pieces = GI.MeasureTextPieces(c.RV.get(), text.data(), n, false, false);
    const TRVCoord small = pieces->Width(3, 20);
    EXPECT_NEAR(small, c.Alone(text, 3, 20), Tolerance);

    GI.GetFont(c.RV.get())->SetSize(24);
    EXPECT_NEAR(pieces->Width(3, 20), c.Alone(text, 3, 20), Tolerance);
    EXPECT_GT(pieces->Width(3, 20), small * 1.5f);

    GI.GetFont(c.RV.get())->SetFamily(u"Liberation Serif");
    EXPECT_NEAR(pieces->Width(0, n - 2), c.Alone(text, 0, n - 2), Tolerance);
    GI.GetFont(c.RV.get())->SetStyle({fmx::fsBold});
    EXPECT_NEAR(pieces->Width(0, n - 2), c.Alone(text, 0, n - 2), Tolerance);

    GI.SetTextAlign(c.RV.get(), {rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    for (Integer len : {5, 12, 29, n})
        EXPECT_NEAR(pieces->Width(0, len), c.Alone(text, 0, len), Tolerance) << len;
}

TEST_F(FittingPieces, KeepTheirOwnCopyOfTheText) {
    TRealCanvas c(&GI);
    std::u16string text = u"office words AVATAR";
    const std::u16string original = text;
    const Integer n = static_cast<Integer>(text.size());
    std::unique_ptr<TRVTextPieceWidths> pieces = GI.MeasureTextPieces(c.RV.get(), text.data(), n, false, false);
    text.assign(text.size(), u'W');
    EXPECT_NEAR(pieces->Width(0, n), c.Alone(original, 0, n), Tolerance);
    EXPECT_NEAR(pieces->Width(7, 9), c.Alone(original, 7, 9), Tolerance);
}

TEST_F(FittingPieces, StayOnTheirOwnWrapper) {
    // Pieces made for one wrapper measure with its font, whatever another wrapper selects.
    TRealCanvas a(&GI, u"DejaVu Sans", 12);
    TRealCanvas b(&GI, u"DejaVu Sans", 30);
    const std::u16string text = u"office words AVATAR";
    const Integer n = static_cast<Integer>(text.size());
    std::unique_ptr<TRVTextPieceWidths> pa = GI.MeasureTextPieces(a.RV.get(), text.data(), n, false, false);
    std::unique_ptr<TRVTextPieceWidths> pb = GI.MeasureTextPieces(b.RV.get(), text.data(), n, false, false);
    EXPECT_NEAR(pa->Width(2, 12), a.Alone(text, 2, 12), Tolerance);
    EXPECT_NEAR(pb->Width(2, 12), b.Alone(text, 2, 12), Tolerance);
    EXPECT_GT(pb->Width(2, 12), pa->Width(2, 12) * 2);
}

TEST_F(FittingPieces, BaseInterfaceMeasuresEachPiece) {
    // The base answer (for back ends without shaped text) measures every piece with TextSize.
    TRealCanvas c(&GI);
    const std::u16string text = u"AVATAR To Wa office";
    const Integer n = static_cast<Integer>(text.size());
    std::unique_ptr<TRVTextPieceWidths> pieces =
        GI.TRVGraphicInterface::MeasureTextPieces(c.RV.get(), text.data(), n, false, false);
    for (Integer from = 0; from < n; from += 3)
        for (Integer len = 1; from + len <= n; len += 2) {
            EXPECT_FLOAT_EQ(pieces->Width(from, len), c.Alone(text, from, len));
            EXPECT_FLOAT_EQ(pieces->WidthNear(from, len, 1000), c.Alone(text, from, len));
        }
    EXPECT_EQ(pieces->Width(n, 1), 0);
}

// ---------------------------------------------------------------- line breaking through them

// The framework's interface, but measuring each piece anew as the base interface does: the
// layout line breaking must reproduce.
class TMeasureEachPieceGI : public TRVFMXGraphicInterface {
public:
    std::unique_ptr<TRVTextPieceWidths> MeasureTextPieces(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        bool BiDi, bool IgnoreSpecialChars) override {
        ++Made;
        return TRVGraphicInterface::MeasureTextPieces(RVCanvas, Str, Length, BiDi, IgnoreSpecialChars);
    }
    static inline Integer Made = 0;
};

std::unique_ptr<TRVGraphicInterface> MakeMeasureEachPieceGI() { return std::make_unique<TMeasureEachPieceGI>(); }

// A document with its own style sheet over a drawing interface and a real canvas.
struct TRealDoc {
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    std::unique_ptr<TRealCanvas> Canvas;
    explicit TRealDoc(bool MeasureEachPiece) {
        if (MeasureEachPiece) RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeMeasureEachPieceGI);
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        TRVGraphicInterface* gi = Doc->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        TRVFlags f = Doc->GetFlags();
        f.Include(rvflTrim);
        Doc->SetFlags(f);
        TRVStyle* sheet = Doc->GetRVStyle();
        sheet->TextStyles()->Clear();
        const String families[] = {u"DejaVu Sans", u"Liberation Serif", u"DejaVu Serif"};
        for (int i = 0; i < 3; ++i) {
            TFontInfo* font = sheet->TextStyles()->Add();
            font->SetFontName(families[i]);
            font->SetSize(11 + 3 * i);
        }
        Canvas = std::make_unique<TRealCanvas>(gi);
    }
    TRVGraphicInterface* GI() { return Doc->GetRVStyle()->GraphicInterface(); }
    std::string Format(TRVCoord Width) {
        rvtest::TRVTestFormatOptions o;
        o.Canvas = Canvas->RV.get();
        o.MinLineWidth = GI()->MinLineWidth(Canvas->RV.get());
        rvtest::FormatTestDocument(*Doc, Width, o);
        return rvtest::DumpDrawItems(Doc.get());
    }
};

class FittingLines : public ::testing::Test {
protected:
    TRealDoc Fast{false};
    TRealDoc Exact{true};
    // The same items in both documents.
    void Add(const std::u16string& Text, Integer Style = 0, rvtest::TRVTestStart Start = rvtest::TRVTestStart::Para) {
        Fast.Doc->AddText(Text, Style, Start);
        Exact.Doc->AddText(Text, Style, Start);
    }
    void AddSamples() {
        const std::vector<std::u16string> texts = SampleTexts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].find(u'\t') != std::u16string::npos) continue;
            Add(texts[i], Integer(i % 3));
            Add(u" and AVA office Wa ", Integer((i + 1) % 3), rvtest::TRVTestStart::Same);
            Add(u"continued\u00ADtext", Integer((i + 2) % 3), rvtest::TRVTestStart::Same);
        }
    }
    void ExpectSameLayouts(const std::vector<TRVCoord>& Widths) {
        for (TRVCoord w : Widths) {
            const Integer made = TMeasureEachPieceGI::Made;
            const std::string exact = Exact.Format(w);
            EXPECT_GT(TMeasureEachPieceGI::Made, made);
            EXPECT_EQ(Fast.Format(w), exact) << "width " << w;
        }
    }
};

const std::vector<TRVCoord> SomeWidths = {0, 7, 30, 61.5f, 95, 140, 233, 410, 1000};

TEST_F(FittingLines, LayOutAsMeasuringEachPieceAnew) {
    AddSamples();
    for (TRVLineWrapMode mode : {rvWrapNormal, rvWrapSimple, rvWrapAnywhere}) {
        SCOPED_TRACE(int(mode));
        Fast.Doc->GetRVStyle()->SetLineWrapMode(mode);
        Exact.Doc->GetRVStyle()->SetLineWrapMode(mode);
        ExpectSameLayouts(SomeWidths);
    }
}

TEST_F(FittingLines, LayOutAsMeasuringEachPieceAtEveryWidth) {
    // Every width in small steps: each line end passes every position of its text.
    Add(u"AVATAR To Wa office affine flow AV. V, Yo caf\u00E9 e\u0301te\u0301 the \u05E9\u05DC\u05D5\u05DD "
        u"\U0001F600\U0001F600 end\u00ADless words");
    std::vector<TRVCoord> widths;
    for (TRVCoord w = 20; w < 420; w += 2.5f) widths.push_back(w);
    ExpectSameLayouts(widths);
}

TEST_F(FittingLines, LayOutGeneratedPagesAsMeasuringEachPieceAnew) {
    // Runs of many styles in three families, with accents, Cyrillic, Hebrew, ideographs and an
    // emoji among the words, and tabs and breaks between them.
    rvtest::RVTestRegisterItemKinds();
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 2;
    o.TextStyles = 20;
    o.Extras = false;
    for (TRealDoc* d : {&Fast, &Exact}) {
        d->Doc->Clear();
        rvtest::RVTestFillStyles(d->Doc->GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(d->Doc.get(), o);
    }
    ASSERT_GT(Fast.Doc->ItemCount(), 20);
    ExpectSameLayouts({150, 377.5f, 600});
}

TEST_F(FittingLines, DrawItemsAreAsWideAsTheirTextDrawnOnItsOwn) {
    AddSamples();
    for (TRVCoord width : {61.5f, 140.f, 233.f}) {
        SCOPED_TRACE(width);
        Fast.Format(width);
        TCustomRVFormattedData* d = Fast.Doc.get();
        TRVCoord lineRight = 0;
        Integer lineStart = 0;
        auto checkLine = [&](Integer End) {
            // No line is wider than the width unless it holds one piece that nothing could cut.
            if (End - lineStart > 1) {
                EXPECT_LE(lineRight, width + Tolerance) << "line from draw item " << lineStart;
            }
        };
        for (Integer i = 0; i < d->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* dli = d->DrawItems->Get(i);
            if (dli->FromNewLine && i > 0) {
                checkLine(i);
                lineStart = i;
            }
            lineRight = dli->Left + dli->Width;
            const TRVUnicodeString& text = d->GetItemTextW(dli->ItemNo);
            if (dli->TextLength == 0) continue;
            d->GetRVStyle()->ApplyStyle(Fast.Canvas->RV.get(), d->GetActualStyle(d->GetItem(dli->ItemNo)),
                rvbdUnspecified, false, false, nullptr, false, false, false, nullptr, 96);
            // A line end never splits a cluster or a surrogate pair.
            EXPECT_TRUE(IsCaretStop(text, std::size_t(dli->Offs - 1))) << "draw item " << i;
            EXPECT_TRUE(IsCaretStop(text, std::size_t(dli->Offs - 1 + dli->TextLength))) << "draw item " << i;
            const std::u16string piece = text.substr(std::size_t(dli->Offs - 1), std::size_t(dli->TextLength));
            const TRVCoord alone = Fast.Canvas->Alone(piece, 0, piece.size());
            const bool lineEnd = i + 1 == d->DrawItems->Count() || d->DrawItems->Get(i + 1)->FromNewLine;
            if (lineEnd && piece.back() == 0x00AD) {
                // A line broken at a soft hyphen shows a hyphen: the font cache's hyphen width,
                // measured beside another character (so kerned), is added.
                const std::u16string hyphen = u"-";
                EXPECT_GT(dli->Width - alone, 0) << "draw item " << i;
                EXPECT_LE(dli->Width - alone, Fast.Canvas->Alone(hyphen, 0, 1) + Tolerance) << "draw item " << i;
                continue;
            }
            EXPECT_NEAR(dli->Width, alone, Tolerance) << "draw item " << i << " " << rtl::ToUTF8(piece);
        }
        checkLine(d->DrawItems->Count());
    }
}

TEST_F(FittingLines, FollowAChangeOfFont) {
    AddSamples();
    const std::string before = Fast.Format(140);
    for (TRealDoc* d : {&Fast, &Exact}) {
        d->Doc->GetRVStyle()->TextStyles()->GetItem(0)->SetSize(17);
        d->Doc->GetRVStyle()->TextStyles()->GetItem(1)->SetFontName(u"DejaVu Sans");
    }
    const std::string after = Exact.Format(140);
    EXPECT_NE(after, before);
    EXPECT_EQ(Fast.Format(140), after);
}

TEST_F(FittingLines, FollowAChangeOfText) {
    AddSamples();
    const std::string before = Fast.Format(140);
    for (TRealDoc* d : {&Fast, &Exact}) {
        d->Doc->SetItemTextW(0, u"WAVE AVATAR office words To Wa, \U0001F600 e\u0301 and more words");
        d->Doc->SetItemTextW(3, u"short");
    }
    const std::string after = Exact.Format(140);
    EXPECT_NE(after, before);
    EXPECT_EQ(Fast.Format(140), after);
}

// ---------------------------------------------------------------- long texts, measured in windows

// While it lives, texts longer than Units are measured in windows of about Units units.
struct TLongTextUnitsScope {
    explicit TLongTextUnitsScope(Integer Units) { RVSetLongTextUnits(Units); }
    ~TLongTextUnitsScope() { RVSetLongTextUnits(RVLongTextUnitsDefault); }
    TLongTextUnitsScope(const TLongTextUnitsScope&) = delete;
    TLongTextUnitsScope& operator=(const TLongTextUnitsScope&) = delete;
};

// The text of every line of Doc's draw items, in order.
std::vector<std::u16string> LineTexts(TCustomRVFormattedData* Doc) {
    std::vector<std::u16string> lines;
    for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* dli = Doc->DrawItems->Get(i);
        if (dli->FromNewLine || lines.empty()) lines.emplace_back();
        lines.back() += Doc->GetItemTextW(dli->ItemNo).substr(std::size_t(dli->Offs - 1), std::size_t(dli->TextLength));
    }
    return lines;
}

// A text of Units units made of Words repeated, separated by Separator (empty: one word).
std::u16string RepeatedWords(const std::vector<std::u16string>& Words, const std::u16string& Separator,
    std::size_t Units) {
    std::u16string s;
    for (std::size_t i = 0; s.size() < Units; ++i) {
        if (i > 0) s += Separator;
        s += Words[i % Words.size()];
    }
    return s;
}

TEST_F(FittingLines, LayOutTextsMeasuredInWindowsAsMeasuringEachPieceAnew) {
    // Windows of 40 units: every sample is longer, so its lines are fitted in windows that start
    // at each line's first character and end anywhere, inside a word, a cluster or a kerning pair.
    AddSamples();
    Add(RepeatedWords({u"AVATAR", u"office", u"Wa", u"e\u0301te\u0301", u"\U0001F600", u"\u05E9\u05DC\u05D5\u05DD"},
        u" ", 700));
    Add(RepeatedWords({u"AVATARofficeWaTo"}, u"", 500), 1);
    for (TRVLineWrapMode mode : {rvWrapNormal, rvWrapSimple, rvWrapAnywhere}) {
        SCOPED_TRACE(int(mode));
        Fast.Doc->GetRVStyle()->SetLineWrapMode(mode);
        Exact.Doc->GetRVStyle()->SetLineWrapMode(mode);
        for (TRVCoord w : SomeWidths) {
            const std::string exact = Exact.Format(w);
            const std::string whole = Fast.Format(w);
            EXPECT_EQ(whole, exact) << "width " << w;
            const TLongTextUnitsScope windows(40);
            EXPECT_EQ(Fast.Format(w), exact) << "width " << w;
        }
    }
}

TEST_F(FittingLines, OneLongLineBreaksAsTheSameTextInParagraphs) {
    // A file of one line, longer than the default window, with and without spaces: broken into
    // lines, each line is what the same text gives as a paragraph of its own.
    for (const std::u16string& text :
         {RepeatedWords({u"word", u"AVATAR", u"office", u"To", u"Wa,", u"affine"}, u" ", 40000),
             RepeatedWords({u"AVATARofficeWaToaffine"}, u"", 40000)}) {
        Fast.Doc->Clear();
        Fast.Doc->AddText(text, 0, rvtest::TRVTestStart::Para);
        const std::string dump = Fast.Format(233);
        ASSERT_GT(text.size(), std::size_t(RVLongTextUnits()));
        const std::vector<std::u16string> lines = LineTexts(Fast.Doc.get());
        ASSERT_GT(lines.size(), 100u);
        std::vector<TRVCoord> widths;
        for (Integer i = 0; i < Fast.Doc->DrawItems->Count(); ++i) widths.push_back(Fast.Doc->DrawItems->Get(i)->Width);

        Fast.Doc->Clear();
        for (const std::u16string& line : lines) Fast.Doc->AddText(line, 0, rvtest::TRVTestStart::Para);
        Fast.Format(233);
        ASSERT_EQ(Fast.Doc->DrawItems->Count(), Integer(lines.size())) << "every line of the long one fits alone";
        for (Integer i = 0; i < Fast.Doc->DrawItems->Count(); ++i)
            ASSERT_EQ(Fast.Doc->DrawItems->Get(i)->Width, widths[std::size_t(i)]) << "line " << i;
        // And the long line itself lays out as measuring each piece anew (which shapes no
        // whole text).
        Exact.Doc->Clear();
        Exact.Doc->AddText(text, 0, rvtest::TRVTestStart::Para);
        EXPECT_EQ(Exact.Format(233), dump);
    }
}

TEST_F(FittingLines, AWordLongerThanTheLineIsCutAtTheLinesEnd) {
    // A word of 50,000 units (longer than the default window): every line but the last is as
    // full as the line allows, the next character would not fit, and no line splits a cluster.
    const std::u16string word = RepeatedWords({u"AVATARe\u0301officeWaTo\U0001F600"}, u"", 50000);
    Fast.Doc->AddText(word, 0, rvtest::TRVTestStart::Para);
    const TRVCoord width = 233;
    Fast.Format(width);
    TCustomRVFormattedData* d = Fast.Doc.get();
    ASSERT_GT(d->DrawItems->Count(), 100);
    d->GetRVStyle()->ApplyStyle(Fast.Canvas->RV.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false,
        nullptr, 96);
    Integer next = 1;
    for (Integer i = 0; i < d->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* dli = d->DrawItems->Get(i);
        ASSERT_TRUE(dli->FromNewLine);
        ASSERT_EQ(dli->Offs, next);
        next = dli->Offs + dli->TextLength;
        const std::size_t from = std::size_t(dli->Offs - 1), len = std::size_t(dli->TextLength);
        ASSERT_TRUE(IsCaretStop(word, from + len)) << "line " << i;
        ASSERT_LE(dli->Width, width + Tolerance) << "line " << i;
        ASSERT_NEAR(dli->Width, Fast.Canvas->Alone(word, from, len), Tolerance) << "line " << i;
        if (i + 1 < d->DrawItems->Count()) {
            std::size_t more = len + 1;
            while (!IsCaretStop(word, from + more)) ++more;
            ASSERT_GT(Fast.Canvas->Alone(word, from, more), width) << "line " << i << " could hold more";
        }
    }
    EXPECT_EQ(next, Integer(word.size()) + 1);
}

}  // namespace
