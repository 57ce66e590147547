// Addresses that become hyperlinks: the scanner's pieces, whole documents with tables, the
// typed path (word-ending keys and Enter, with undo), pasting, editing a link's text, opening
// behind the scheme allow-list, and Remove Hyperlink.
#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AppTestUtil.h"
#include "URLScan.h"
#include "document/fmxCRVData.h"
#include "layout/fmxRVClipboardWinFM.h"
#include "editing/fmxRVLinear.h"
#include "fmx/Clipboard.h"
#include "foundation/fmxRVZip.h"
#include "fmx/Menus.h"
#include "os/Shell.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

using namespace apptest;

namespace {

// The document with its links: "|" before each paragraph, "[text>tag]" for a link item (its
// text style has Jump), "#" for another item (a tab), tables as "{cell / cell ...}" row by row.
std::string LnDump(TCustomRVData* Data, TRVStyle& Style) {
    std::string r;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        if (i > 0 && Data->IsParaStart(i)) r += "|";
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            r += "{";
            bool firstCell = true;
            for (Integer row = 0; row < table->RowCount(); ++row)
                for (Integer c = 0; c < table->Rows()->Get(row)->Count(); ++c)
                    if (TRVTableCellData* cell = table->Rows()->Get(row)->Get(c)) {
                        if (!firstCell) r += " / ";
                        firstCell = false;
                        r += LnDump(cell->GetRVData(), Style);
                    }
            r += "}";
            continue;
        }
        if (item->StyleNo < 0) {
            r += "#";
            continue;
        }
        const bool link = Style.TextStyles()->GetItem(item->StyleNo)->Jump();
        if (link) r += "[";
        r += U8(Data->GetItemText(i));
        if (link) r += ">" + U8(item->Tag) + "]";
    }
    return r;
}

std::string LnDump(TForm1& Form) { return LnDump(Form.Editor().RVData.get(), Form.Style()); }

TRVLinkStyleCallback LnCallback(TForm1& Form) {
    return [&Form](Integer StyleNo, bool MakeLink) { return Form.GetLinkStyleNo(StyleNo, MakeLink); };
}

// Key presses on the editor's widget as the windowing system delivers them: ASCII characters,
// "\n" for Enter and "\t" for Tab.
void LnKeys(TForm1& Form, const std::string& Text) {
    QWidget* target = fmx::ControlWidget(&Form.Editor());
    for (char c : Text) {
        int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        QString text = QString(QChar(c));
        if (c == '\n') {
            key = Qt::Key_Return;
            text = QStringLiteral("\r");
        } else if (c == '\t') {
            key = Qt::Key_Tab;
        } else if (c == ' ') {
            key = Qt::Key_Space;
        }
        const Qt::KeyboardModifiers mods = c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &up);
    }
}

// The document made of one paragraph of Text in style 0.
void LnSetText(TForm1& Form, const std::string& Text) {
    TRodoVudaEdit& e = Form.Editor();
    e.Clear();
    e.AddNL(U16(Text), 0, 0);
    e.Format();
}

}  // namespace

// The scanner's pieces of one text item and the tags it gives.
TEST(AppLinks, ScanItemTable) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const struct {
        const char* Text;
        bool Changed;
        const char* Expect;
    } cases[] = {
        {"see www.example.com, now", true, "see [www.example.com>www.example.com], now"},
        {"(http://a.b/c) x", true, "([http://a.b/c>http://a.b/c]) x"},
        {"http://x.org/a_(b)", true, "[http://x.org/a_(b)>http://x.org/a_(b)]"},
        {"mail a@b.c", true, "mail [a@b.c>mailto:a@b.c]"},
        {"www", false, "www"},
        {"a@b", false, "a@b"},
        {"http://nodot", false, "http://nodot"},
        {"go to http://x.org.", true, "go to [http://x.org>http://x.org]."},
        {"at the end https://x.org", true, "at the end [https://x.org>https://x.org]"},
        {"[www.x.org] and {ftp://f.x.org/a}", true, "[[www.x.org>www.x.org]] and {[ftp://f.x.org/a>ftp://f.x.org/a]}"},
        {"\xC2\xABwww.x.org\xC2\xBB;mailto:me@x.org", true,
            "\xC2\xAB[www.x.org>www.x.org]\xC2\xBB;[mailto:me@x.org>mailto:me@x.org]"},
        {"two www.a.org www.b.org", true, "two [www.a.org>www.a.org] [www.b.org>www.b.org]"},
        {"x: y. (z)", false, "x: y. (z)"},
    };
    for (const auto& c : cases) {
        LnSetText(form, c.Text);
        TCustomRVData* data = form.Editor().RVData.get();
        EXPECT_EQ(ScanItemForURLs(data, 0, true, LnCallback(form)), c.Changed) << c.Text;
        EXPECT_EQ(LnDump(form), c.Expect) << c.Text;
        // Scanning again changes nothing: links are left alone, plain pieces hold no address.
        for (Integer i = data->ItemCount() - 1; i >= 0; --i)
            EXPECT_FALSE(ScanItemForURLs(data, i, true, LnCallback(form))) << c.Text << " item " << i;
    }
    // Without SetTags the links keep the item's tag (empty here).
    LnSetText(form, "see www.example.com");
    EXPECT_TRUE(ScanItemForURLs(form.Editor().RVData.get(), 0, false, LnCallback(form)));
    EXPECT_EQ(LnDump(form), "see [www.example.com>]");
}

// A whole document: paragraphs and the cells of a table with a merged area, one pass.
TEST(AppLinks, ScanURLsWalksTableCells) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    e.Clear();
    TCustomRVData* data = e.RVData.get();
    data->AddNL(u"before www.a.org", 0, 0);
    TRVTableItemInfo* table = RVCreateTableItem(data, 2, 2);
    table->Rows()->MergeCells(0, 0, 2, 1, false, false, false);
    const char* texts[][2] = {{"merged a@b.cd", nullptr}, {"plain", "ftp://f.x.org x"}};
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 2; ++c)
            if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c)) {
                cell->Clear();
                cell->AddNL(U16(texts[r][c]), 0, 0);
            }
    data->AddItem(u"", table);
    data->AddNL(u"after http://z.org", 0, 0);
    EXPECT_TRUE(ScanURLs(data, true, LnCallback(form)));
    EXPECT_EQ(LnDump(form),
        "before [www.a.org>www.a.org]|{merged [a@b.cd>mailto:a@b.cd] / plain / [ftp://f.x.org>ftp://f.x.org] x}|"
        "after [http://z.org>http://z.org]");
    e.Format();
    EXPECT_FALSE(ScanURLs(data, true, LnCallback(form)));
    // The link style is looked up, not added again for every link.
    LnSetText(form, "www.a.org www.b.org");
    const Integer styles = form.Style().TextStyles()->Count();
    EXPECT_TRUE(ScanURLs(e.RVData.get(), true, LnCallback(form)));
    EXPECT_EQ(form.Style().TextStyles()->Count(), styles);
}

// The link style: a copy with Jump, underline, blue and the hand cursor; the plain version takes
// them away again. The colours stored are the same in both themes.
TEST(AppLinks, LinkStyleSameInBothThemes) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const Integer link = form.GetLinkStyleNo(0, true);
    const TFontInfo* f = form.Style().TextStyles()->GetItem(link);
    EXPECT_TRUE(f->Jump());
    EXPECT_TRUE(f->Style().Contains(fmx::fsUnderline));
    EXPECT_EQ(f->Color(), 0xFF0000FFu);
    EXPECT_EQ(f->JumpCursor(), fmx::crHandPoint);
    EXPECT_EQ(form.GetLinkStyleNo(0, true), link);
    const Integer plain = form.GetLinkStyleNo(link, false);
    EXPECT_FALSE(form.Style().TextStyles()->GetItem(plain)->Jump());
    EXPECT_FALSE(form.Style().TextStyles()->GetItem(plain)->Style().Contains(fmx::fsUnderline));
    EXPECT_EQ(form.Style().TextStyles()->GetItem(plain)->Color(), 0xFF000000u);
    form.Dark1Click();
    EXPECT_EQ(form.Style().TextStyles()->GetItem(form.GetLinkStyleNo(0, true))->Color(), 0xFF0000FFu);
    EXPECT_EQ(form.Style().TextStyles()->GetItem(form.GetLinkStyleNo(link, false))->Color(), 0xFF000000u);
    form.Light1Click();
}

// Typing: the word before the caret becomes a link at a word-ending key or Enter; what follows
// is plain; a cut closing bracket stays after the link, the caret after it.
TEST(AppLinks, TypedAddresses) {
    const struct {
        const char* Keys;
        const char* Expect;
    } cases[] = {
        {"see www.example.com, now", "see [www.example.com>www.example.com], now"},
        {"go www.x.org now", "go [www.x.org>www.x.org] now"},
        {"a www.x.org;b", "a [www.x.org>www.x.org];b"},
        {"a www.x.org\tb", "a [www.x.org>www.x.org]#b"},
        {"a www.x.org\nb", "a [www.x.org>www.x.org]|b"},
        {"(http://a.b/c) x", "([http://a.b/c>http://a.b/c]) x"},
        {"http://x.org/a_(b) x", "[http://x.org/a_(b)>http://x.org/a_(b)] x"},
        {"mail me@x.org now", "mail [me@x.org>mailto:me@x.org] now"},
        {"http://nodot x", "[http://nodot>http://nodot] x"},
        {"plain words. here", "plain words. here"},
        {"a@b x", "a@b x"},
    };
    for (const auto& c : cases) {
        TWindowFixture w;
        TForm1& form = w.Make();
        LnKeys(form, c.Keys);
        EXPECT_EQ(LnDump(form), c.Expect) << c.Keys;
    }
}

// What is typed after the link is plain, one run and one undo step, its first character in the
// plain style included; the link is one undo step of its own.
TEST(AppLinks, TypedLinkIsOneUndoStep) {
    TWindowFixture w;
    TForm1& form = w.Make();
    LnKeys(form, "www.x.org,z");
    EXPECT_EQ(LnDump(form), "[www.x.org>www.x.org],z");
    TRodoVudaEdit& e = form.Editor();
    e.Undo();
    EXPECT_EQ(LnDump(form), "[www.x.org>www.x.org]");
    e.Undo();
    EXPECT_EQ(LnDump(form), "www.x.org");
    e.Redo();
    EXPECT_EQ(LnDump(form), "[www.x.org>www.x.org]");
}

// Editing a link's text: the four situations.
TEST(AppLinks, ItemTextEditTable) {
    TWindowFixture w;
    TForm1& form = w.Make();
    const Integer link = form.GetLinkStyleNo(0, true);
    const struct {
        const char* OldText;
        const char* NewText;
        const char* Tag;
        const char* ExpectTag;
        bool ExpectLink;
    } cases[] = {
        {"www.x.org", "", "www.x.org", "", false},
        {"click here", "click there", "http://x.org", "http://x.org", true},
        {"me@x.org", "you@x.org", "mailto:me@x.org", "mailto:me@x.org", true},
        {"www.x.org", "hello", "www.x.org", "", false},
        {"www.x.org", "www.y.org", "www.x.org", "www.y.org", true},
        {"www.x.org", "x", "", "", true},
    };
    for (const auto& c : cases) {
        LnSetText(form, c.NewText);
        TRVTag tag = U16(c.Tag);
        Integer styleNo = link;
        form.rveItemTextEdit(U16(c.OldText), form.Editor().RVData.get(), 0, tag, styleNo);
        EXPECT_EQ(U8(tag), c.ExpectTag) << c.OldText << " -> " << c.NewText;
        EXPECT_EQ(styleNo == link, c.ExpectLink) << c.OldText << " -> " << c.NewText;
        EXPECT_FALSE(form.Style().TextStyles()->GetItem(styleNo)->Jump() != c.ExpectLink);
    }
}

// Remove Hyperlink: the link becomes plain in one undo step; the caret stays where it was.
TEST(AppLinks, RemoveHyperlink) {
    TWindowFixture w;
    TForm1& form = w.Make();
    LnKeys(form, "see www.x.org now");
    ASSERT_EQ(LnDump(form), "see [www.x.org>www.x.org] now");
    TRodoVudaEdit& e = form.Editor();
    e.SetSelectionBounds(1, 4, 1, 4);
    const Integer caret = RVGetLinearCaretPos(&e);
    form.mitRemoveHyperlinkClick();
    EXPECT_EQ(LnDump(form), "see www.x.org now");
    EXPECT_EQ(RVGetLinearCaretPos(&e), caret);
    EXPECT_FALSE(e.SelectionExists());
    e.Undo();
    EXPECT_EQ(LnDump(form), "see [www.x.org>www.x.org] now");
    // Outside a link the command does nothing.
    e.SetSelectionBounds(0, 2, 0, 2);
    form.mitRemoveHyperlinkClick();
    EXPECT_EQ(LnDump(form), "see [www.x.org>www.x.org] now");
}

namespace {

// The item whose text holds Text.
Integer LnItemWith(TRodoVudaEdit& E, const char* Text) {
    for (Integer i = 0; i < E.ItemCount(); ++i)
        if (E.GetItemStyle(i) >= 0 && U8(E.GetItemText(i)).find(Text) != std::string::npos) return i;
    return -1;
}

}  // namespace

// Remove Hyperlink gives the text back the colour it had before it was a link, though black text
// comes first in the style sheet: a link typed in red text, a link coloured red, a red link made
// bold (bold stays); a link of text typed without a colour gets the default style back, and a
// red link of an RTF file keeps its red.
TEST(AppLinks, RemoveHyperlinkGivesTheColourBack) {
    const TRVColor red = 0xFFFF0000u;
    const struct {
        const char* What;
        bool RedBefore, RedAfter, BoldAfter;
        bool Red, Bold;  // the text afterwards
    } cases[] = {
        {"typed in red", true, false, false, true, false},
        {"coloured red as a link", false, true, false, true, false},
        {"typed in red, made bold as a link", true, false, true, true, true},
        {"typed without a colour", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TWindowFixture w;
        TForm1& form = w.Make();
        TRodoVudaEdit& e = form.Editor();
        LnKeys(form, "plain ");
        if (c.RedBefore) {
            w.Dialogs->ColorAnswers = {red};
            form.ColorButtonClick(TEXT_COLOR);
        }
        LnKeys(form, "see www.x.org now");
        ASSERT_EQ(LnDump(form), "plain see [www.x.org>www.x.org] now");
        Integer link = LnItemWith(e, "www.x.org");
        ASSERT_GE(link, 0);
        if (c.RedAfter || c.BoldAfter) {
            e.SetSelectionBounds(link, e.GetOffsBeforeItem(link), link, e.GetOffsAfterItem(link));
            if (c.RedAfter) {
                w.Dialogs->ColorAnswers = {red};
                form.ColorButtonClick(TEXT_COLOR);
            }
            if (c.BoldAfter) form.ToggleTextCommand(TEXT_BOLD);
            link = LnItemWith(e, "www.x.org");
            ASSERT_TRUE(form.Style().TextStyles()->GetItem(e.GetItemStyle(link))->Jump());
        }
        e.SetSelectionBounds(link, e.GetOffsBeforeItem(link) + 2, link, e.GetOffsBeforeItem(link) + 2);
        form.mitRemoveHyperlinkClick();
        EXPECT_EQ(LnDump(form), "plain see www.x.org now");
        const Integer styleNo = e.GetItemStyle(LnItemWith(e, "www.x.org"));
        const TFontInfo* f = form.Style().TextStyles()->GetItem(styleNo);
        EXPECT_FALSE(f->Jump());
        EXPECT_FALSE(f->Style().Contains(fmx::fsUnderline));
        EXPECT_EQ(f->Style().Contains(fmx::fsBold), c.Bold);
        EXPECT_EQ(f->Color(), c.Red ? red : form.Style().TextStyles()->GetItem(0)->Color());
        // The text is the very style of the text typed around the link, unless the link was
        // changed since.
        if (!c.RedAfter && !c.BoldAfter) EXPECT_EQ(styleNo, e.GetItemStyle(LnItemWith(e, "see")));
        if (!c.Red) EXPECT_EQ(styleNo, 0);
    }
    // A red link of a file.
    TWindowFixture w;
    TForm1& form = w.Make();
    const String file = w.Folders.Path("red.rtf");
    WriteBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 plain {\\cf1 see "
                     "{\\field{\\*\\fldinst HYPERLINK \"http://x.org\"}{\\fldrslt www.x.org}} now}\\par}");
    form.DosyaAc(file);
    ASSERT_TRUE(w.Dialogs->Errors.empty()) << w.Dialogs->Errors[0];
    TRodoVudaEdit& e = form.Editor();
    ASSERT_EQ(LnDump(form), "plain see [www.x.org>http://x.org] now");
    const Integer link = LnItemWith(e, "www.x.org");
    ASSERT_EQ(form.Style().TextStyles()->GetItem(e.GetItemStyle(link))->Color(), red);
    e.SetSelectionBounds(link, e.GetOffsBeforeItem(link) + 2, link, e.GetOffsBeforeItem(link) + 2);
    form.mitRemoveHyperlinkClick();
    EXPECT_EQ(LnDump(form), "plain see www.x.org now");
    EXPECT_EQ(form.Style().TextStyles()->GetItem(e.GetItemStyle(LnItemWith(e, "www.x.org")))->Color(), red);
}

// Opening a link: only web and mail targets reach the opener; "www." gets "http://".
TEST(AppLinks, OpeningGoesThroughTheAllowList) {
    TWindowFixture w;
    TForm1& form = w.Make();
    std::vector<std::string> opened;
    os::TURLOpener saved = os::SetURLOpener([&](const String& URL) {
        opened.push_back(U8(URL));
        return true;
    });
    const struct {
        const char* Tag;
        const char* Opened;  // null: not opened
    } cases[] = {
        {"http://x.org/a", "http://x.org/a"},
        {"https://x.org", "https://x.org"},
        {"www.x.org", "http://www.x.org"},
        {"ftp://f.x.org", "ftp://f.x.org"},
        {"mailto:me@x.org", "mailto:me@x.org"},
        {"me@x.org", "mailto:me@x.org"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"data:text/html,x", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"myscheme://x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        opened.clear();
        form.OpenLink(U16(c.Tag));
        if (c.Opened) {
            ASSERT_EQ(opened.size(), 1u) << c.Tag;
            EXPECT_EQ(opened[0], c.Opened);
        } else {
            EXPECT_TRUE(opened.empty()) << c.Tag;
        }
    }
    os::SetURLOpener(saved);
}

// Pasting: plain text is scanned (one undo step); RTF or RVF on the clipboard is not.
TEST(AppLinks, PastedTextIsScanned) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    auto put = [](const std::vector<std::pair<TRVClipboardFormat, std::string>>& Formats) {
        fmx::SetClipboardContent({});
        ASSERT_TRUE(RVOpenClipboard());
        for (const auto& [format, text] : Formats) {
            if (format == rvcbfTextW)
                RVSetClipboardStringW(U16(text), format);
            else
                RVSetClipboardStringA(text, format);
        }
        RVCloseClipboard();
    };
    put({{rvcbfTextW, "see www.x.org or me@x.org\r\nnext http://y.org"}});
    e.Paste();
    EXPECT_EQ(LnDump(form), "see [www.x.org>www.x.org] or [me@x.org>mailto:me@x.org]|next [http://y.org>http://y.org]");
    e.Undo();
    EXPECT_EQ(LnDump(form), "");
    // With RTF beside the text the editor pastes the RTF, unscanned.
    put({{rvcbfTextW, "www.x.org"}, {rvcbfRTF, "{\\rtf1\\ansi www.rtf.org\\par}"}});
    e.Paste();
    EXPECT_EQ(LnDump(form).find('['), std::string::npos) << LnDump(form);
    fmx::SetClipboardContent({});
}

// A typed and a pasted "www." address keep their text as the link's target, and every writer
// saves them as the web addresses the window opens ("http://" in front), so that other programs
// follow them to the same page; the e-mail link is saved as it is.
TEST(AppLinks, TypedAndPastedAddressesAreSavedAsWebAddresses) {
    TWindowFixture w;
    TForm1& form = w.Make();
    TRodoVudaEdit& e = form.Editor();
    LnKeys(form, "see www.x.org ");
    fmx::SetClipboardContent({});
    ASSERT_TRUE(RVOpenClipboard());
    RVSetClipboardStringW(U16("www.y.org/p or me@x.org"), rvcbfTextW);
    RVCloseClipboard();
    e.Paste();
    fmx::SetClipboardContent({});
    EXPECT_EQ(LnDump(form), "see [www.x.org>www.x.org] [www.y.org/p>www.y.org/p] or [me@x.org>mailto:me@x.org]");
    const struct {
        const char* Format;
        std::function<bool(rtl::TStream*)> Save;
        const char* X;
        const char* Y;
        const char* Mail;
    } writers[] = {
        {"RTF", [&](rtl::TStream* S) { return e.SaveRTFToStream(S, false); }, "HYPERLINK \"http://www.x.org\"",
         "HYPERLINK \"http://www.y.org/p\"", "HYPERLINK \"mailto:me@x.org\""},
        {"HTML", [&](rtl::TStream* S) { return e.SaveHTMLToStream(S, String(), rvhtmlspComplete); },
         "href=\"http://www.x.org\"", "href=\"http://www.y.org/p\"", "href=\"mailto:me@x.org\""},
        {"Markdown", [&](rtl::TStream* S) { return e.SaveMarkdownToStream(S, String(), false, 65001); },
         "[www.x.org](<http://www.x.org>)", "[www.y.org/p](<http://www.y.org/p>)", "(<mailto:me@x.org>)"},
    };
    for (const auto& wr : writers) {
        SCOPED_TRACE(wr.Format);
        rtl::TMemoryStream out;
        ASSERT_TRUE(wr.Save(&out));
        const std::string bytes(static_cast<const char*>(out.Memory()), size_t(out.Size()));
        EXPECT_NE(bytes.find(wr.X), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(wr.Y), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(wr.Mail), std::string::npos) << bytes;
    }
    // DOCX: the relationships of the links.
    rtl::TMemoryStream docx;
    ASSERT_TRUE(e.SaveDocXToStream(&docx, false));
    rtl::TBytesStream in(std::string(static_cast<const char*>(docx.Memory()), size_t(docx.Size())));
    TRVZipUnpacker zip;
    ASSERT_TRUE(zip.OpenZipStream(&in));
    const Integer rels = zip.IndexOfFile("word/_rels/document.xml.rels");
    ASSERT_GE(rels, 0);
    std::unique_ptr<TRVMemoryStream> entry = zip.ExtractFileByIndex(rels);
    ASSERT_NE(entry, nullptr);
    const std::string xml(static_cast<const char*>(entry->Memory()), size_t(entry->GetSize()));
    for (const char* target : {"Target=\"http://www.x.org\"", "Target=\"http://www.y.org/p\"", "Target=\"mailto:me@x.org\""})
        EXPECT_NE(xml.find(target), std::string::npos) << target << "\n" << xml;
}

// The context menu shows Remove Hyperlink (and its separator) only on a link; the spelling
// items only on a misspelt word (none without a spell checker).
TEST(AppLinks, ContextMenuItems) {
    TWindowFixture w;
    TForm1& form = w.Make();
    LnKeys(form, "see www.x.org now");
    fmx::TPopupMenu* menu = form.Editor().InternalPopupMenu();
    ASSERT_NE(menu, nullptr);
    auto visible = [&](const char16_t* Name) {
        fmx::TMenuItem* item = menu->FindItem(Name);
        return item && item->Visible();
    };
    ASSERT_NE(menu->FindItem(u"removehyperlink"), nullptr);
    EXPECT_EQ(U8(menu->FindItem(u"removehyperlink")->Text()), "Remove Hyperlink");
    form.Editor().SetSelectionBounds(1, 3, 1, 3);
    form.PopupMenu1Popup();
    EXPECT_TRUE(visible(u"removehyperlink"));
    EXPECT_TRUE(visible(u"hyperlinkseparator"));
    EXPECT_FALSE(visible(u"addtodictionary"));
    EXPECT_FALSE(visible(u"ignoreall"));
    form.Editor().SetSelectionBounds(0, 2, 0, 2);
    form.PopupMenu1Popup();
    EXPECT_FALSE(visible(u"removehyperlink"));
    EXPECT_FALSE(visible(u"hyperlinkseparator"));
    // Clicking the item removes the link under the caret.
    form.Editor().SetSelectionBounds(1, 3, 1, 3);
    menu->FindItem(u"removehyperlink")->Click();
    EXPECT_EQ(LnDump(form), "see www.x.org now");
}
