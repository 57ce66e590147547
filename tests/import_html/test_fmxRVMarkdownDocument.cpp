// The Markdown block tree and its building operations, compared as short text dumps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVMarkdownDocument.h"

namespace {

// Builds Markdown block trees through the block list's add, open and close calls and checks the
// resulting structure, the errors for calls made out of order, and two helpers: pipe unescaping
// and link definition lookup. The building calls carry state between them: a block goes into the
// container that is open at that moment, and code lines and table cells go to the block begun
// last, so the order of calls in a test is part of what it checks. Tree tests pass the list to
// Dump, where DumpList walks it recursively, prints escaped text and checks parent links on the
// way. Error tests use a new list for each case and compare the message that ErrorOf catches.
std::string MarkdownDocumentU8(const String& S) { return RVUnicodeToUTF8(S); }

// Keeps each dumped text on one output line by spelling out CR and LF. A backslash is copied as it
// is, so the backslashes in the table dumps belong to the cells themselves.
std::string Escape(const String& S) {
    std::string r;
    for (char c : MarkdownDocumentU8(S)) {
        if (c == '\r')
            r += "\\r";
        else if (c == '\n')
            r += "\\n";
        else
            r += c;
    }
    return r;
}

// One line per block, two spaces of indent per container level.
void DumpList(const TRVMarkdownBlockList* List, int Depth, std::string& Out) {
    for (Integer i = 0; i < List->Count(); ++i) {
        TRVMarkdownBlock* b = List->Block(i);
        Out += std::string(Depth * 2, ' ');
        // BlockType alone selects the static_cast in each case, so it must agree with the block's
        // real class. Headings are read through the paragraph class, which holds their text.
        switch (b->BlockType) {
        case rvmdbParagraph:
            Out += "para \"" + Escape(static_cast<TRVMarkdownParagraphBlock*>(b)->Text) + "\"\n";
            break;
        case rvmdbHeading:
            Out += "h" + std::to_string(b->GetHeadingLevel()) + " \"" +
                   Escape(static_cast<TRVMarkdownParagraphBlock*>(b)->Text) + "\"\n";
            break;
        case rvmdbThematicBreak: Out += "hr\n"; break;
        case rvmdbIndentedCode:
        case rvmdbFencedCode: {
            auto* c = static_cast<TRVMarkdownCodeBlock*>(b);
            Out += b->BlockType == rvmdbFencedCode ? "fenced" : "indented";
            // Each stored string gets its own brackets, which makes an empty code line visible as
            // [] and shows a CR left inside a string as \r.
            for (Integer k = 0; k < c->Code()->Count(); ++k) Out += " [" + Escape(c->Code()->Strings(k)) + "]";
            Out += "\n";
            break;
        }
        case rvmdbTable: {
            auto* t = static_cast<TRVMarkdownTable*>(b);
            Out += "table cols=" + std::to_string(t->ColCount()) + " head=" + std::to_string(t->HeaderRowCount);
            for (Integer k = 0; k < t->ColCount(); ++k) Out += " " + std::to_string(t->Alignments()->Get(k));
            Out += "\n";
            for (Integer r = 0; r < t->RowCount(); ++r) {
                Out += std::string(Depth * 2 + 2, ' ') + "row";
                // Loops over the row's own cell count, not ColCount, so a short row shows fewer
                // cells than the table has columns.
                for (Integer k = 0; k < t->Row(r)->Count(); ++k) Out += " [" + Escape(t->Row(r)->Strings(k)) + "]";
                Out += "\n";
            }
            break;
        }
        case rvmdbBlockQuote:
        case rvmdbListItem: {
            auto* c = static_cast<TRVMarkdownContainerBlock*>(b);
            // A container has no parent exactly when it stands at the top level. EXPECT does not
            // stop the walk, so the dump is still completed after a mismatch.
            EXPECT_EQ(c->Parent == nullptr, Depth == 0);
            if (b->BlockType == rvmdbBlockQuote)
                Out += "quote\n";
            else {
                auto* li = static_cast<TRVMarkdownListItemBlock*>(b);
                Out += std::string("item '") + li->Char + "' " + std::to_string(li->StartFrom) + "\n";
            }
            for (Integer k = 0; k < c->Children()->Count(); ++k) EXPECT_EQ(c->Children()->Block(k)->Parent, c);
            DumpList(c->Children(), Depth + 1, Out);
            break;
        }
        }
    }
}

std::string Dump(const TRVMarkdownBlockList& L) {
    std::string r;
    DumpList(&L, 0, r);
    return r;
}

// An empty result means that F threw nothing. Exceptions of other types pass through and fail the
// test.
std::string ErrorOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const ERodoVudaError& e) {
        return MarkdownDocumentU8(e.Message());
    }
    return "";
}

TEST(MarkdownDocument, BuildsNestedContainersAndTrimsParagraphs) {
    TRVMarkdownBlockList L;
    L.AddHeading("Title \t", 2);
    L.OpenBlockQuote();
    // The blanks, tab, vertical tab, form feed and CR at the end all go, while the CR between the
    // two words stays as a line end.
    L.AddParagraph("one\rtwo \t\x0b\x0c\r ");
    L.OpenListItem('-', 1);
    L.AddParagraph("item\n");  // a line feed is not trimmed
    // Closing the item first makes the next one its sibling inside the quote; left open, it would
    // become the parent of what follows.
    L.CloseListItem();
    L.OpenListItem(')', 3);
    L.AddParagraph("");  // an empty text still makes a block
    L.CloseListItem();
    L.CloseBlockQuote();
    L.AddThematicBreak();
    EXPECT_EQ(Dump(L),
              "h2 \"Title\"\n"
              "quote\n"
              "  para \"one\\rtwo\"\n"
              "  item '-' 1\n"
              "    para \"item\\n\"\n"
              "  item ')' 3\n"
              "    para \"\"\n"
              "hr\n");
    EXPECT_EQ(L.CurrentContainer(), nullptr);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(L.LastBlock(), nullptr);
}

TEST(MarkdownDocument, MalformedUTF8KeepsTheReadableText) {
    TRVMarkdownBlockList L;
    // The text is read as UTF-8, where E9 would begin a three-byte sequence. The blank after it
    // cannot continue one, so only that byte becomes U+FFFD (EF BF BD) and the blank survives.
    L.AddParagraph("caf\xe9 ok");  // a Latin-1 byte
    EXPECT_EQ(Dump(L), "para \"caf\xef\xbf\xbd ok\"\n");
}

TEST(MarkdownDocument, CodeBlocks) {
    TRVMarkdownBlockList L;
    // The final CR ends "b" without adding an empty line. With the next call the block holds a, b,
    // c, an empty line and d.
    L.AddCode("a\rb\r", rvmdbIndentedCode);
    L.AddCode("c\r\rd", rvmdbIndentedCode);  // same block: four pieces, the last without CR
    L.AddParagraph("p");
    L.AddCode("e\r", rvmdbIndentedCode);  // after a paragraph: a new block
    L.StartFencedCodeBlock();
    L.AddCode("", rvmdbFencedCode);  // one line even when empty
    // Fenced code is stored one string per call, so this CR stays inside its string, whereas
    // indented code is split at each CR.
    L.AddCode("x\ry", rvmdbFencedCode);
    EXPECT_EQ(Dump(L),
              "indented [a] [b] [c] [] [d]\n"
              "para \"p\"\n"
              "indented [e]\n"
              "fenced [] [x\\ry]\n");
}

TEST(MarkdownDocument, Tables) {
    TRVMarkdownBlockList L;
    TRVIntegerList al;
    al.Add(rvmdaLeft);
    al.Add(rvmdaCenter);
    L.AddTable(&al);
    // No AddTableRow comes before these cells, yet they form the header row. After AddTableAllLeft
    // below, AddTableRow begins the first row.
    L.AddTableCell("h1", false);
    L.AddTableCell("h2", false);
    L.AddTableRow(false);
    L.AddTableCell("a \\| b", false);
    L.AddTableCell("c \\\\| d", false);
    L.AddTableRow(true);  // a header after a body row is a body row
    L.AddTableCell("\\|x\\", false);
    L.AddTableAllLeft(2);
    L.AddTableRow(true);
    L.AddTableCell("1", true);
    L.AddTableCell("2", true);
    // The added column is left-aligned like the others, hence three alignments of 1 in the dump.
    L.AddTableCell("3", true);  // widens the table
    EXPECT_EQ(Dump(L),
              "table cols=2 head=1 1 3\n"
              "  row [h1] [h2]\n"
              "  row [a | b] [c \\\\| d]\n"
              "  row [|x\\]\n"
              "table cols=3 head=1 1 1 1\n"
              "  row [1] [2] [3]\n");
}

// An odd run of backslashes before a pipe loses one, and an even run stays: one becomes none, two
// stay two, three become two. Backslashes not followed by a pipe are kept.
TEST(MarkdownDocument, UnescapeCellPipes) {
    struct Case {
        const char16_t* In;
        const char16_t* Out;
    } cases[] = {
        {u"\\|", u"|"},          {u"\\\\|", u"\\\\|"},      {u"\\\\\\|", u"\\\\|"},
        {u"|\\", u"|\\"},        {u"a\\|b\\|c", u"a|b|c"}, {u"\\", u"\\"},
        {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(MarkdownDocumentU8(RVMarkdownUnescapeCellPipes(c.In)), MarkdownDocumentU8(c.Out)) << MarkdownDocumentU8(c.In);
}

TEST(MarkdownDocument, BuildingErrors) {
    struct Case {
        std::function<void(TRVMarkdownBlockList&)> Build;
        const char* Error;
    } cases[] = {
        {[](TRVMarkdownBlockList& L) { L.CloseBlockQuote(); }, "Markdown parsing error: block quote is not open"},
        {[](TRVMarkdownBlockList& L) {
             L.OpenBlockQuote();
             L.OpenListItem('*', 1);
             // The list item is the innermost open container, so the quote around it cannot be
             // closed yet.
             L.CloseBlockQuote();
         },
         "Markdown parsing error: block quote is not open"},
        {[](TRVMarkdownBlockList& L) {
             L.OpenListItem('*', 1);
             L.OpenBlockQuote();
             L.CloseListItem();
         },
         "Markdown parsing error: list item is not open"},
        {[](TRVMarkdownBlockList& L) { L.AddCode("x", rvmdbFencedCode); },
         "Markdown parsing error: fenced code is not started"},
        {[](TRVMarkdownBlockList& L) {
             L.StartFencedCodeBlock();
             // Any other block in between ends the fenced code, and a later line is refused
             // instead of starting a new block.
             L.AddParagraph("p");
             L.AddCode("x", rvmdbFencedCode);
         },
         "Markdown parsing error: fenced code is not started"},
        {[](TRVMarkdownBlockList& L) { L.AddTableRow(true); }, "Markdown parsing error: table is not open"},
        {[](TRVMarkdownBlockList& L) {
             L.AddTableAllLeft(1);
             L.AddParagraph("p");
             L.AddTableCell("x", false);
         },
         "Markdown parsing error: table is not open"},
        {[](TRVMarkdownBlockList& L) {
             // The control case: a matched open and close must give no message.
             L.OpenBlockQuote();
             L.CloseBlockQuote();
         },
         ""},
    };
    for (auto& c : cases) {
        TRVMarkdownBlockList L;
        EXPECT_EQ(ErrorOf([&] { c.Build(L); }), c.Error);
    }
}

TEST(MarkdownDocument, LinkDefinitionsIgnoreCaseAndTheFirstWins) {
    TRVMarkdownLinkDefinitionList D;
    D.AddDefinition(u"Foo Bar", u"/one", u"t1");
    D.AddDefinition(u"FOO BAR", u"/two", u"t2");
    D.AddDefinition(u"\u00c4rger", u"/three", u"");
    EXPECT_EQ(D.FindRef(u"foo bar"), 0);
    // Case is ignored beyond ASCII too. Index 2 shows that the repeated "FOO BAR" still takes
    // index 1, although lookups return the first definition.
    EXPECT_EQ(D.FindRef(u"\u00e4RGER"), 2);
    EXPECT_EQ(D.FindRef(u"foo  bar"), -1);  // inner blanks are compared as they are
    String target = u"x", title = u"y";
    EXPECT_TRUE(D.GetLink(u"fOO bAR", target, title));
    EXPECT_EQ(MarkdownDocumentU8(target), "/one");
    EXPECT_EQ(MarkdownDocumentU8(title), "t1");
    // A failed lookup must empty both strings, which still hold the values of the successful one
    // above.
    EXPECT_FALSE(D.GetLink(u"none", target, title));
    EXPECT_TRUE(target.empty() && title.empty());
    D.Clear();
    EXPECT_EQ(D.FindRef(u"foo bar"), -1);
}

}  // namespace
