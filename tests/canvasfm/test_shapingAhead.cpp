// Shaping ahead on worker threads before a whole-document formatting pass: the draw items are
// exactly those a pass that shapes everything itself on the UI thread makes, with real fonts.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/ShapingQt.h"
#include "foundation/fmxRVGrInFM.h"
#include "fmx/TextLayout.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestLayoutDump.h"

namespace {

struct TShapingThreadsGuard {
    unsigned Old = fmx::ShapingThreadsSetting();
    ~TShapingThreadsGuard() { fmx::SetShapingThreads(Old); }
};

// What a second pass over the same document, right after the first, shaped (by the workers
// and by the pass itself) and the draw items it made.
struct TFormattedAgain {
    uint64_t AheadShaped = 0;
    uint64_t Misses = 0;
    std::string Dump;
};

// A generated document of some pages (mixed fonts and styles, right-to-left and Indic words
// among the text) formatted from empty caches with the given number of shaping threads (Again:
// then formatted once more).
std::string FormatFresh(unsigned Threads, uint64_t& AheadShaped, TFormattedAgain* Again = nullptr) {
    fmx::SetShapingThreads(Threads);
    fmx::ClearFontCaches();
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    rvtest::RVTestRegisterItemKinds();
    rvtest::TRVTestFormattedData doc;
    doc.Width = 420;
    doc.Height = 800;
    doc.Canvas = &canvas;
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 4;
    o.NonTextItems = false;
    o.Extras = false;
    rvtest::RVTestFillStyles(doc.GetRVStyle(), o);
    // One style in capitals: its texts are made for display and copied into the batch, the
    // others are the items' own texts, which the batch views.
    TFontInfos* styles = doc.GetRVStyle()->TextStyles();
    if (styles->Count() > 1) styles->GetItem(1)->SetStyleEx({rvfsAllCaps});
    rvtest::RVTestGenerateDocument(&doc, o);
    // Words of other scripts in some items.
    const String words[] = {u" \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 12", u" \u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                            u" \u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937", u" office AVA\u00ADWAY"};
    for (Integer i = 0, k = 0; i < doc.ItemCount(); i += 7, ++k)
        if (doc.GetItem(i)->StyleNo >= 0) doc.SetItemTextW(i, doc.GetItemTextW(i) + words[k % 4]);
    const uint64_t before = fmx::ShapeCacheStats().AheadShaped;
    doc.Format(false, false, nullptr);
    AheadShaped = fmx::ShapeCacheStats().AheadShaped - before;
    std::string dump = rvtest::DumpDrawItems(&doc);
    if (Again) {
        const fmx::TShapeCacheStats first = fmx::ShapeCacheStats();
        doc.Format(false, false, nullptr);
        const fmx::TShapeCacheStats second = fmx::ShapeCacheStats();
        Again->AheadShaped = second.AheadShaped - first.AheadShaped;
        Again->Misses = second.Misses - first.Misses;
        Again->Dump = rvtest::DumpDrawItems(&doc);
    }
    return dump;
}

}  // namespace

TEST(ShapingAhead, DrawItemsAreThoseOfOneThread) {
    TShapingThreadsGuard guard;
    uint64_t ahead1 = 0, ahead4 = 0;
    const std::string one = FormatFresh(1, ahead1);
    TFormattedAgain again4;
    const std::string four = FormatFresh(4, ahead4, &again4);
    EXPECT_EQ(ahead1, 0u);
    // The pass takes over the texts the workers have not come to yet, so how many the workers
    // shape depends on how the machine runs them; some always are.
    EXPECT_GT(ahead4, 0u) << "the texts were shaped ahead";
    EXPECT_GT(one.size(), 1000u);
    EXPECT_EQ(one, four);
    // Formatted again: the pass kept only the short texts, so the longer ones are shaped again
    // (ahead or by the pass), and the draw items stay.
    EXPECT_GT(again4.AheadShaped + again4.Misses, 0u);
    EXPECT_EQ(again4.Dump, one);
    // Warm: the pass after finds everything.
    uint64_t again = 0;
    fmx::SetShapingThreads(4);
    EXPECT_EQ(FormatFresh(4, again), one);
}

// Texts whose faces are not known yet (a script the font does not serve, characters it lacks)
// are shaped ahead too: the workers name the faces they need, the UI thread asks for them, and
// the texts are shaped in another round. The pass then finds each text in the cache, shaped as
// the UI thread shapes it.
TEST(ShapingAhead, TextsThatNeedFacesNotAskedForYetAreShapedAheadToo) {
    TShapingThreadsGuard guard;
    const fmx::TFont font(u"DejaVu Sans", 12);
    const String texts[] = {u"abc \u0928\u092E\u0938\u094D\u0924\u0947 def", u" \u093F\u093F x",
                            u"a \u4E2D\u6587 b \U0001F600", u"\u0441\u043B\u043E\u0432\u043E \u03B1\u03B2\u03B3",
                            u"\u05E9\u05DC\u05D5\u05DD 12 words"};
    std::vector<float> widths;
    fmx::ClearFontCaches();
    for (const String& t : texts) widths.push_back(fmx::ShapeText(font, t, false).Width());
    fmx::ClearFontCaches();
    fmx::SetShapingThreads(4);
    fmx::TShapeRequests requests;
    const std::size_t f = requests.AddFont(font);
    for (const String& t : texts) requests.Add(f, t, false);
    const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    fmx::ShapeTextsAhead(requests);
    const fmx::TShapeCacheStats ahead = fmx::ShapeCacheStats();
    EXPECT_EQ(ahead.AheadShaped - before.AheadShaped, std::size(texts));
    for (std::size_t k = 0; k < std::size(texts); ++k)
        EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[k], false).Width(), widths[k]) << k;
    EXPECT_EQ(fmx::ShapeCacheStats().Misses, ahead.Misses) << "every text was found in the cache";
}

// Shaping ahead overlapped with the pass: texts asked for while the workers run (some of them
// needing faces not asked for yet, which the UI thread then asks for or shapes itself) come out
// as the UI thread alone shapes them, each is shaped once, and the texts nobody asked for are in
// the cache after the end. Emptying the caches while workers run ends them first.
TEST(ShapingAhead, TextsAskedForWhileTheWorkersRunAreThoseOfOneThread) {
    TShapingThreadsGuard guard;
    const fmx::TFont font(u"DejaVu Sans", 12);
    std::vector<String> texts;
    const String words[] = {u"plain words of a line", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937 x",
                            u"a \u4E2D\u6587 b \U0001F600", u"\u05E9\u05DC\u05D5\u05DD 12 words",
                            u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 text", u"office AVA\u00ADWAY"};
    for (int k = 0; k < 400; ++k) texts.push_back(words[k % 6] + u" " + String(std::size_t(k % 23 + 1), u'a' + char16_t(k % 26)));
    std::vector<float> widths;
    fmx::ClearFontCaches();
    for (const String& t : texts) widths.push_back(fmx::ShapeText(font, t, false).Width());
    for (const bool askAll : {true, false}) {
        SCOPED_TRACE(askAll ? "all asked" : "half asked");
        fmx::ClearFontCaches();
        fmx::SetShapingThreads(4);
        fmx::TShapeRequests requests;
        const std::size_t f = requests.AddFont(font);
        for (const String& t : texts) requests.Add(f, t, false);
        const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
        fmx::StartShapingAhead(std::move(requests));
        const std::size_t asked = askAll ? texts.size() : texts.size() / 2;
        for (std::size_t k = 0; k < asked; ++k)
            EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[k], false).Width(), widths[k]) << k;
        fmx::EndShapingAhead();
        const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
        const uint64_t distinct = std::set<String>(texts.begin(), texts.end()).size();
        const uint64_t shaped = (after.AheadShaped - before.AheadShaped) + (after.Misses - before.Misses);
        // Each text shaped once; after the end, the workers' texts that were not asked for are
        // in the cache (those they had not come to yet are shaped when asked).
        if (askAll) EXPECT_EQ(shaped, distinct);
        else EXPECT_LE(shaped, distinct);
        // A text the pass took over from the workers is one it shaped itself.
        EXPECT_LE(after.AheadTakenOver - before.AheadTakenOver, after.Misses - before.Misses);
        EXPECT_GE(after.Count, shaped);
        for (std::size_t k = 0; k < texts.size(); ++k)
            EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[k], false).Width(), widths[k]) << k;
        if (askAll) EXPECT_EQ(fmx::ShapeCacheStats().Misses, after.Misses) << "every text was found in the cache";
    }
    fmx::TShapeRequests requests;
    const std::size_t f = requests.AddFont(font);
    for (const String& t : texts) requests.Add(f, t, false);
    fmx::StartShapingAhead(std::move(requests));
    fmx::ClearFontCaches();
    EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[1], false).Width(), widths[1]);
    fmx::EndShapingAhead();
}

// A text counts as shaped only in the font and reading direction it was shaped in, whole, and
// until the caches are emptied: the driver leaves every other text to the workers.
TEST(ShapingAhead, TextsShapedBeforeAreThoseInTheCache) {
    const fmx::TFont font(u"DejaVu Sans", 12), bigger(u"DejaVu Sans", 14);
    const String text = u"words of a line \u05E9\u05DC\u05D5\u05DD";
    fmx::ClearFontCaches();
    EXPECT_FALSE(fmx::IsTextShaped(font, text, false)) << "nothing shaped yet";
    fmx::ShapeText(font, text, false);
    struct TCase {
        const char* Name;
        const fmx::TFont* Font;
        String Text;
        bool RightToLeft;
        bool Shaped;
    };
    const TCase cases[] = {
        {"the text shaped", &font, text, false, true},
        {"another font", &bigger, text, false, false},
        {"the other direction", &font, text, true, false},
        {"its start", &font, text.substr(0, 5), false, false},
        {"its end", &font, text.substr(6), false, false},
        {"one unit more", &font, text + u" ", false, false},
    };
    for (const TCase& c : cases) EXPECT_EQ(fmx::IsTextShaped(*c.Font, c.Text, c.RightToLeft), c.Shaped) << c.Name;
    fmx::ClearFontCaches();
    EXPECT_FALSE(fmx::IsTextShaped(font, text, false)) << "the caches emptied";
}

// The pool by default: a batch of fewer units than ShapingAheadMinUnits is left to the pass, a
// larger one is shaped ahead where the process may run on more than one core; a forced count
// holds for every batch, and the widths are those of one thread either way.
TEST(ShapingAhead, ThePoolRunsByDefaultForLargeBatchesOnly) {
    TShapingThreadsGuard guard;
    const fmx::TFont font(u"DejaVu Sans", 12);
    std::vector<String> texts;
    std::size_t units = 0;
    for (int k = 0; units < fmx::ShapingAheadMinUnits + 100; ++k) {
        texts.push_back(u"line " + String(std::size_t(k % 37 + 3), u'a' + char16_t(k % 26)) + u" of words " +
                        String(std::size_t(k % 11 + 1), u'k') + u" \u0627\u0644\u0639\u0631\u0628\u064A\u0629 " +
                        String(std::size_t(k / 26 % 5 + 1), u'z'));
        units += texts.back().size();
    }
    std::vector<float> widths;
    fmx::SetShapingThreads(1);
    fmx::ClearFontCaches();
    for (const String& t : texts) widths.push_back(fmx::ShapeText(font, t, false).Width());
    struct TCase {
        const char* Name;
        unsigned Setting;
        std::size_t Texts;  // the first so many texts make the batch
        bool Ahead;
    };
    const bool cores = [] {
        fmx::SetShapingThreads(fmx::ShapingThreadsAuto);
        return fmx::ShapingThreads() > 1;
    }();
    const TCase cases[] = {
        {"default, small batch", fmx::ShapingThreadsAuto, 20, false},
        {"default, large batch", fmx::ShapingThreadsAuto, texts.size(), cores},
        {"forced off, large batch", 1, texts.size(), false},
        {"forced on, small batch", 4, 20, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fmx::SetShapingThreads(c.Setting);
        fmx::ClearFontCaches();
        fmx::TShapeRequests requests;
        const std::size_t f = requests.AddFont(font);
        for (std::size_t k = 0; k < c.Texts; ++k) requests.Add(f, texts[k], false);
        const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
        fmx::ShapeTextsAhead(requests);
        const uint64_t ahead = fmx::ShapeCacheStats().AheadShaped - before.AheadShaped;
        if (c.Ahead) EXPECT_GT(ahead, 0u);
        else EXPECT_EQ(ahead, 0u);
        for (std::size_t k = 0; k < c.Texts; k += 7)
            EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[k], false).Width(), widths[k]) << k;
    }
    fmx::SetShapingThreads(fmx::ShapingThreadsAuto);
    EXPECT_EQ(fmx::ShapingThreadsSetting(), fmx::ShapingThreadsAuto);
}

// A whole-document pass keeps only short texts in the shaped-text cache (the document's shaped
// text is not held after it): the draw items and the painted page are those of passes that keep
// every text, painting after the pass shapes the lines it draws again, and formatting again
// gives the same draw items.
TEST(ShapingAhead, APassKeepsOnlyShortTextsAndLayoutAndPaintingStay) {
    TShapingThreadsGuard guard;
    rvtest::RVTestRegisterItemKinds();
    QImage scene(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas sceneCanvas(&scene, fmx::ckImage);
    rvtest::TRVTestFormattedData doc;
    doc.Width = 600;
    doc.Height = 800;
    doc.Canvas = &sceneCanvas;
    rvtest::TRVTestDocGenOptions o;
    o.Pages = 3;
    o.NonTextItems = false;
    o.Extras = false;
    rvtest::RVTestFillStyles(doc.GetRVStyle(), o);
    rvtest::RVTestGenerateDocument(&doc, o);
    std::size_t documentUnits = 0, longTexts = 0, longUnits = 0;
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        const std::size_t n = doc.GetItemTextW(i).size();
        documentUnits += n;
        longTexts += n > fmx::ShapingPassKeptUnitsDefault ? 1 : 0;
        longUnits += n > fmx::ShapingPassKeptUnitsDefault ? n : 0;
    }
    ASSERT_GT(longTexts, 20u);
    auto paint = [&] {
        QImage page(600, 800, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        fmx::TCanvas canvas(&page, fmx::ckImage);
        TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        doc.PaintTo(rv.get(), fmx::TRectF{0, 0, 600, 800}, false, false, false, false, true, 0, 0, 0,
                    doc.DrawItems->Count() - 1, nullptr, nullptr, false, false);
        gi->DoneDrawing(rv, false);
        return page;
    };
    struct TCase {
        const char* Name;
        unsigned Threads;
    };
    struct TKeptGuard {
        ~TKeptGuard() { fmx::SetShapingPassKeptUnits(fmx::ShapingPassKeptUnitsDefault); }
    } keptGuard;
    for (const TCase& c : {TCase{"one thread", 1}, TCase{"four threads", 4}}) {
        SCOPED_TRACE(c.Name);
        fmx::SetShapingThreads(c.Threads);
        // The reference: passes that keep every text (the second finds them all in the cache).
        fmx::SetShapingPassKeptUnits(std::size_t(-1));
        fmx::ClearFontCaches();
        doc.Format(false, false, nullptr);
        const uint64_t misses = fmx::ShapeCacheStats().Misses;
        doc.Format(false, false, nullptr);
        EXPECT_EQ(fmx::ShapeCacheStats().Misses, misses);
        const std::size_t allUnits = fmx::ShapeCacheStats().Units;
        EXPECT_GT(allUnits, documentUnits);
        const std::string kept = rvtest::DumpDrawItems(&doc);
        const QImage keptPage = paint();
        // A pass that keeps only short texts, from empty caches.
        fmx::SetShapingPassKeptUnits(fmx::ShapingPassKeptUnitsDefault);
        fmx::ClearFontCaches();
        doc.Format(false, false, nullptr);
        EXPECT_EQ(rvtest::DumpDrawItems(&doc), kept);
        const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
        // Not kept: the items' long texts (nor the lines' long pieces).
        EXPECT_LE(after.Units + longUnits, allUnits) << "the document's shaped text is not kept";
        const QImage page = paint();
        EXPECT_GT(fmx::ShapeCacheStats().Misses, after.Misses) << "painting shapes its lines again";
        EXPECT_TRUE(page == keptPage) << "the painted page is the same";
        // Formatted again (as after an edit or a new width): the same draw items.
        doc.Format(false, false, nullptr);
        EXPECT_EQ(rvtest::DumpDrawItems(&doc), kept);
    }
}

// What workers find out about the faces of refused texts (fontconfig's sorted fallback
// families and their coverage), several at once and while the UI thread asks for the same, is
// what the UI thread then makes the faces from: each text measures as Qt lays it out.
TEST(ShapingAhead, FacesFoundOutByWorkersAreTheFacesQtTakes) {
    struct TCase {
        const char16_t* Family;
        fmx::TFontStyles Style;
    };
    // Sizes and styles of their own, so that what the threads find is not all found before.
    const TCase cases[] = {{u"DejaVu Serif", {fmx::fsBold, fmx::fsItalic}},
                           {u"Liberation Mono", {fmx::fsItalic}},
                           {u"Times New Roman", {fmx::fsBold}},
                           {u"Courier New", {}}};
    // An emoji, a CJK ideograph no font has, Thai, Georgian, Armenian; Devanagari asks for the
    // face of its script.
    const char32_t fallback[] = {0x1F600, 0x6587, 0xE01, 0x10D0, 0x531};
    std::vector<fmx::TFont> fonts;
    std::vector<fmx::TMissingFace> missing;
    for (const char32_t c : fallback) missing.push_back({fmx::TMissingFace::mfFallback, c});
    missing.push_back({fmx::TMissingFace::mfScript, 0x915});
    fmx::ClearFontCaches();
    for (const TCase& c : cases) {
        fmx::TFont font(c.Family, 19.5f);
        font.SetStyle(c.Style);
        ASSERT_TRUE(fmx::PrepareHarfBuzzFont(font.Resolved()));
        fonts.push_back(font);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&fonts, &missing, t] {
            for (std::size_t k = 0; k < fonts.size(); ++k)
                fmx::WarmMissingFaces(fonts[(k + std::size_t(t)) % fonts.size()].Resolved(), missing);
        });
    // Meanwhile the UI thread makes faces of its own.
    for (const fmx::TMissingFace& m : missing) fmx::PrepareMissingFace(fonts[0].Resolved(), m);
    for (std::thread& t : threads) t.join();
    for (const fmx::TFont& font : fonts)
        for (const String text : {String(u"a\U0001F600b \u6587"), String(u"\u0E01\u0E02 \u10D0\u10D1 \u0531"),
                                  String(u"x \u0915\u094D\u0937\u093F y")}) {
            SCOPED_TRACE(QString::fromStdU16String(font.Family()).toStdString() + ": " +
                         QString::fromStdU16String(text).toStdString());
            EXPECT_NEAR(fmx::ShapeText(font, text, false).Width(), fmx::ShapeTextInOnePiece(font, text, false).Width(),
                        0.02);
        }
}

// A worker thread that cannot start or that throws while it shapes ends neither the program nor
// the pass: the texts it would have shaped are shaped by the pass itself, and the draw items are
// those of one thread. The failures are made to happen through the pool's test hook.
TEST(ShapingAhead, WorkersThatFailToStartOrThrowLeaveTheirTextsToThePass) {
    TShapingThreadsGuard guard;
    struct TFaultsGuard {
        ~TFaultsGuard() { fmx::SetShapingPoolFaults({}); }
    } faultsGuard;
    uint64_t ahead1 = 0;
    const std::string one = FormatFresh(1, ahead1);
    ASSERT_GT(one.size(), 1000u);
    struct TCase {
        const char* Name;
        fmx::TShapingPoolFaults Faults;
        bool NoneAhead;  // no worker shapes a text
    };
    const TCase cases[] = {
        {"no worker starts", {1000, 0}, true},
        {"one worker of three does not start", {1, 0}, false},
        {"every worker throws at its first text", {0, 1}, true},
        {"every worker throws at its fifth text", {0, 5}, false},
        {"a worker does not start, the others throw at their third text", {1, 3}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fmx::SetShapingPoolFaults(c.Faults);
        uint64_t ahead = 0;
        TFormattedAgain again;
        EXPECT_EQ(FormatFresh(4, ahead, &again), one);
        EXPECT_EQ(again.Dump, one);
        if (c.NoneAhead) EXPECT_EQ(ahead + again.AheadShaped, 0u);
        fmx::SetShapingPoolFaults({});
    }

    // The same for texts refused for faces not made yet (handed back to workers that then
    // throw), overlapped with the pass and shaped ahead before it.
    const fmx::TFont font(u"DejaVu Sans", 12);
    std::vector<String> texts;
    const String words[] = {u"plain words of a line", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937 x",
                            u"a \u4E2D\u6587 b \U0001F600", u"\u05E9\u05DC\u05D5\u05DD 12 words"};
    for (int k = 0; k < 200; ++k) texts.push_back(words[k % 4] + u" " + String(std::size_t(k % 19 + 1), u'a' + char16_t(k % 26)));
    std::vector<float> widths;
    fmx::SetShapingThreads(1);
    fmx::ClearFontCaches();
    for (const String& t : texts) widths.push_back(fmx::ShapeText(font, t, false).Width());
    for (const TCase& c : cases)
        for (const bool overlapped : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (overlapped ? ", overlapped" : ", before the pass"));
            fmx::SetShapingThreads(4);
            fmx::ClearFontCaches();
            fmx::SetShapingPoolFaults(c.Faults);
            fmx::TShapeRequests requests;
            const std::size_t f = requests.AddFont(font);
            for (const String& t : texts) requests.Add(f, t, false);
            const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
            if (overlapped) fmx::StartShapingAhead(std::move(requests));
            else fmx::ShapeTextsAhead(requests);
            for (std::size_t k = 0; k < texts.size(); ++k)
                EXPECT_FLOAT_EQ(fmx::ShapeText(font, texts[k], false).Width(), widths[k]) << k;
            fmx::EndShapingAhead();
            const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
            if (c.NoneAhead) EXPECT_EQ(after.AheadShaped, before.AheadShaped);
            // Each text shaped once, by a worker or by the pass.
            EXPECT_EQ((after.AheadShaped - before.AheadShaped) + (after.Misses - before.Misses),
                      std::set<String>(texts.begin(), texts.end()).size());
            fmx::SetShapingPoolFaults({});
        }
}
