/*
 * Checks the record kept for an open element, the stack of such records, the registration of tag
 * handlers and the decoding of character references in text. Records are made on the heap and
 * pushed on a stack that then owns them; a counting payload shows when each one is freed. The
 * handler test runs the whole reader on small documents held in a memory stream, while the text
 * test calls the parser's static functions directly. The stack tests number items from the bottom,
 * so item 0 is the outermost element.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_html/fmxRVHtmlReader.h"
#include "rtl/Classes.h"

namespace {

std::string HtmlReaderU8(const String& S) { return RVUnicodeToUTF8(S); }

// Returns a record that belongs to the caller until Push hands it to a stack. Isolate marks an
// element, such as a table cell, that ends some of the searches going down the stack.
TRVTagInfo* Tag(const String& Name, bool Isolate = false) {
    auto* t = new TRVTagInfo(Name);
    t->SetIsTextFormattingIsolate(Isolate);
    return t;
}

// Frees the records it counts.
class TCountedData : public TRVTagParserData {
public:
    // The counter is written from the destructor, so it must outlive every record that holds this
    // payload.
    explicit TCountedData(int* ACounter) : Counter(ACounter) {}
    ~TCountedData() override { ++*Counter; }
    int* Counter;
};

}  // namespace

// The search goes from the top of the stack down and ends at an isolate. In the first stack the
// cell hides the ul below it. In the second the search passes p and li and finds the ol.
TEST(TagInfoStack, ListContainerStopsAtIsolates) {
    TRVTagInfoStack a;
    for (const char16_t* n : {u"html", u"body", u"ul", u"li"}) a.Push(Tag(n));
    a.Push(Tag(u"td", true));
    EXPECT_EQ(a.GetLastListContainer(), nullptr);
    TRVTagInfoStack b;
    for (const char16_t* n : {u"html", u"body", u"ol", u"li", u"p"}) b.Push(Tag(n));
    ASSERT_NE(b.GetLastListContainer(), nullptr);
    EXPECT_EQ(b.GetLastListContainer(), b.GetItem(2));
    // The isolate itself is examined.
    TRVTagInfoStack c;
    c.Push(Tag(u"ol"));
    c.Push(Tag(u"ul", true));
    EXPECT_EQ(c.GetLastListContainer(), c.GetItem(1));
    TRVTagInfoStack empty;
    EXPECT_EQ(empty.GetLastListContainer(), nullptr);
}

// The flag tells whether the search ends at an isolate. After the Pop the stack is b, td, i:
// without the flag the search gets down to b at index 0, with it the search ends at td and finds
// nothing.
TEST(TagInfoStack, LastTagWithNameAndContains) {
    TRVTagInfoStack s;
    s.Push(Tag(u"b"));
    s.Push(Tag(u"td", true));
    s.Push(Tag(u"i"));
    s.Push(Tag(u"b"));
    EXPECT_EQ(s.GetLastTagWithName(u"b", false), s.GetItem(3));
    EXPECT_EQ(s.GetLastTagWithName(u"td", true), s.GetItem(1));  // the isolate can be the result
    s.Pop();
    EXPECT_EQ(s.GetLastTagWithName(u"b", false), s.GetItem(0));
    EXPECT_EQ(s.GetLastTagWithName(u"b", true), nullptr);  // below the isolate
    EXPECT_EQ(s.GetLastTagWithName(u"B", false), nullptr);  // exact case
    EXPECT_TRUE(s.Contains(u"td"));
    EXPECT_FALSE(s.Contains(u"TD"));
    EXPECT_FALSE(s.Contains(u"p"));
}

// Follows four records through the different ways off the stack. Pop, DeleteItem and Clear free
// the record, while Extract and PopWithoutFreeing leave it to the caller.
TEST(TagInfoStack, PushPopExtractAndOwnership) {
    int freed = 0;
    {
        TRVTagInfoStack s;
        EXPECT_EQ(s.Last(), nullptr);
        EXPECT_EQ(HtmlReaderU8(s.LastTagName()), "");
        for (const char16_t* n : {u"a", u"b", u"c", u"d"}) {
            TRVTagInfo* t = Tag(n);
            // The record owns its payload, so the counter goes up exactly when the record is
            // destroyed.
            t->SetData(new TCountedData(&freed));
            s.Push(t);
        }
        EXPECT_EQ(s.Count(), 4);
        EXPECT_EQ(HtmlReaderU8(s.LastTagName()), "d");
        EXPECT_EQ(HtmlReaderU8(s.Pop()), "d");
        EXPECT_EQ(freed, 1);
        // Extract passes ownership on, so the count stays at 1 until c is reset further down.
        std::unique_ptr<TRVTagInfo> c(s.Extract());
        EXPECT_EQ(HtmlReaderU8(c->TagName()), "c");
        EXPECT_EQ(freed, 1);
        // The pointer has to be fetched before the record leaves the stack, since the caller must
        // delete it afterwards.
        TRVTagInfo* b = s.Last();
        s.PopWithoutFreeing();
        delete b;
        EXPECT_EQ(freed, 2);
        s.Push(Tag(u"x"));
        // The stack holds a and x at this point. Deleting index 0 frees a and moves x down into
        // its place.
        s.DeleteItem(0);
        EXPECT_EQ(freed, 3);
        EXPECT_EQ(HtmlReaderU8(s.GetItem(0)->TagName()), "x");
        c.reset();
        EXPECT_EQ(freed, 4);
        s.Clear();
        EXPECT_EQ(HtmlReaderU8(s.Pop()), "");  // an empty stack stays empty
        EXPECT_EQ(s.Extract(), nullptr);
        s.PopWithoutFreeing();
        EXPECT_EQ(s.Count(), 0);
    }
    // Still 4 after the stack itself is gone: the four payloads were freed once each, and the x
    // record carried none.
    EXPECT_EQ(freed, 4);
}

// Marking goes from the top down and ends at the first record already marked. With body marked
// beforehand, p and div are set and html is not reached.
TEST(TagInfoStack, SetHasContentStopsAtMarkedRecord) {
    TRVTagInfoStack s;
    for (const char16_t* n : {u"html", u"body", u"div", u"p"}) s.Push(Tag(n));
    s.GetItem(1)->SetHasContent(true);
    // Leaves html unmarked beneath a marked body, a state set up by hand so that a walk going too
    // far would be seen.
    s.GetItem(0)->SetHasContent(false);
    s.SetHasContent();
    EXPECT_TRUE(s.GetItem(3)->HasContent());
    EXPECT_TRUE(s.GetItem(2)->HasContent());
    EXPECT_FALSE(s.GetItem(0)->HasContent());  // below the first record that had content
}

// Assign copies what describes the element: name, attributes, classes and the block and isolate
// flags. The progress of reading, meaning the content flag and the child counter, starts afresh in
// the copy. Without the id, both the ID and its attribute are dropped, so that two elements do not
// share one id.
TEST(TagInfo, AssignWithoutIdDropsTheIdAttribute) {
    TRVTagInfo src(u"p");
    src.Attributes()->Add(u"id=a");
    src.Attributes()->Add(u"class=b");
    // The ID and the classes are derived from the attribute list by this call, so it has to come
    // after the attributes are added and before Assign.
    src.FillClassesAndID();
    src.SetIsBlock(true);
    src.SetIsTextFormattingIsolate(true);
    src.SetHasContent(true);
    // Any value other than the initial 0 will do; it shows that the counter is not copied.
    src.SetCurrentChildIndex(5);
    TRVTagInfo copy(u"x");
    copy.Assign(&src, false);
    EXPECT_EQ(HtmlReaderU8(copy.TagName()), "p");
    EXPECT_EQ(HtmlReaderU8(copy.ID()), "");
    ASSERT_EQ(copy.Attributes()->Count(), 1);
    EXPECT_EQ(HtmlReaderU8(copy.Attributes()->Strings(0)), "class=b");
    ASSERT_NE(copy.Classes(), nullptr);
    EXPECT_EQ(copy.Classes()->Count(), 1);
    EXPECT_EQ(HtmlReaderU8(copy.Classes()->Strings(0)), "b");
    EXPECT_TRUE(copy.IsBlock());
    EXPECT_TRUE(copy.IsTextFormattingIsolate());
    EXPECT_FALSE(copy.HasContent());
    EXPECT_EQ(copy.CurrentChildIndex(), 0);
    TRVTagInfo withId(u"x");
    withId.Assign(&src, true);
    EXPECT_EQ(HtmlReaderU8(withId.ID()), "a");
    EXPECT_EQ(withId.Attributes()->Count(), 2);
    TRVTagInfo plain(u"z");
    withId.Assign(&plain, true);  // a source without classes leaves none
    EXPECT_EQ(withId.Classes(), nullptr);
    EXPECT_EQ(withId.Attributes()->Count(), 0);
}

// The attribute name is matched without regard to case, and later duplicates are ignored, so
// id=two and class=w have no effect. The class value is split at spaces and tabs, with empty
// pieces dropped.
TEST(TagInfo, FillClassesAndIdTakesTheFirstOfEach) {
    TRVTagInfo t(u"div");
    for (const char16_t* a : {u"ID=one", u"class=  x\ty  z ", u"id=two", u"class=w"}) t.Attributes()->Add(a);
    t.FillClassesAndID();
    EXPECT_EQ(HtmlReaderU8(t.ID()), "one");
    ASSERT_NE(t.Classes(), nullptr);
    // Text ends each line with CR LF, the last one included.
    EXPECT_EQ(HtmlReaderU8(t.Classes()->Text()), "x\r\ny\r\nz\r\n");
    TRVTagInfo bare(u"div");
    bare.FillClassesAndID();
    EXPECT_EQ(bare.Classes(), nullptr);
}

// Values are written so that they can be quoted again. Of two spaces in a row the first becomes
// &nbsp;, so the pair would survive collapsing, and the control character is replaced by a
// question mark.
TEST(TagInfo, GetTagStrEscapesValues) {
    TRVTagInfo t(u"a");
    t.Attributes()->Add(u"title=say \"hi\" & <go>");
    t.Attributes()->Add(u"x=a  b\x01'");
    t.Attributes()->Add(u"empty=");
    EXPECT_EQ(HtmlReaderU8(t.GetTagStr()),
              "<a title=\"say &quot;hi&quot; &amp; &lt;go&gt;\" x=\"a&nbsp; b?&apos;\" empty=\"\">");
    EXPECT_EQ(HtmlReaderU8(TRVTagInfo(u"br").GetTagStr()), "<br>");
}

// With true the call is a trial: it gives the child its index but does not move the parent's
// counter, so a and b both get 0. With false it also counts, so b keeps 0 and c gets 1.
TEST(TagInfo, InsertChildCountsOnlyFinalCalls) {
    TRVTagInfo parent(u"ul");
    TRVTagInfo a(u"li"), b(u"li"), c(u"li");
    parent.DoOnInsertChild(&a, true);
    parent.DoOnInsertChild(&b, true);
    EXPECT_EQ(a.IndexInParent(), 0);
    EXPECT_EQ(b.IndexInParent(), 0);
    parent.DoOnInsertChild(&b, false);
    EXPECT_EQ(parent.CurrentChildIndex(), 1);
    parent.DoOnInsertChild(&c, false);
    EXPECT_EQ(c.IndexInParent(), 1);
    EXPECT_EQ(parent.CurrentChildIndex(), 2);
    TRVTagInfo orphan(u"html");
    TRVTagInfo::DoOnInsertChild(nullptr, &orphan, false);  // no parent: nothing happens
    EXPECT_EQ(orphan.IndexInParent(), 0);
}

// Handlers that replace or remove handlers (their own too) while they run: the running handler
// and the end-tag handler of the same call stay usable, and later tags see the new registrations.
TEST(HtmlReaderHandlers, HandlersReplacedOrRemovedWhileRunning) {
    struct TCase {
        // The handlers below append to one string, so Expected fixes the order of the calls as
        // well as their number.
        const char* Html;
        const char* Expected;
    };
    const TCase cases[] = {
        // an empty element's start handler removes its own registration: its end handler still runs
        {"<br><br>", "start:br end:br "},
        // a start handler replaces its own registration: the next element gets the new one
        {"<hr><hr><hr>", "start:hr end:hr new:hr new:hr "},
        // an end handler removes the handlers of another name, which then sees none
        {"<p>a</p><br><p>b</p>", "p-open p-close "},
    };
    for (const TCase& c : cases) {
        TRVHTMLReader reader;
        std::string out;
        // Captures that a freed handler would lose (the sanitizer sees a use after free).
        auto name = std::make_shared<std::string>("?");
        reader.RegisterTagHandler(
            u"br",
            [&out, name](TRVHTMLReader* R, TRVTagInfo* T) {
                *name = HtmlReaderU8(T->TagName());
                // From here on the running function is no longer registered, yet the next line
                // still uses its captures. The reader must therefore keep it alive until it
                // returns, and keep the matching end handler too. The second br finds nothing
                // registered and adds no output.
                R->UnRegisterTagHandler(u"br");
                out += "start:" + *name + " ";
            },
            [&out, name](TRVHTMLReader*, TRVTagInfo*) { out += "end:" + *name + " "; });
        reader.RegisterTagHandler(
            u"hr",
            [&out, name](TRVHTMLReader* R, TRVTagInfo* T) {
                *name = HtmlReaderU8(T->TagName());
                // The replacement has no end handler, so the second and third hr add one entry
                // each. The first hr still ends through the handler that was registered when it
                // began.
                R->RegisterTagHandler(
                    u"hr", [&out](TRVHTMLReader*, TRVTagInfo* U) { out += "new:" + HtmlReaderU8(U->TagName()) + " "; },
                    nullptr);
                out += "start:" + *name + " ";
            },
            [&out, name](TRVHTMLReader*, TRVTagInfo*) { out += "end:" + *name + " "; });
        reader.RegisterTagHandler(
            u"p", [&out](TRVHTMLReader*, TRVTagInfo*) { out += "p-open "; },
            [&out, name](TRVHTMLReader* R, TRVTagInfo*) {
                // Removing both names here silences the br and the second p that follow, which is
                // why the expected text has a single pair.
                R->UnRegisterTagHandler(u"p");
                R->UnRegisterTagHandler(u"br");
                out += "p-close ";
            });
        rtl::TMemoryStream s;
        s.Write(c.Html, Integer(std::strlen(c.Html)));
        // Writing leaves the position at the end of the stream, so without the rewind the reader
        // would find nothing to read.
        s.SetPosition(0);
        // 65001 is the code page number of UTF-8; giving it settles the encoding without a
        // declaration in the document.
        EXPECT_TRUE(reader.LoadFromStream(&s, u"", false, 65001)) << c.Html;
        EXPECT_EQ(out, c.Expected) << c.Html;
    }
}

// Character references in text decode as the entity decoder decodes each one (decimal ones are
// decoded by the text pass itself); one the decoder does not know stays as it is.
TEST(HtmlReaderText, ReferencesDecodeAsTheEntityDecoder) {
    // The numbers sit at the edges of the decoder's branches: leading zeros, 65535 and 65536 where
    // one UTF-16 unit becomes two, 1114111 and 1114112 around the last code point. #55357 and
    // #56832 are the two halves of a surrogate pair (0xD83D and 0xDE00), each tried alone.
    const char16_t* const names[] = {u"#0",       u"#65",      u"#0000065", u"#8212",   u"#55357", u"#56832",
                                     u"#65535",   u"#65536",   u"#128512",  u"#1114111", u"#1114112", u"#9999999",
                                     u"#12345678", u"#x41",    u"#X1F600",  u"#-5",     u"#+66",   u"#",
                                     u"#6a",      u"amp",      u"nbsp",     u"bogus",   u"AMP"};
    for (const char16_t* name : names) {
        const String ref = String(u"&") + name + u";";
        const String decoded = RVDecodeHTMLEntity(name);
        // An empty decode means an unknown reference, which must come out unchanged with its
        // ampersand and semicolon. The letters on both sides show that nothing next to it is
        // swallowed.
        const String expected = u"a" + (decoded.empty() ? ref : decoded) + u"b";
        String out;
        TRVTagParser::AppendDecodedText(out, u"a" + ref + u"b");
        // Compared as UTF-16: a lone surrogate must stay the same one.
        EXPECT_TRUE(out == expected) << HtmlReaderU8(name);
        // The full text pass has to agree with the plain decoding above, so the same expected
        // string serves for both.
        EXPECT_TRUE(TRVTagParser::ProcessText(u"a" + ref + u"b", true, true, false, false) == expected)
            << HtmlReaderU8(name);
    }
}
