#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "import_word/fmxRVXmlDoc.h"
#include "foundation/fmxRVClasses.h"
#include "rtl/SysUtils.h"

namespace {

// CPU time of this thread: unlike the wall clock, it does not grow when the machine is busy.
std::chrono::nanoseconds CpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

const char16_t* const MainNS = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char16_t* const DrawingNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";

const char* const Doc =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">\n"
    "  <w:body>\n"
    "    <a:tbl id=\"drawing\"/>\n"
    "    <w:tbl id=\"first\"><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>\n"
    "    <w:tbl id=\"second\"/>\n"
    "    <w:p><w:pPr><w:jc w:val=\"center\" w:empty=\"\" w:num=\"42\" w:bad=\"4x\"/></w:pPr>"
    "<w:r><w:t xml:space=\"preserve\"> </w:t><w:t>a<![CDATA[<b>]]>&amp;&#x263A;</w:t></w:r></w:p>\n"
    "    <x:other xmlns:x=\"urn:other\"><w:p xmlns:w=\"urn:redeclared\"/></x:other>\n"
    "    <plain xmlns=\"urn:default\"><inner/></plain>\n"
    "  </w:body>\n"
    "</w:document>\n";

TRVXMLNode Body(const TRVXMLDocumentRef& d) { return RVFindXMLChild(d->DocumentElement(), u"w:body", MainNS); }

}  // namespace

TEST(XmlDom, ChildLookupByNameAndNamespace) {
    auto d = RVLoadXMLDocumentFromBytes(Doc);
    TRVXMLNode body = Body(d);
    ASSERT_TRUE(body);
    struct Case {
        const char16_t* Name;
        const char16_t* NS;
        const char16_t* WantId;  // nullptr: not found
    } cases[] = {
        {u"w:tbl", MainNS, u"first"},     // the first of two matches, in document order
        {u"w:tbl", u"", u"first"},
        {u"w:tbl", DrawingNS, nullptr},   // the qualified name matches, the namespace does not
        {u"a:tbl", DrawingNS, u"drawing"},
        {u"tbl", u"", u"drawing"},        // a local name matches any prefix
        {u"tbl", MainNS, u"first"},
        {u"w:tr", u"", nullptr},          // direct children only
        {u"w:missing", u"", nullptr},
    };
    for (const Case& c : cases) {
        TRVXMLNode n = RVFindXMLChild(body, c.Name, c.NS);
        if (!c.WantId) EXPECT_FALSE(n) << rtl::ToUTF8(c.Name);
        else EXPECT_EQ(RVGetXMLAttr(n, u"id"), c.WantId) << rtl::ToUTF8(c.Name);
    }
    EXPECT_FALSE(RVFindXMLChild(TRVXMLNode(), u"w:body", u""));
    // All the names at once, in one pass over the children, in each namespace: every name finds
    // what it finds alone (the same name twice included; a match of one name does not end the
    // search for the others).
    std::vector<std::string> utf8;
    for (const Case& c : cases) utf8.push_back(rtl::ToUTF8(c.Name));
    const std::vector<std::string_view> names(utf8.begin(), utf8.end());
    for (const char16_t* ns : {MainNS, u"", DrawingNS}) {
        std::vector<TRVXMLNode> found(names.size(), body);
        RVFindXMLChildrenA(body, names, rtl::ToUTF8(ns), found);
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_TRUE(found[k] == RVFindXMLChild(body, cases[k].Name, ns)) << utf8[k] << " in " << rtl::ToUTF8(ns);
        RVFindXMLChildrenA(TRVXMLNode(), names, rtl::ToUTF8(ns), found);
        for (const TRVXMLNode& n : found) EXPECT_FALSE(n);
    }
}

TEST(XmlDom, AttributesMissingAndEmptyReadEmpty) {
    auto d = RVLoadXMLDocumentFromBytes(Doc);
    TRVXMLNode p = RVFindXMLChild(Body(d), u"w:p", MainNS);
    TRVXMLNode jc = RVFindXMLChild(RVFindXMLChild(p, u"w:pPr", MainNS), u"w:jc", MainNS);
    ASSERT_TRUE(jc);
    EXPECT_EQ(RVGetXMLAttr(jc, u"w:val"), u"center");
    EXPECT_EQ(RVGetXMLAttr(jc, u"w:empty"), u"");
    EXPECT_EQ(RVGetXMLAttr(jc, u"w:missing"), u"");
    EXPECT_EQ(RVGetXMLAttr(jc, u"val"), u"");  // attribute names are qualified, compared exactly
    EXPECT_EQ(RVGetXMLAttrInt(jc, u"w:num", 7), 42);
    EXPECT_EQ(RVGetXMLAttrInt(jc, u"w:empty", 7), 7);
    EXPECT_EQ(RVGetXMLAttrInt(jc, u"w:missing", 7), 7);
    EXPECT_EQ(RVGetXMLAttrInt(jc, u"w:bad", 7), 7);
    EXPECT_TRUE(RVHasXMLAttr(jc, "w:empty"));
    EXPECT_FALSE(RVHasXMLAttr(jc, "w:missing"));
    EXPECT_EQ(RVGetXMLAttr(TRVXMLNode(), u"w:val"), u"");
}

TEST(XmlDom, TextIsKeptUnchanged) {
    auto d = RVLoadXMLDocumentFromBytes(Doc);
    TRVXMLNode p = RVFindXMLChild(Body(d), u"w:p", MainNS);
    TRVXMLNode r = RVFindXMLChild(p, u"w:r", MainNS);
    TRVXMLNode t1 = RVFindXMLChild(r, u"w:t", MainNS);
    EXPECT_EQ(RVGetXMLText(t1), u" ");  // white-space-only text survives
    TRVXMLNode t2 = t1.NextSibling();
    EXPECT_EQ(RVGetXMLText(t2), u"a<b>&\u263A");
    EXPECT_EQ(RVGetXMLText(r), u" a<b>&\u263A");  // the node and its descendants
    TRVXMLNode tbl = RVFindXMLChild(Body(d), u"w:tbl", MainNS);
    EXPECT_EQ(RVGetXMLText(tbl), u"cell");
    EXPECT_EQ(RVGetXMLText(TRVXMLNode()), u"");
}

TEST(XmlDom, TextAndAttributesOfEveryLengthDecodeAsUtf8) {
    // Plain ASCII of every length up to a few blocks, and the same with one multi-byte
    // character at each position (in element text, in gathered text and in an attribute).
    for (size_t n = 0; n <= 40; ++n) {
        std::string ascii;
        std::u16string expected;
        for (size_t i = 0; i < n; ++i) {
            ascii += char('a' + i % 26);
            expected += char16_t(u'a' + i % 26);
        }
        for (size_t at = 0; at <= n; ++at) {
            std::string text = ascii;
            std::u16string want = expected;
            if (at < n) {
                text.replace(at, 1, "\xC3\xA9");  // U+00E9
                want[at] = u'\u00E9';
            }
            auto d = RVLoadXMLDocumentFromBytes("<r a=\"" + text + "\"><t>" + text + "</t><u>" + text + "<v/>" + text +
                                                "</u></r>");
            TRVXMLNode r = d->DocumentElement();
            EXPECT_EQ(RVGetXMLText(RVFindXMLChild(r, u"t", u"")), want) << n << " " << at;
            EXPECT_EQ(RVGetXMLText(RVFindXMLChild(r, u"u", u"")), want + want) << n << " " << at;
            EXPECT_EQ(RVGetXMLAttr(r, u"a"), want) << n << " " << at;
        }
    }
}

TEST(XmlDom, NamesNamespacesAndNodeKinds) {
    auto d = RVLoadXMLDocumentFromBytes(Doc);
    TRVXMLNode root = d->DocumentElement();
    EXPECT_EQ(RVGetXMLNodeName(root), u"w:document");
    EXPECT_EQ(RVGetXMLLocalName(root), u"document");
    EXPECT_EQ(RVGetXMLNamespaceURI(root), MainNS);
    TRVXMLNode first = RVGetXMLFirstChild(Body(d));
    ASSERT_TRUE(first);
    EXPECT_FALSE(RVIsXMLElement(first));  // the indentation before the first child
    EXPECT_EQ(RVGetXMLNodeName(first), u"");
    EXPECT_TRUE(RVIsXMLElement(first.NextSibling()));
    EXPECT_FALSE(RVIsXMLElement(TRVXMLNode()));

    TRVXMLNode other = RVFindXMLChild(Body(d), u"x:other", u"urn:other");
    ASSERT_TRUE(other);
    // A prefix redeclared below the root resolves to the nearer declaration.
    EXPECT_FALSE(RVFindXMLChild(other, u"w:p", MainNS));
    EXPECT_TRUE(RVFindXMLChild(other, u"w:p", u"urn:redeclared"));
    TRVXMLNode plain = RVFindXMLChild(Body(d), u"plain", u"urn:default");
    ASSERT_TRUE(plain);
    EXPECT_EQ(RVGetXMLNamespaceURI(RVFindXMLChild(plain, u"inner", u"")), u"urn:default");
    EXPECT_EQ(Body(d).ChildCount(), 13);  // six elements and seven runs of white space
    EXPECT_EQ(plain.Parent(), Body(d));
}

// The element test and name in one call: the qualified name of elements, "" for white space,
// text, CDATA and nil.
TEST(XmlDom, ElementNamesOfChildrenInOneCall) {
    auto d = RVLoadXMLDocumentFromBytes(Doc);
    auto names = [](const TRVXMLNode& Parent) {
        std::string dump;
        for (TRVXMLNode c = RVGetXMLFirstChild(Parent); c; c = c.NextSibling())
            dump += std::string(RVGetXMLElementNameA(c)) + "|";
        return dump;
    };
    EXPECT_EQ(names(Body(d)), "|a:tbl||w:tbl||w:tbl||w:p||x:other||plain||");
    TRVXMLNode p = RVFindXMLChild(Body(d), u"w:p", MainNS);
    TRVXMLNode r = RVFindXMLChild(p, u"w:r", MainNS);
    EXPECT_EQ(names(p), "w:pPr|w:r|");
    EXPECT_EQ(names(r), "w:t|w:t|");
    EXPECT_EQ(names(RVFindXMLChild(r, u"w:t", MainNS).NextSibling()), "|||");  // text, CDATA, text
    EXPECT_EQ(RVGetXMLElementNameA(TRVXMLNode()), "");
}

TEST(XmlDom, NodeHandlesKeepTheirDocumentAlive) {
    TRVXMLNode t;
    {
        TRVXMLDocumentRef d = RVLoadXMLDocumentFromBytes(Doc);
        TRVXMLNode tbl = RVFindXMLChild(Body(d), u"w:tbl", MainNS);
        t = RVFindXMLChild(tbl, u"w:tr", MainNS);
    }
    EXPECT_EQ(RVGetXMLText(t), u"cell");
}

TEST(XmlDom, LoadsFromAnyStreamFromItsStart) {
    TRVMemoryStream m;
    std::string bytes = "\xEF\xBB\xBF<r a=\"1\">x</r>";
    m.WriteBuffer(bytes.data(), Int64(bytes.size()));  // position at the end
    auto d = RVLoadXMLDocument(&m);
    EXPECT_EQ(RVGetXMLNodeName(d->DocumentElement()), u"r");
    rtl::TBytesStream b(bytes);
    b.SetPosition(5);
    auto d2 = RVLoadXMLDocument(&b);
    EXPECT_EQ(RVGetXMLText(d2->DocumentElement()), u"x");
}

// A part parsed where it was unpacked: the document takes the stream and reads as one parsed
// from a copy; its nodes stay valid after the stream's owner let it go; bad parts still raise.
TEST(XmlDom, PartParsedInPlaceReadsAsACopyDoes) {
    auto streamOf = [](const std::string& Bytes) {
        auto m = std::make_unique<TRVMemoryStream>();
        if (!Bytes.empty()) m->WriteBuffer(Bytes.data(), Int64(Bytes.size()));
        return m;
    };
    TRVXMLNode jc, t;
    {
        TRVXMLDocumentRef d = RVLoadXMLDocumentInPlace(streamOf(Doc));
        TRVXMLNode p = RVFindXMLChild(Body(d), u"w:p", MainNS);
        jc = RVFindXMLChild(RVFindXMLChild(p, u"w:pPr", MainNS), u"w:jc", MainNS);
        t = RVFindXMLChild(p, u"w:r", MainNS);
        EXPECT_EQ(RVGetXMLAttr(RVFindXMLChild(Body(d), u"w:tbl", MainNS), u"id"), u"first");
        EXPECT_EQ(RVGetXMLNamespaceURI(RVFindXMLChild(Body(d), u"a:tbl", DrawingNS)), DrawingNS);
    }
    EXPECT_EQ(RVGetXMLAttr(jc, u"w:val"), u"center");
    EXPECT_EQ(RVGetXMLText(t), u" a<b>&\u263A");
    EXPECT_EQ(RVGetXMLText(t), RVGetXMLText(RVFindXMLChild(RVFindXMLChild(Body(RVLoadXMLDocumentFromBytes(Doc)),
        u"w:p", MainNS), u"w:r", MainNS)));
    EXPECT_EQ(RVGetXMLText(RVLoadXMLDocumentInPlace(streamOf("\xEF\xBB\xBF<r>x</r>"))->DocumentElement()), u"x");
    for (const char* bad : {"", "   ", "<a>", "<a></b>", "not xml"})
        EXPECT_THROW(RVLoadXMLDocumentInPlace(streamOf(bad)), rtl::Exception) << bad;
    EXPECT_THROW(RVLoadXMLDocumentInPlace(nullptr), rtl::Exception);
    std::string deep;
    for (int i = 0; i <= RVXMLMaxDepth; ++i) deep += "<a>";
    for (int i = 0; i <= RVXMLMaxDepth; ++i) deep += "</a>";
    EXPECT_THROW(RVLoadXMLDocumentInPlace(streamOf(deep)), ERVXMLError);
}

TEST(XmlDom, MalformedPartsRaise) {
    for (const char* bad : {"", "   ", "<a>", "<a></b>", "not xml", "<a><!-- </a>",
                            "<?xml version=\"1.0\"?>"}) {
        EXPECT_THROW(RVLoadXMLDocumentFromBytes(bad), rtl::Exception) << bad;
    }
}

TEST(XmlSafety, BillionLaughsDoesNotExpand) {
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        doc += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) doc += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        doc += "\">";
    }
    doc += "]><lolz>&lol9;</lolz>";
    auto t0 = CpuNow();
    TRVUnicodeString text;
    try {
        auto d = RVLoadXMLDocumentFromBytes(doc);
        text = RVGetXMLText(d->DocumentElement());
    } catch (const rtl::Exception&) {
    }
    EXPECT_LT(text.size(), 100u);
    EXPECT_EQ(text.find(u"lollol"), TRVUnicodeString::npos);
    EXPECT_LT(CpuNow() - t0, std::chrono::milliseconds(500));
}

TEST(XmlSafety, ExternalEntityIsNeverRead) {
    auto path = std::filesystem::temp_directory_path() / ("rvxml_secret_" + std::to_string(::getpid()));
    {
        std::ofstream(path) << "SECRET-CONTENT";
    }
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + path.string() +
                      "\">]><r>&x;</r>";
    TRVUnicodeString text;
    try {
        auto d = RVLoadXMLDocumentFromBytes(doc);
        text = RVGetXMLText(d->DocumentElement());
    } catch (const rtl::Exception&) {
    }
    EXPECT_EQ(text.find(u"SECRET"), TRVUnicodeString::npos);
    std::filesystem::remove(path);
}

TEST(XmlSafety, NestingDepthIsBounded) {
    // The bound holds whether namespaces are declared nowhere, on the root alone, on an inner
    // element, or "xmlns" only shows in the text.
    struct Case {
        const char* Name;
        const char* RootAttrs;
        const char* InnerAttrs;
        const char* Text;
    } cases[] = {
        {"no declarations", "", "", "x"},
        {"declarations on the root", " xmlns=\"urn:d\" xmlns:p=\"urn:p\"", "", "x"},
        {"a declaration on an inner element", "", " xmlns:q=\"urn:q\"", "x"},
        {"xmlns in the text", " xmlns:p=\"urn:p\"", "", "xmlns"},
    };
    for (const Case& c : cases) {
        auto nested = [&c](int depth) {
            std::string s;
            for (int i = 0; i < depth; ++i) s += std::string("<e") + (i == 0 ? c.RootAttrs : i == 2 ? c.InnerAttrs : "") + ">";
            s += c.Text;
            for (int i = 0; i < depth; ++i) s += "</e>";
            return s;
        };
        auto ok = RVLoadXMLDocumentFromBytes(nested(RVXMLMaxDepth));
        EXPECT_EQ(RVGetXMLText(ok->DocumentElement()), rtl::UTF8DecodeLenient(c.Text)) << c.Name;
        EXPECT_THROW(RVLoadXMLDocumentFromBytes(nested(RVXMLMaxDepth + 1)), ERVXMLError) << c.Name;
        auto t0 = CpuNow();
        EXPECT_THROW(RVLoadXMLDocumentFromBytes(nested(100000)), ERVXMLError) << c.Name;
        EXPECT_LT(CpuNow() - t0, std::chrono::seconds(1)) << c.Name;
    }
    // A deep element after the tree came back up is found too; comments and text at the
    // deepest level allowed are not elements.
    std::string wide = "<r><a/><!-- c -->";
    for (int i = 1; i < RVXMLMaxDepth; ++i) wide += "<e>";
    wide += "t<!-- c --><?pi x?>";
    for (int i = 1; i < RVXMLMaxDepth; ++i) wide += "</e>";
    std::string deeper;
    for (int i = 0; i < RVXMLMaxDepth; ++i) deeper += "<e>";
    for (int i = 0; i < RVXMLMaxDepth; ++i) deeper += "</e>";
    EXPECT_NO_THROW(RVLoadXMLDocumentFromBytes(wide + "</r>"));
    EXPECT_THROW(RVLoadXMLDocumentFromBytes(wide + deeper + "</r>"), ERVXMLError);
}

TEST(XmlDom, NamespacesResolveWhereverTheyAreDeclared) {
    // Declared on the root only, on the root and below it, or on the root with "xmlns" in the
    // text: every element resolves to the declaration in scope, parsed from a copy or in place.
    struct Case {
        const char* Name;
        const char* Xml;
        const char16_t* Expected;  // the namespaces of the root's children and grandchildren
    } cases[] = {
        {"root only", "<w:d xmlns:w=\"urn:w\" xmlns=\"urn:d\"><w:p><a/></w:p><q/><x:z/></w:d>",
         u"urn:w urn:d urn:d  "},
        {"redeclared below", "<w:d xmlns:w=\"urn:w\" xmlns=\"urn:d\"><w:p xmlns:w=\"urn:v\"><w:a/></w:p><q/></w:d>",
         u"urn:v urn:v urn:d "},
        {"xmlns in the text", "<w:d xmlns:w=\"urn:w\"><w:p>xmlns<b/></w:p><c/></w:d>", u"urn:w   "},
    };
    for (const Case& c : cases)
        for (bool inPlace : {false, true}) {
            TRVXMLDocumentRef d;
            if (inPlace) {
                auto m = std::make_unique<TRVMemoryStream>();
                m->WriteBuffer(c.Xml, Int64(std::strlen(c.Xml)));
                d = RVLoadXMLDocumentInPlace(std::move(m));
            } else {
                d = RVLoadXMLDocumentFromBytes(c.Xml);
            }
            TRVUnicodeString got;
            for (TRVXMLNode n = RVGetXMLFirstChild(d->DocumentElement()); n; n = n.NextSibling()) {
                if (!RVIsXMLElement(n)) continue;
                got += RVGetXMLNamespaceURI(n) + u" ";
                for (TRVXMLNode g = RVGetXMLFirstChild(n); g; g = g.NextSibling())
                    if (RVIsXMLElement(g)) got += RVGetXMLNamespaceURI(g) + u" ";
            }
            EXPECT_EQ(got, c.Expected) << c.Name << (inPlace ? " in place" : "");
        }
}

TEST(XmlDom, AnIdleProcessKeepsLittleOfTheParsedTrees) {
    // A tree of many megabytes: within a session its memory is kept for the next parse; when
    // the session ends, and whenever none is open, no more than the idle allowance stays.
    std::string big = "<r>";
    for (int i = 0; i < 200000; ++i) big += "<e a=\"1\"><f/></e>";
    big += "</r>";
    {
        TRVXMLParseSession session;
        RVLoadXMLDocumentFromBytes(big);
        EXPECT_GT(RVXMLKeptParseBytes(), RVXMLIdleKeptParseBytes());
        {
            TRVXMLParseSession nested;
            RVLoadXMLDocumentFromBytes("<r/>");
        }
        EXPECT_GT(RVXMLKeptParseBytes(), RVXMLIdleKeptParseBytes());  // an outer session is still open
    }
    EXPECT_LE(RVXMLKeptParseBytes(), RVXMLIdleKeptParseBytes());
    RVLoadXMLDocumentFromBytes(big);
    EXPECT_LE(RVXMLKeptParseBytes(), RVXMLIdleKeptParseBytes());
    // A tree that outlives its session goes the same way when it is freed.
    TRVXMLDocumentRef kept;
    {
        TRVXMLParseSession session;
        kept = RVLoadXMLDocumentFromBytes(big);
    }
    kept.reset();
    EXPECT_LE(RVXMLKeptParseBytes(), RVXMLIdleKeptParseBytes());
}

TEST(XmlSafety, ManyNamespaceDeclarationsStayLinear) {
    // 5,000 prefixes declared on the root and 50,000 elements: every look-up costs the same.
    std::string s = "<r";
    for (int i = 0; i < 5000; ++i) s += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    s += ">";
    for (int i = 0; i < 50000; ++i) s += "<p" + std::to_string(i % 5000) + ":e xmlns:q=\"urn:q\"/>";
    s += "</r>";
    auto t0 = CpuNow();
    auto d = RVLoadXMLDocumentFromBytes(s);
    int found = 0;
    for (TRVXMLNode n = RVGetXMLFirstChild(d->DocumentElement()); n; n = n.NextSibling())
        if (RVGetXMLNamespaceURI(n).size() > 4) ++found;
    EXPECT_EQ(found, 50000);
    EXPECT_LT(CpuNow() - t0, std::chrono::seconds(2));
}
