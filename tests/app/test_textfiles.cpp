// Text files: the encoding detected from the bytes, the bytes written for each encoding, and a
// text file opened and saved again by the window comes back byte for byte.
#include <gtest/gtest.h>

#include "AppTestUtil.h"

using namespace apptest;

TEST(AppTextFiles, DetectionTable) {
    const struct {
        std::string Bytes;
        TTextEncoding Encoding;
        const char* What;
    } cases[] = {
        {"\xEF\xBB\xBFhi", teUTF8, "UTF-8 mark"},
        {"\xFF\xFEh\0i\0", teUTF16LE, "UTF-16 LE mark"},
        {std::string("\xFE\xFF\0h\0i", 6), teUTF16BE, "UTF-16 BE mark"},
        {std::string("h\0i\0", 4), teUTF16LE, "a zero byte, even size"},
        {std::string("ab\0", 3), teANSI, "a zero byte, odd size: no UTF-16"},
        {"", teANSI, "empty"},
        {"plain ascii", teANSI, "ASCII"},
        {"Gr\xC3\xBC\xC3\x9F" "e", teANSI, "valid UTF-8"},
        {"Gr\xFC\xDF" "e", teWindows1252, "Latin-1 bytes"},
        {"\xEF\xBB", teWindows1252, "a cut UTF-8 mark is not one"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectTextEncoding(c.Bytes), c.Encoding) << c.What;
}

TEST(AppTextFiles, DecodingDropsTheMark) {
    EXPECT_EQ(DecodeText("\xEF\xBB\xBFhi", teUTF8), u"hi");
    EXPECT_EQ(DecodeText(std::string("\xFF\xFEh\0i\0", 6), teUTF16LE), u"hi");
    EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0h\0i", 6), teUTF16BE), u"hi");
    EXPECT_EQ(DecodeText("Gr\xFC\xDF" "e \x80", teWindows1252), u"Grüße €");
}

TEST(AppTextFiles, ExactBytesWritten) {
    const String text = u"a\r\n\u00E9\u20AC";
    const struct {
        TTextEncoding Encoding;
        std::string Bytes;
        TTextEncoding Used;
    } cases[] = {
        {teANSI, "a\r\n\xC3\xA9\xE2\x82\xAC", teANSI},
        {teUTF8, "\xEF\xBB\xBF" "a\r\n\xC3\xA9\xE2\x82\xAC", teUTF8},
        {teUTF16LE, std::string("\xFF\xFE" "a\0\r\0\n\0\xE9\0\xAC\x20", 12), teUTF16LE},
        {teUTF16BE, std::string("\xFE\xFF\0a\0\r\0\n\0\xE9\x20\xAC", 12), teUTF16BE},
        {teWindows1252, "a\r\n\xE9\x80", teWindows1252},
    };
    for (const auto& c : cases) {
        TTextEncoding used = c.Encoding;
        EXPECT_EQ(EncodeText(text, c.Encoding, &used), c.Bytes) << int(c.Encoding);
        EXPECT_EQ(used, c.Used) << int(c.Encoding);
    }
    // A character the 8-bit page does not have: the whole text goes out as UTF-8, never "?".
    TTextEncoding used = teWindows1252;
    EXPECT_EQ(EncodeText(u"\u03A9 \u00E9", teWindows1252, &used), "\xCE\xA9 \xC3\xA9");
    EXPECT_EQ(used, teANSI);
}

// A file opened as text and saved again is the same file: its encoding and mark are kept and the
// mark never becomes a character of the document.
TEST(AppTextFiles, OpenAndSaveKeepsTheBytes) {
    const struct {
        std::string Bytes;
        TTextEncoding Encoding;
        const char* Text;
    } cases[] = {
        {"one\r\ntwo", teANSI, "one|two"},
        {"\xEF\xBB\xBFone\r\ntw\xC3\xB6", teUTF8, "one|tw\xC3\xB6"},
        {std::string("\xFF\xFEo\0n\0\r\0\n\0t\0", 12), teUTF16LE, "on|t"},
        {std::string("\xFE\xFF\0o\0n\0\r\0\n\0t", 12), teUTF16BE, "on|t"},
        {"caf\xE9\r\nna\xEFve", teWindows1252, "caf\xC3\xA9|na\xC3\xAFve"},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        TForm1& form = w.Make();
        const String file = w.Folders.Path("doc.txt");
        WriteBytes(file, c.Bytes);
        form.DosyaAc(file);
        ASSERT_TRUE(w.Dialogs->Errors.empty()) << c.Text;
        EXPECT_EQ(DocText(form.Editor()), c.Text);
        EXPECT_EQ(form.TextEncoding(), c.Encoding) << c.Text;
        EXPECT_EQ(form.FileFormat(), rvsfText);
        WriteBytes(file, "overwritten");
        form.Save();
        EXPECT_TRUE(w.Dialogs->Errors.empty()) << c.Text;
        EXPECT_EQ(ReadBytes(file), c.Bytes) << c.Text;
    }
}

// A new document saved as text is UTF-8 without a mark, its paragraphs broken by LF.
TEST(AppTextFiles, NewDocumentSavedAsText) {
    TWindowFixture w;
    TForm1& form = w.Make();
    w.Type("ab");
    form.Editor().InsertText(u"\r\ncd\u20AC");
    const String file = w.Folders.Path("new.txt");
    w.Dialogs->SaveAnswers.push_back(file);
    form.SaveAs();
    ASSERT_TRUE(w.Dialogs->Errors.empty());
    EXPECT_EQ(ReadBytes(file), "ab\ncd\xE2\x82\xAC");
}

// A UTF-16 file with a lone surrogate (a unit of a pair whose partner is lost) is damaged text,
// not binary data: it opens with U+FFFD in the lone unit's place, as a malformed UTF-8 sequence
// does, and is saved in its encoding with U+FFFD there; the rest of the file is unchanged.
TEST(AppTextFiles, LoneSurrogateOpensAsReplacementCharacter) {
    const struct {
        std::string Bytes, Saved;
        TTextEncoding Encoding;
        const char* Text;
    } cases[] = {
        {std::string("\xFF\xFEM\0K\0\x00\xD8" "1\0 \0x\0", 14), std::string("\xFF\xFEM\0K\0\xFD\xFF" "1\0 \0x\0", 14),
            teUTF16LE, "MK\xEF\xBF\xBD" "1 x"},
        {std::string("\xFE\xFF\0a\xDC\x00\0b", 8), std::string("\xFE\xFF\0a\xFF\xFD\0b", 8), teUTF16BE,
            "a\xEF\xBF\xBD" "b"},
        // A high surrogate at the end, and a pair kept whole beside a lone low one.
        {std::string("\xFF\xFEz\0\x3D\xD8\x00\xDE\x00\xDC\x3D\xD8", 12),
            std::string("\xFF\xFEz\0\x3D\xD8\x00\xDE\xFD\xFF\xFD\xFF", 12), teUTF16LE,
            "z\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_TRUE(IsTextContent(c.Bytes));
        TWindowFixture w;
        TForm1& form = w.Make();
        const String file = w.Folders.Path("damaged.txt");
        WriteBytes(file, c.Bytes);
        form.DosyaAc(file);
        ASSERT_TRUE(w.Dialogs->Errors.empty());
        EXPECT_EQ(DocText(form.Editor()), c.Text);
        EXPECT_EQ(form.TextEncoding(), c.Encoding);
        form.Save();
        EXPECT_TRUE(w.Dialogs->Errors.empty());
        EXPECT_EQ(ReadBytes(file), c.Saved);
    }
}
