// The engine's clipboard layer over the platform clipboard: the format table, text blocks cut at
// their 0, nested opening, whole-content updates (an aborted copy keeps the old content), the
// retry policy of opening, streams, RTF under the MIME types of other programs, and pictures under
// their MIME names and "PNG".
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "layout/fmxRVClipboardWinFM.h"
#include "fmx/Bitmap.h"
#include "fmx/Clipboard.h"
#include "foundation/fmxRVGrHandler.h"

namespace {

// These tests check the engine's clipboard functions against the one platform clipboard that all
// of them share. A test either puts content straight on the platform, as another program would,
// and reads it through the engine, or goes the other way round. The fixture empties the platform
// clipboard before and after each test and closes what a test left open, so that no test sees
// another's content. It also replaces the engine's sleep function by one that notes the waits, so
// that retries take no time and their lengths can be compared.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        fmx::SetClipboardContent({});
        SavedSleep = RVClipboardSleep;
        RVClipboardSleep = [this](Integer ms) { Waits.push_back(ms); };
    }
    // A failed ASSERT leaves a test at once, perhaps between an open and its close. The levels
    // left open are therefore aborted rather than closed: a close would set the pending content.
    // The platform clipboard is emptied only after that.
    void TearDown() override {
        // The replacement captures this fixture, so it must be gone before the fixture is
        // destroyed; a later retry would otherwise call into a dead object.
        RVClipboardSleep = SavedSleep;
        while (RVClipboard()->OpenCount() > 0) RVClipboard()->Abort();
        fmx::SetClipboardContent({});
    }
    // Goes round the engine, so its pending content and open count play no part. A failed ASSERT
    // here ends only this helper, not the test that called it.
    static void PutOther(const std::string& Text) {
        fmx::TClipboardContent c;
        c.Set(fmx::ClipboardTextFormat, Text);
        ASSERT_TRUE(fmx::SetClipboardContent(c));
    }
    // Reads what other programs would see, not what the engine holds pending. The result of the
    // read is not looked at, so an empty answer does not tell missing text from empty text.
    static std::string PlatformText() {
        std::string s;
        fmx::GetClipboardData(fmx::ClipboardTextFormat, s);
        return s;
    }
    std::function<void(Integer)> SavedSleep;
    // The milliseconds asked for, in order; nothing really sleeps.
    std::vector<Integer> Waits;
};

TEST_F(ClipboardTest, FormatTable) {
    TRVFMXWinClipboard* cb = RVClipboard();
    const struct {
        TRVClipboardFormat f;
        Cardinal id;
    } fixed[] = {{rvcbfTextW, 13}, {rvcbfTextA, 1}, {rvcbfFiles, 15}, {rvcbfBitmap, 8}, {rvcbfMetafile, 3},
        {rvcbfLocale, 16}};
    for (const auto& c : fixed) EXPECT_EQ(cb->GetFormatId(c.f), c.id) << int(c.f);
    // The seven names are registered in the order RVF, RTF, URL, URL (Unicode), HTML and the
    // two file descriptors.
    const TRVClipboardFormat named[] = {rvcbfRVF, rvcbfRTF, rvcbfURLA, rvcbfURLW, rvcbfHTML, rvcbfFileDescriptorA,
        rvcbfFileDescriptorW};
    // The ids run on from 0xC000 without gaps: RVF gets 0xC000, HTML, the fifth, 0xC004 and the
    // last file descriptor 0xC006. This holds only while these seven are registered before any
    // other name.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(cb->GetFormatId(named[i]), 0xC000u + i);
    // Registering a known name again answers the id it has and makes no new one.
    EXPECT_EQ(cb->RegisterFormat(u"RodoVuda Format"), cb->GetFormatId(rvcbfRVF));
    EXPECT_EQ(cb->PlatformName(cb->GetFormatId(rvcbfRVF)),
        "application/x-qt-windows-mime;value=\"RodoVuda Format\"");
    EXPECT_EQ(cb->PlatformName(cb->GetFormatId(rvcbfRTF)),
        "application/x-qt-windows-mime;value=\"Vire Text Format\"");
    // A name that is a MIME type already goes to the platform as it stands, without the wrapping
    // that the two names above get.
    EXPECT_EQ(cb->PlatformName(cb->RegisterFormat(u"image/png")), "image/png");
    // RTF also goes by the MIME types under which other programs offer and take it.
    EXPECT_EQ(cb->PlatformNames(cb->GetFormatId(rvcbfRTF)),
        (std::vector<std::string>{"application/x-qt-windows-mime;value=\"Vire Text Format\"", "text/rtf",
            "application/rtf"}));
    EXPECT_EQ(cb->PlatformNames(cb->GetFormatId(rvcbfRVF)),
        std::vector<std::string>{"application/x-qt-windows-mime;value=\"RodoVuda Format\""});
    // An empty list means that the format cannot be offered as bytes under a name.
    EXPECT_TRUE(cb->PlatformNames(cb->GetFormatId(rvcbfBitmap)).empty());
    // A value outside the table answers 0 instead of failing.
    EXPECT_EQ(cb->GetFormatId(static_cast<TRVClipboardFormat>(200)), 0u);
}

TEST_F(ClipboardTest, UnicodeTextRoundTripIsCutAtZero) {
    TRVUnicodeString s;
    EXPECT_FALSE(RVGetClipboardStringW(s, rvcbfTextW));
    RVSetClipboardStringW(u"caf\u00e9 \u4e2d", rvcbfTextW);
    EXPECT_TRUE(RVClipboardHasTextW());
    // The platform text is UTF-8: the accented letter takes two bytes and the Chinese character
    // three.
    EXPECT_EQ(PlatformText(), "caf\xC3\xA9 \xE4\xB8\xAD");
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"caf\u00e9 \u4e2d");
    // The length is given so that the zero gets into the string; without it the literal itself
    // would end at "ab" and the cut would not be tested.
    RVSetClipboardStringW(TRVUnicodeString(u"ab\0cd", 5), rvcbfTextW);
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"ab");
    RVSetClipboardStringW(u"", rvcbfTextW);
    // The old value shows that the read overwrites its output. Empty text counts as present and
    // answers true, unlike the read from the empty clipboard at the start, which answers false.
    s = u"x";
    EXPECT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));
    EXPECT_EQ(s, u"");
}

TEST_F(ClipboardTest, ByteStreamsAreKeptWhole) {
    // The length is needed because the first byte is zero: taken as a plain C string, the literal
    // would be empty.
    std::string bytes("\0\1\2RVF\0tail", 10);
    rtl::TMemoryStream in;
    in.WriteBytes(bytes);
    // The stream is not rewound after the write, yet all its bytes have to arrive.
    ASSERT_TRUE(RVSetClipboardStream(rvcbfRVF, &in));
    EXPECT_TRUE(RVClipboardHasRVF());
    EXPECT_FALSE(RVClipboardHasRTF());
    auto out = RVGetClipboardStream(rvcbfRVF);
    ASSERT_TRUE(out);
    // The stream comes back at its start, ready to be read.
    EXPECT_EQ(out->Position(), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size())), bytes);
    EXPECT_FALSE(RVGetClipboardStream(rvcbfHTML));
    // A put without clearing adds to what is there.
    RVSetClipboardStringW(u"text", rvcbfTextW);
    EXPECT_TRUE(RVClipboardHasRVF());
    EXPECT_TRUE(RVClipboardHasTextW());
    RVClearClipboard();
    EXPECT_FALSE(RVClipboardHasRVF());
    EXPECT_FALSE(RVClipboardHasTextW());
}

TEST_F(ClipboardTest, NestedOpenSetsTheContentOnceAtTheOutermostClose) {
    PutOther("user text");
    ASSERT_TRUE(RVOpenClipboard());
    ASSERT_TRUE(RVOpenClipboard());
    EXPECT_EQ(RVClipboard()->OpenCount(), 2);
    // Inside an open clipboard this empties only the pending content; the user's text stays on the
    // platform.
    RVClipboard()->Clear();
    RVSetClipboardStringW(u"new", rvcbfTextW);
    // The count goes from 2 to 1, so nothing is set yet; the close that brings it from 1 to 0
    // hands the content over as a whole.
    RVCloseClipboard();
    EXPECT_EQ(PlatformText(), "user text");  // not yet
    TRVUnicodeString s;
    ASSERT_TRUE(RVGetClipboardStringW(s, rvcbfTextW));  // the pending content is visible inside
    EXPECT_EQ(s, u"new");
    RVCloseClipboard();
    EXPECT_EQ(RVClipboard()->OpenCount(), 0);
    EXPECT_EQ(PlatformText(), "new");
    RVCloseClipboard();  // an extra close does nothing
    EXPECT_EQ(RVClipboard()->OpenCount(), 0);
}

TEST_F(ClipboardTest, AbortKeepsTheUsersClipboard) {
    PutOther("user text");
    ASSERT_TRUE(RVOpenClipboard());
    // Even the clearing is only pending, which is why the abort can leave the user's text as it
    // was.
    RVClipboard()->Clear();
    RVSetClipboardStringW(u"half a copy", rvcbfTextW);
    RVAbortClipboard();
    EXPECT_EQ(RVClipboard()->OpenCount(), 0);
    EXPECT_EQ(PlatformText(), "user text");
}

// A clipboard held by another program for the first Failures attempts.
class TBusyClipboard : public TRVFMXWinClipboard {
public:
    // Attempts counts on until the test sets it back to 0, and Failures is compared with that
    // count.
    int Failures = 0, Attempts = 0;
    // When set, an attempt throws an exception of another kind instead of answering false.
    bool Foreign = false;

protected:
    // The attempt is counted before anything can throw, so the test sees that one too. With
    // Failures = 4 the attempts 1 to 4 answer false and the fifth succeeds.
    bool OpenSystemClipboard(String& Error) override {
        ++Attempts;
        if (Foreign) throw std::runtime_error("not the run time's");
        if (Attempts <= Failures) {
            Error = u"busy";
            return false;
        }
        return true;
    }
};

TEST_F(ClipboardTest, OpeningIsRetriedFiveTimes) {
    auto busy = std::make_unique<TBusyClipboard>();
    TBusyClipboard* b = busy.get();
    b->Failures = 4;
    // The clipboard used so far comes back and is kept, since the other tests need it again at the
    // end. The plain pointer b is good only while the busy clipboard is installed.
    auto old = RVReplaceClipboard(std::move(busy));
    EXPECT_TRUE(RVOpenClipboard());
    EXPECT_EQ(b->Attempts, 5);
    // The wait grows by 250 ms with each failure: four failures before the fifth attempt make 2500
    // ms in all.
    EXPECT_EQ(Waits, (std::vector<Integer>{250, 500, 750, 1000}));
    RVCloseClipboard();

    b->Attempts = 0;
    // Now the fifth attempt fails too. There is no wait after the last one, hence five attempts
    // but four waits.
    b->Failures = 5;
    Waits.clear();
    try {
        RVOpenClipboard();
        ADD_FAILURE() << "no error";
    } catch (const ERodoVudaError& e) {
        // The reason given by the failed attempt ends the message.
        EXPECT_EQ(e.Message(), u"Cannot open clipboard: busy");
    }
    EXPECT_EQ(b->Attempts, 5);
    EXPECT_EQ(Waits.size(), 4u);

    b->Attempts = 0;
    // Only the answer false is retried. An exception of another kind passes through at the first
    // attempt, without a wait.
    b->Foreign = true;
    Waits.clear();
    EXPECT_THROW(RVOpenClipboard(), std::runtime_error);
    EXPECT_EQ(b->Attempts, 1);
    EXPECT_TRUE(Waits.empty());
    RVReplaceClipboard(std::move(old));
}

TEST_F(ClipboardTest, EightBitTextGoesThroughTheKeyboardCodePage) {
    // Plain ASCII letters keep the result independent of which code page the keyboard has.
    RVSetClipboardStringA("plain", rvcbfTextA);
    TRVAnsiString a;
    ASSERT_TRUE(RVGetClipboardStringA(a, rvcbfTextA));
    EXPECT_EQ(a, "plain");
    TRVUnicodeString w;
    ASSERT_TRUE(RVGetClipboardStringW(w, rvcbfTextW));
    EXPECT_EQ(w, u"plain");
}

TEST_F(ClipboardTest, FilesAreReadFromTheURIList) {
    fmx::TClipboardContent c;
    c.Set("text/uri-list", "# comment\r\nfile:///tmp/a%20b.txt\r\nfile:///tmp/c.png\r\n");
    ASSERT_TRUE(fmx::SetClipboardContent(c));
    EXPECT_TRUE(RVClipboardHasFiles());
    auto files = RVGetClipboardFiles();
    ASSERT_TRUE(files);
    ASSERT_EQ(files->Count(), 2);
    EXPECT_EQ(files->Strings(0), u"/tmp/a b.txt");
    EXPECT_EQ(files->Strings(1), u"/tmp/c.png");
    fmx::SetClipboardContent({});
    EXPECT_FALSE(RVGetClipboardFiles());
}

// The extension passed to SaveToStream picks the encoding. The width of 3 is what the PNG test
// looks for after reading the picture back.
std::string PngBytes() {
    fmx::TBitmap bmp(3, 2);
    bmp.Clear(0xFF336699u);
    rtl::TMemoryStream s;
    bmp.SaveToStream(&s, u".png");
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

TEST_F(ClipboardTest, PNGUnderThePNGNameIsFoundWhateverTypeIsPreferred) {
    fmx::TClipboardContent c;
    // "PNG" is no MIME type, so the name is asked of the engine, which wraps it for the platform.
    c.Set(RVClipboard()->PlatformName(RVClipboard()->RegisterFormat(u"PNG")), PngBytes());
    ASSERT_TRUE(fmx::SetClipboardContent(c));
    if (!RVGetGraphicHandler()->GetGraphicClassByType(rvgtPNG)) GTEST_SKIP() << "no PNG class";
    EXPECT_TRUE(RVClipboardHasGraphic());
    // No JPEG is there: the preferred type only guides the choice and does not rule out the PNG.
    auto g = RVGetClipboardGraphic(rvgtJPEG);
    ASSERT_TRUE(g);
    EXPECT_EQ(RVGetGraphicHandler()->GetGraphicType(g.get()), rvgtPNG);
    EXPECT_EQ(g->Width(), 3);
    EXPECT_TRUE(RVGetClipboardGraphic(rvgtOther));
    fmx::SetClipboardContent({});
    EXPECT_FALSE(RVClipboardHasGraphic());
    EXPECT_FALSE(RVGetClipboardGraphic(rvgtOther));
}

TEST_F(ClipboardTest, PicturesGoUnderTheirNamesBitmapsAsThePicture) {
    fmx::TBitmap bmp(4, 3);
    bmp.Clear(0xFF00FF00u);
    auto raster = TRVRasterGraphicFM::CreateFromBitmap(bmp);
    // A bitmap has no MIME form: it goes only as the clipboard's picture.
    EXPECT_FALSE(RVSetClipboardGraphic(raster.get(), true));
    ASSERT_TRUE(RVCopyGraphicToClipboard(raster.get()));
    EXPECT_TRUE(RVClipboardHasImage());
    auto back = RVGetClipboardBitmap();
    ASSERT_TRUE(back);
    auto* rb = dynamic_cast<TRVRasterGraphicFM*>(back.get());
    ASSERT_TRUE(rb);
    EXPECT_TRUE(rb->GetBitmap()->EqualsPixels(bmp));

    // A PNG picture goes under "image/png" and, with all formats, under "PNG" too.
    rtl::TMemoryStream s;
    s.WriteBytes(PngBytes());
    // Loading reads from the current position, which the write has left at the end.
    s.SetPosition(0);
    auto png = RVGetGraphicHandler()->LoadFromStream(&s);
    ASSERT_TRUE(png);
    if (RVGetGraphicHandler()->GetGraphicType(png.get()) != rvgtPNG) GTEST_SKIP() << "PNG loads as another type";
    RVClearClipboard();
    ASSERT_TRUE(RVSetClipboardGraphic(png.get(), true));
    EXPECT_TRUE(RVClipboard()->HasFormatEx(u"image/png"));
    EXPECT_TRUE(RVClipboard()->HasFormatEx(u"PNG"));
    // A put adds to what is there, so without this clearing "PNG" from the put before would still
    // be found and the last check would fail.
    RVClearClipboard();
    ASSERT_TRUE(RVSetClipboardGraphic(png.get(), false));
    EXPECT_TRUE(RVClipboard()->HasFormatEx(u"image/png"));
    EXPECT_FALSE(RVClipboard()->HasFormatEx(u"PNG"));
}

}  // namespace

// Other programs offer HTML as "text/html" without the HTML format's description: the bytes come
// back without the zeros that end them, in the code page their byte-order mark names (UTF-8
// without one).
TEST_F(ClipboardTest, TextHtmlOfOtherProgramsByItsByteOrderMark) {
    // Strings with zeros inside need their length given. UTF-16 is trimmed by whole characters: in
    // the little-endian case 10 bytes become 8, and the zero that belongs to ">" stays, which
    // trimming byte by byte would take. In the big-endian case the odd byte goes first, 11 to 10,
    // then the zero character, 10 to 8.
    const struct {
        const char* Name;
        std::string Put;  // empty: no "text/html" on the clipboard
        bool Found;
        std::string Bytes;
        TRVCodePage CodePage;
    } cases[] = {
        {"UTF-8 fragment", "<b>x</b>", true, "<b>x</b>", 65001},
        {"UTF-8 ended by zeros", std::string("<i>\xC3\xA9</i>\0\0", 12), true, "<i>\xC3\xA9</i>", 65001},
        {"UTF-8 with its mark (the reader skips it)", "\xEF\xBB\xBF<p>", true, "\xEF\xBB\xBF<p>", 65001},
        {"UTF-16 little-endian with its mark and a zero",
            std::string("\xFF\xFE<\0b\0>\0\0\0", 10), true, std::string("\xFF\xFE<\0b\0>\0", 8), 1200},
        {"UTF-16 big-endian, an odd byte dropped",
            std::string("\xFE\xFF\0<\0p\0>\0\0\0", 11), true, std::string("\xFE\xFF\0<\0p\0>", 8), 1201},
        {"a zero character inside the text stays", std::string("\xFF\xFE\0\0a\0", 6), true,
            std::string("\xFF\xFE\0\0a\0", 6), 1200},
        {"none", "", false, "", 65001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fmx::TClipboardContent content;
        // Plain text is there in each case, so "none" shows that text alone does not count as
        // HTML.
        content.Set(fmx::ClipboardTextFormat, "plain");
        if (!c.Put.empty()) content.Set("text/html", c.Put);
        ASSERT_TRUE(fmx::SetClipboardContent(content));
        EXPECT_EQ(RVClipboardHasHTML(), c.Found);
        EXPECT_EQ(RVClipboardHasHTMLText(), c.Found);
        // The old values show that both outputs are set even when nothing is found: the bytes
        // become empty and the code page 65001.
        std::string bytes = "old";
        TRVCodePage cp = 0;
        EXPECT_EQ(RVGetClipboardHTMLText(bytes, cp), c.Found);
        EXPECT_EQ(bytes, c.Bytes);
        EXPECT_EQ(cp, c.CodePage);
        EXPECT_EQ(RVClipboard()->OpenCount(), 0);
    }
    // The HTML format with its description counts as HTML too, and is not "text/html".
    fmx::TClipboardContent described;
    described.Set("application/x-qt-windows-mime;value=\"HTML Format\"", "Version:0.9\r\n");
    ASSERT_TRUE(fmx::SetClipboardContent(described));
    EXPECT_TRUE(RVClipboardHasHTML());
    EXPECT_FALSE(RVClipboardHasHTMLText());
}

// RTF put by this program is offered under its own name and under "text/rtf" and
// "application/rtf", the names other programs read; RTF that another program offers under either
// MIME type alone is found and read, and the program's own name is read first.
TEST_F(ClipboardTest, RTFGoesByTheNamesOtherProgramsUse) {
    const std::string own = "application/x-qt-windows-mime;value=\"Vire Text Format\"";
    const std::string rtf = "{\\rtf1\\ansi {\\b bold}\\par}";
    rtl::TMemoryStream in;
    in.WriteBytes(rtf);
    RVClearClipboard();
    ASSERT_TRUE(RVSetClipboardStream(rvcbfRTF, &in));
    RVSetClipboardStringW(u"bold", rvcbfTextW);
    std::vector<std::string> formats = fmx::ClipboardFormats();
    // The order of the names does not matter here, but the whole list is compared, so a name too
    // many fails as well as a missing one.
    std::sort(formats.begin(), formats.end());
    std::vector<std::string> expected{own, "application/rtf", "text/plain", "text/rtf"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(formats, expected);
    for (const std::string& name : {own, std::string("text/rtf"), std::string("application/rtf")}) {
        std::string bytes;
        EXPECT_TRUE(fmx::GetClipboardData(name, bytes)) << name;
        EXPECT_EQ(bytes, rtf) << name;
    }

    // The third case offers "application/rtf" first and still expects the "text/rtf" bytes: the
    // order of the engine's names decides, not the order of the offers.
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Offered;
        const char* Read;  // null: no RTF
    } cases[] = {
        {"text/rtf alone", {{"text/rtf", "{\\rtf1 a}"}, {"text/plain", "a"}}, "{\\rtf1 a}"},
        {"application/rtf alone", {{"application/rtf", "{\\rtf1 b}"}}, "{\\rtf1 b}"},
        {"both MIME types: text/rtf", {{"application/rtf", "{\\rtf1 c}"}, {"text/rtf", "{\\rtf1 d}"}}, "{\\rtf1 d}"},
        {"the own name before the MIME types", {{"text/rtf", "{\\rtf1 e}"}, {own, "{\\rtf1 f}"}}, "{\\rtf1 f}"},
        {"rich text of another name is not RTF", {{"text/richtext", "{\\rtf1 g}"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fmx::TClipboardContent content;
        for (const auto& f : c.Offered) content.Set(f.first, f.second);
        ASSERT_TRUE(fmx::SetClipboardContent(content));
        EXPECT_EQ(RVClipboardHasRTF(), c.Read != nullptr);
        auto out = RVGetClipboardStream(rvcbfRTF);
        // An ASSERT, because the bytes are compared below only when there is a stream, and c.Read
        // is then used as a string.
        ASSERT_EQ(out != nullptr, c.Read != nullptr);
        if (out) {
            EXPECT_EQ(std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size())), c.Read);
        }
        EXPECT_EQ(RVClipboard()->OpenCount(), 0);
    }
    // Inside an open clipboard a pending put is found under any of the names.
    ASSERT_TRUE(RVOpenClipboard());
    RVClipboard()->Clear();
    EXPECT_FALSE(RVClipboardHasRTF());
    in.SetPosition(0);
    RVSetClipboardStream(rvcbfRTF, &in);
    // Nothing has reached the platform yet, so this answer comes from the pending content; the
    // close then makes the MIME name visible there.
    EXPECT_TRUE(RVClipboardHasRTF());
    RVCloseClipboard();
    EXPECT_TRUE(fmx::ClipboardHasFormat("text/rtf"));
}
