// The DOCX writer: the OOXML helpers as tables, the package (every part well formed, every
// relationship target present, every entry typed, numbering ids that agree between parts),
// small goldens of styles.xml and numbering.xml, the body (paragraphs, runs, links, bookmarks,
// breaks, direction), headers of another style sheet through the viewer control, and readers
// that are not ours: unzip -t and LibreOffice, which must show the document's text.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <zlib.h>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSavingData.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVZip.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestFailureMode.h"
#include "support/RVTestOutside.h"
#include "startup/fmxRVStartup.h"
#include "tables/fmxRVTable.h"

namespace fs = std::filesystem;

namespace {

// Registers the item kinds the documents use unless another test did; undoes only its own.
class DocxItemKinds {
public:
    // The first three kinds are registered unconditionally. For notes a trial item is created: no
    // item means the kind is unknown, so this object registers it and remembers to undo that. The
    // trial item is deleted at the end of the constructor.
    DocxItemKinds() {
        fmxRVMarkerInitialization();
        fmxRVItemGraphicInitialization();
        fmxRVItemBreaksInitialization();
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwnNotes = true;
        }
    }
    ~DocxItemKinds() {
        if (FOwnNotes) fmxRVNoteFinalization();
    }

private:
    // Stays false when notes were registered before, so the destructor does not take them away
    // from whoever did it.
    bool FOwnNotes = false;
};

// Copies the whole content of a memory stream, wherever its position is. A stream of another class
// gives an empty string, which then fails the checks of the caller.
std::string DocxBytes(const rtl::TStream& S) {
    auto& m = const_cast<rtl::TStream&>(S);
    auto* mem = dynamic_cast<rtl::TMemoryStream*>(&m);
    return mem ? std::string(static_cast<const char*>(mem->Memory()), static_cast<size_t>(mem->Size())) : std::string();
}

// The entries of a package in order, read back by our unpacker.
struct TDocxPackageDump {
    // Kept beside the map because it preserves the order and shows a name that occurs twice, which
    // the map would fold into one entry.
    std::vector<std::string> Names;
    std::map<std::string, std::string> Parts;
};

// If the package cannot be opened the result is empty, and CheckDocxPackage stops at the missing
// content types. An entry that cannot be extracted gets the text "<missing>", which is neither a
// proper declaration nor well formed XML.
TDocxPackageDump UnpackDocx(const std::string& Zip) {
    TDocxPackageDump p;
    rtl::TBytesStream in(Zip);
    TRVZipUnpacker u;
    if (!u.OpenZipStream(&in)) return p;
    for (Integer i = 0; i < u.FileCount(); ++i) {
        const std::string name = u.GetFileNames(i);
        p.Names.push_back(name);
        std::unique_ptr<TRVMemoryStream> data = u.ExtractFileByIndex(i);
        p.Parts[name] = data ? std::string(static_cast<const char*>(data->Memory()), static_cast<size_t>(data->Size()))
                             : std::string("<missing>");
    }
    return p;
}

// The exact first bytes expected of the XML parts, with the CR LF after the declaration.
const std::string kDocxDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// The folder of a part name ("word/" for "word/document.xml").
std::string DocxFolderOf(const std::string& Name) {
    // The slash is kept so that a relative target can be appended directly; a name without a
    // folder gives an empty string.
    const size_t p = Name.rfind('/');
    return p == std::string::npos ? std::string() : Name.substr(0, p + 1);
}

// The invariants every package we write keeps.
void CheckDocxPackage(const TDocxPackageDump& P) {
    // Checks what holds for a package whatever the document contains: unique names, a content type
    // per part, well formed XML and no reference to a part that is absent.
    std::set<std::string> seen;
    for (const std::string& n : P.Names) EXPECT_TRUE(seen.insert(n).second) << "duplicate entry " << n;
    // A failed ASSERT leaves this function but not the test that called it, so a caller goes on
    // with its own expectations.
    ASSERT_TRUE(P.Parts.count("[Content_Types].xml"));
    pugi::xml_document types;
    ASSERT_TRUE(types.load_string(P.Parts.at("[Content_Types].xml").c_str()));
    std::set<std::string> defaults, overrides;
    // The types part covers a part in two ways: by extension without the dot, or by its full name
    // with a slash in front. The two sets keep these spellings.
    for (pugi::xml_node d : types.child("Types").children("Default")) defaults.insert(d.attribute("Extension").value());
    for (pugi::xml_node o : types.child("Types").children("Override")) overrides.insert(o.attribute("PartName").value());
    for (const auto& [name, data] : P.Parts) {
        SCOPED_TRACE(name);
        // The last dot counts, so "_rels/.rels" has the extension "rels" just as
        // "word/_rels/document.xml.rels" does.
        const size_t dot = name.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
        EXPECT_TRUE(defaults.count(ext) || overrides.count("/" + name)) << "no content type for " << name;
        // Media files need a content type and nothing more; the tests below are for text parts.
        if (ext != "xml" && ext != "rels") continue;
        EXPECT_EQ(data.compare(0, kDocxDecl.size(), kDocxDecl), 0) << data.substr(0, 80);
        // The search starts behind the declaration's own line end, so the rest of the part must be
        // a single line.
        EXPECT_EQ(data.find('\n', kDocxDecl.size()), std::string::npos) << "line break after the declaration";
        pugi::xml_document x;
        EXPECT_TRUE(x.load_string(data.c_str())) << data.substr(0, 200);
        if (ext == "rels") {
            // Targets are relative to the folder of the part that owns the relationships, which is
            // one level above "_rels". For "word/_rels/document.xml.rels" the folder is
            // "word/_rels/", without its slash "word/_rels", and the folder of that is "word/".
            // The relationships of the package itself start at the root.
            const std::string base = name == "_rels/.rels" ? "" : DocxFolderOf(DocxFolderOf(name).substr(0, DocxFolderOf(name).size() - 1)) ;
            for (pugi::xml_node r : x.child("Relationships").children("Relationship")) {
                // External targets are addresses outside the package, so there is no part to look
                // for.
                if (std::string(r.attribute("TargetMode").value()) == "External") continue;
                const std::string target = base + r.attribute("Target").value();
                EXPECT_TRUE(P.Parts.count(target)) << "relationship to a missing part " << target;
            }
        }
    }
    // The reverse direction: an override must not name a part that was left out. The leading slash
    // is cut off, since entry names have none.
    for (const std::string& o : overrides) EXPECT_TRUE(P.Parts.count(o.substr(1))) << "override of a missing part " << o;
}

// A missing part gives an empty document. Queries on it find no node and yield empty strings, so a
// test fails on the comparison instead of crashing.
pugi::xml_document ParseDocxPart(const TDocxPackageDump& P, const std::string& Name) {
    pugi::xml_document x;
    auto it = P.Parts.find(Name);
    if (it != P.Parts.end()) x.load_string(it->second.c_str());
    return x;
}

// Joins the texts of the paragraphs directly below the body with bars; "Hello" and "World" give
// "Hello|World". Runs inside links are included, paragraphs in table cells are not. Empty
// paragraphs at the start leave no bar, because a bar is added only when there is text before it.
std::string DocxBodyTexts(const pugi::xml_document& X) {
    std::string r;
    for (pugi::xpath_node p : X.select_nodes("//w:body/w:p")) {
        if (!r.empty()) r += "|";
        for (pugi::xpath_node t : p.node().select_nodes(".//w:t")) r += t.node().text().get();
    }
    return r;
}

// Asks the shell whether it can find the program; its exit status is 0 if so.
bool DocxHasProgram(const char* Name) {
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

// Turns the wait status of the shell into the exit code. A shell that could not be started or was
// ended by a signal gives -1, which no exit code can be.
int DocxRun(const std::string& Command) {
    const int r = std::system(Command.c_str());
    return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

struct DocxTempDir {
    DocxTempDir() {
        // Has to be a writable array, since mkdtemp replaces the six X in place by the name it
        // chose.
        char tmpl[] = "/tmp/docxwriteXXXXXX";
        Path = mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
    }
    ~DocxTempDir() {
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not end the program from a destructor.
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
    fs::path Path;
};

// Indexes of the text styles that SetUp prepares; the plain one is used as it comes.
enum : Integer { tsPlainDocx, tsBoldDocx, tsLinkDocx, tsRtlDocx };

class DocxWrite : public ::testing::Test {
public:
    // Fills the style lists up to the needed count and keeps the styles a new sheet may have, so
    // the defaults written to styles.xml are those of the library. The document is created last
    // because it takes a pointer to the sheet.
    void SetUp() override {
        style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 4) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
        style->TextStyles()->GetItem(tsBoldDocx)->SetStyle(fmx::TFontStyles{fmx::fsBold});
        style->TextStyles()->GetItem(tsLinkDocx)->SetJump(true);
        style->TextStyles()->GetItem(tsLinkDocx)->SetColor(0xFF0000FFu);
        style->TextStyles()->GetItem(tsRtlDocx)->SetBiDiMode(rvbdRightToLeft);
        style->ParaStyles()->GetItem(1)->SetAlignment(rvaCenter);
        doc = std::make_unique<rvtest::TRVTestRootData>(style.get());
    }
    // Starts a new paragraph; More continues it, as a paragraph number of -1 means no new
    // paragraph.
    void Para(const char16_t* s, Integer styleNo = tsPlainDocx, Integer paraNo = 0) {
        doc->AddNLW(s, styleNo, paraNo, TRVTag(), false);
    }
    // The tag is the link target when the style is a jump, and a leading "#" makes it a link to a
    // bookmark.
    void More(const char16_t* s, Integer styleNo = tsPlainDocx, const char16_t* tag = u"") {
        doc->AddNLW(s, styleNo, -1, tag, false);
    }
    // Adds the marker that opens the paragraph and then its text. The paragraph number is set
    // before the marker is inserted, and the notification comes after, because it needs the index.
    // With reset the numbering starts again at startFrom.
    void ListItem(Integer listNo, Integer level, bool reset, Integer startFrom, const char16_t* s) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(doc.get(), listNo, level, startFrom, reset);
        m->ParaNo = 0;
        doc->AddItem(TRVUnicodeString(), m);
        doc->DoOnAddSpecialItem(doc->ItemCount() - 1);
        More(s);
    }
    // Lists are named by their place on the sheet, so the order of the calls decides the numbers
    // that ListItem takes. The numbered levels share the pattern for the number of level 0, the
    // inner ones too.
    TRVListInfo* AddList(std::initializer_list<TRVListType> Types) {
        TRVListInfo* list = style->ListStyles()->Add();
        for (TRVListType t : Types) {
            TRVListLevel* l = list->Levels()->Add();
            l->SetListType(t);
            l->SetFormatString(t == rvlstBullet ? u"\u00b7" : u"%0:s.");
            l->SetLeftIndent(24);
        }
        return list;
    }
    // Takes a reference to an array of exactly six slots, so a shorter array does not compile. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string Save(TCustomRVData* const (&HF)[6], TRVColor Color = 0xFFFFFFFFu) {
        TRVMemoryStream m;
        EXPECT_TRUE(RVSaveDocXPackage(doc.get(), &m, false, Color, nullptr, HF));
        return DocxBytes(m);
    }
    std::string Save() {
        TCustomRVData* none[6] = {};
        return Save(none);
    }
    // A list whose levels have these types, patterns and start values, one item of it saved:
    // the nine w:lvl elements of its abstract numbering (kept in numbering).
    struct TLevel {
        TRVListType Type;
        const char16_t* Pattern;
        // Lets a test that has no interest in start values leave them out.
        Integer StartFrom = 1;
    };
    // Must be called while the sheet has no lists, as the saved item names list 0. Give it more
    // than one level: a list with a single level is written with one w:lvl and not filled up to
    // nine.
    pugi::xpath_node_set SavedListLevels(const std::vector<TLevel>& Levels) {
        TRVListInfo* list = style->ListStyles()->Add();
        for (const TLevel& v : Levels) {
            TRVListLevel* l = list->Levels()->Add();
            l->SetListType(v.Type);
            l->SetFormatString(v.Pattern);
            l->SetStartFrom(v.StartFrom);
        }
        ListItem(0, 0, false, 1, u"x");
        // The parsed part is copied into the member because the returned node set merely points
        // into it; a local document would be gone when the caller reads the nodes.
        numbering.reset(ParseDocxPart(UnpackDocx(Save()), "word/numbering.xml"));
        pugi::xpath_node_set lvls = numbering.select_nodes("//w:abstractNum/w:lvl");
        EXPECT_EQ(lvls.size(), 9u);
        return lvls;
    }
    pugi::xml_document numbering;

    // Declared before the sheet and the document, so the item kinds are registered before items
    // are made and withdrawn after the document is destroyed.
    DocxItemKinds kinds;
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<rvtest::TRVTestRootData> doc;
};

}  // namespace

// ---------------------------------------------------------------- helpers

TEST(DocxHelpers, EscapingAndTagTable) {
    struct Case {
        std::string got, want;
    };
    // Characters that XML forbids, such as U+0007 and U+FFFF, turn into "?", while tabs stay. The
    // flag of the link encoder tells whether the target is encoded already: false turns "%" into
    // "%25", true leaves "%20" alone. Opaque black becomes "auto" in the tag, and an unknown
    // namespace prefix such as "zz" is skipped.
    const Case cases[] = {
        {RVEncodeOOXMLStr(u"a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;"},
        {RVEncodeOOXMLStr(u"x\u0007y\uFFFFz\tw"), "x?y?z\tw"},
        {RVEncodeOOXMLStr(u"caf\u00e9"), "caf\xC3\xA9"},
        {RVEncodeOOXMLMultiLineStr(u"a\tb\nc\rd\u000Be\"f"), "a\tb\nc\rd?e\"f"},
        {RVEncodeOOXMLHyperlinkTarget(u"http://x.org/a b%c+d", false), "http://x.org/a%20b%25c%2Bd"},
        {RVEncodeOOXMLHyperlinkTarget(u"http://x.org/a b%20c", true), "http://x.org/a%20b%20c"},
        {RVEncodeOOXMLHyperlinkTarget(u"http://x.org/?a=1&b=2", false), "http://x.org/?a=1&amp;b=2"},
        {RVGetOOXMLColorValTag("color", 0xFF000000u), "<w:color w:val=\"auto\"/>"},
        {RVGetOOXMLColorValTag("color", 0xFFFF0000u), "<w:color w:val=\"FF0000\"/>"},
        {RVGetOOXMLColor(0, false), "000000"},
        {RVGetOOXMLOnOffTag("b", true), "<w:b/>"},
        {RVGetOOXMLOnOffTag("b", false), "<w:b w:val=\"0\"/>"},
        {RVEscapeXMLStrW(u"<\u0001>") == u"&lt;?&gt;" ? "ok" : "bad", "ok"},
        {RVGetOOXMLNamespaces({"w", "zz", "r"}),
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""},
        {RVGetOOXMLNamespaces({"mc", "ve"}),
            "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
            "xmlns:ve=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The attribute that preserves blanks is written when the text begins or ends with one; a
    // blank in the middle does not call for it.
    const std::pair<const char*, const char*> elements[] = {
        {"", "<w:t></w:t>"},
        {" a", "<w:t xml:space=\"preserve\"> a</w:t>"},
        {"a ", "<w:t xml:space=\"preserve\">a </w:t>"},
        {"a b", "<w:t>a b</w:t>"},
    };
    for (auto [text, want] : elements) {
        TRVMemoryStream m;
        RVWriteOOXMLTextElement(&m, "w:t", text);
        EXPECT_EQ(DocxBytes(m), want);
    }
}

// With false the function writes just what differs from the defaults; with true it writes the
// switched-off properties as well, so that nothing is inherited.
TEST(DocxHelpers, MarkerFontProperties) {
    TRVMarkerFont f;
    f.SetName(u"Arial");
    f.SetFontSize(10);
    // Arial at 10 points is taken as the default, hence the empty result.
    EXPECT_EQ(RVGetOOXMLMarkerFontProps(&f, false), "");
    f.SetName(u"Symbol");
    f.SetStyle(fmx::TFontStyles{fmx::fsBold});
    // The comparison is character by character, including the blank in "w:cs =", so a change to
    // that spelling has to be made here and in the golden of styles.xml as well.
    EXPECT_EQ(RVGetOOXMLMarkerFontProps(&f, false),
        "<w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:cs =\"Symbol\" w:eastAsia=\"Symbol\"/><w:b/>");
    f.SetFontSize(10.5f);
    // Sizes are written in half points: 10.5 points give 21.
    EXPECT_EQ(RVGetOOXMLMarkerFontProps(&f, true),
        "<w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\" w:cs =\"Symbol\" w:eastAsia=\"Symbol\"/><w:b/>"
        "<w:i w:val=\"0\"/><w:strike w:val=\"0\"/><w:sz w:val=\"21\"/><w:color w:val=\"auto\"/><w:u w:val=\"none\"/>");
}

// ---------------------------------------------------------------- the package

TEST_F(DocxWrite, MinimalDocumentHasExactlyTheListedParts) {
    Para(u"Hello");
    Para(u"World", tsBoldDocx, 1);
    const TDocxPackageDump p = UnpackDocx(Save());
    CheckDocxPackage(p);
    // Compares the order too, not just the set: the content types come last, after the parts they
    // describe.
    EXPECT_EQ(p.Names, (std::vector<std::string>{"word/settings.xml", "word/document.xml", "word/fontTable.xml",
                           "word/styles.xml", "word/_rels/document.xml.rels", "_rels/.rels", "[Content_Types].xml"}));
    const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
    EXPECT_EQ(DocxBodyTexts(d), "Hello|World");
    EXPECT_EQ(d.select_nodes("//w:body/w:p").size(), 2u);
    // The second paragraph uses paragraph style 1, which is centred, and the bold text style; both
    // must appear as direct formatting.
    EXPECT_TRUE(d.select_node("//w:p[2]/w:pPr/w:jc[@w:val='center']"));
    EXPECT_TRUE(d.select_node("//w:p[2]/w:r/w:rPr/w:b"));
    // Without style templates styles.xml holds the defaults and the "Normal" style.
    EXPECT_EQ(p.Parts.at("word/styles.xml"),
        kDocxDecl + "<w:styles xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:docDefaults><w:pPrDefault>"
                "<w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
                "<w:widowControl w:val=\"0\"/></w:pPr></w:pPrDefault><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" "
                "w:hAnsi=\"Arial\" w:cs =\"Arial\" w:eastAsia=\"Arial\"/><w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/>"
                "</w:rPr></w:rPrDefault>"
                "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name "
                "w:val=\"Normal\"/><w:qFormat/></w:style></w:styles>");
    // The same document gives the same bytes (fixed time stamps).
    EXPECT_EQ(Save(), Save());
}

TEST_F(DocxWrite, StylesWithAParagraphAndTextTemplate) {
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    // Templates 0 to 2 are for paragraphs alone. Number 3 serves paragraphs and text, so it has to
    // be written as two linked styles.
    for (Integer i = 0; i < 4; ++i) {
        TRVStyleTemplate* t = templates->Add();
        t->SetKind(i == 3 ? rvstkParaText : rvstkPara);
        t->SetName(i == 3 ? u"Heading" : u"Para " + rtl::IntToStr(i));
    }
    // Without this switch the templates on the sheet would not be used for the document.
    doc->Props.UseStyleTemplates = true;
    Para(u"text");
    const TDocxPackageDump p = UnpackDocx(Save());
    CheckDocxPackage(p);
    const pugi::xml_document st = ParseDocxPart(p, "word/styles.xml");
    // The style ids are the template numbers, and the character half of a double template has a
    // "c" in front. The two halves name each other: "3" links to "c3" and back.
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='3']/w:link").node().attribute("w:val").value(), "c3");
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='c3']/w:link").node().attribute("w:val").value(), "3");
    // The character half needs a name of its own, because style names are unique in a document.
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='c3']/w:name").node().attribute("w:val").value(), "Heading Text");
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='c3']/w:basedOn").node().attribute("w:val").value(), "def");
    // The default character style comes right before the first template that is not paragraph-only.
    std::vector<std::string> ids;
    // Collects the ids in document order, as the place of "def" is part of what is tested.
    for (pugi::xpath_node x : st.select_nodes("//w:style")) ids.push_back(x.node().attribute("w:styleId").value());
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "1", "2", "def", "3", "c3"}));
}

// Follows the numbering ids through two parts: the body refers to w:num elements, and these refer
// to the abstract lists made from the style sheet.
TEST_F(DocxWrite, ListsNumberingAndOverridesAgree) {
    AddList({rvlstBullet});
    AddList({rvlstDecimal, rvlstBullet});
    ListItem(0, 0, false, 1, u"bullet");
    ListItem(1, 0, false, 1, u"one");
    // A restart cannot be expressed in the paragraph itself, so it takes a new w:num of the same
    // list with a start override, here number 3 starting at 5.
    ListItem(1, 0, true, 5, u"five");
    ListItem(1, 0, true, 7, u"seven");
    // Has no restart and a deeper level, and goes back to the list's own w:num 2, not to the one
    // of the last restart.
    ListItem(1, 1, false, 1, u"inner");
    const TDocxPackageDump p = UnpackDocx(Save());
    CheckDocxPackage(p);
    const pugi::xml_document n = ParseDocxPart(p, "word/numbering.xml");
    // A list with one level is written as such, while one with more levels is filled up to nine,
    // as the next checks show.
    EXPECT_STREQ(n.select_node("//w:abstractNum[@w:abstractNumId='0']/w:multiLevelType").node().attribute("w:val").value(),
        "singleLevel");
    EXPECT_EQ(n.select_nodes("//w:abstractNum[@w:abstractNumId='0']/w:lvl").size(), 1u);
    EXPECT_STREQ(n.select_node("//w:abstractNum[@w:abstractNumId='1']/w:multiLevelType").node().attribute("w:val").value(),
        "hybridMultilevel");
    EXPECT_EQ(n.select_nodes("//w:abstractNum[@w:abstractNumId='1']/w:lvl").size(), 9u);
    // The pattern "%0:s." counts levels from 0 and the DOCX text counts them from 1, so the result
    // is "%1.".
    EXPECT_STREQ(n.select_node("//w:abstractNum[@w:abstractNumId='1']/w:lvl[1]/w:lvlText").node().attribute("w:val").value(),
        "%1.");
    // w:num 1 for list 0, 2 for list 1, then 3 and 4 for the two restarts of list 1.
    EXPECT_EQ(n.select_nodes("//w:num").size(), 4u);
    // The second restart has the start value 7; the override belongs to w:num 4 and leaves the
    // other numberings alone.
    EXPECT_STREQ(n.select_node("//w:num[@w:numId='4']/w:lvlOverride/w:startOverride").node().attribute("w:val").value(),
        "7");
    const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
    std::vector<std::string> ids;
    for (pugi::xpath_node x : d.select_nodes("//w:numPr/w:numId")) ids.push_back(x.node().attribute("w:val").value());
    // One id per list paragraph in body order. The last one returns to 2.
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "2"}));
    std::set<std::string> defined;
    for (pugi::xpath_node x : n.select_nodes("//w:num")) defined.insert(x.node().attribute("w:numId").value());
    // An id used in the body without a definition would leave a paragraph without its number in a
    // reader.
    for (const std::string& id : ids) EXPECT_TRUE(defined.count(id)) << id;
    EXPECT_EQ(DocxBodyTexts(d), "bullet|one|five|seven|inner");
}

TEST_F(DocxWrite, LevelTextWithAStrayPercentIsWrittenLiterally) {
    TRVListInfo* list = AddList({rvlstDecimal});
    // The percent sign after 100 is followed by a blank and so begins no placeholder. It has to
    // stay while "%0:s" next to it is translated.
    list->Levels()->GetItem(0)->SetFormatString(u"100% %0:s)");
    ListItem(0, 0, false, 1, u"x");
    const TDocxPackageDump p = UnpackDocx(Save());
    const pugi::xml_document n = ParseDocxPart(p, "word/numbering.xml");
    EXPECT_STREQ(n.select_node("//w:lvl/w:lvlText").node().attribute("w:val").value(), "100% %1)");
}

// Level texts as the marker formatter reads them: a bare "%s" is the next argument (the first is
// level 0), "%N:s" names level N; DOCX numbers levels from 1. The format, start value and restart
// flag of every level go along.
TEST_F(DocxWrite, LevelTextsTakeTheDocxPlaceholders) {
    // One row is one level of a single list, so the row number is the level's index.
    struct Case {
        TRVListType Type;
        const char16_t* Pattern;
        Integer StartFrom;
        const char* NumFmt;
        const char* LvlText;
    };
    // An explicit index also sets where the bare ones go on: "%0:s.%s.%s" names levels 0, 1 and 2
    // and gives "%1.%2.%3". A doubled percent sign becomes a single one. Index 9 lies beyond the
    // nine levels and gives "?", and the "%3:s" after it still becomes "%4". The letter may be a
    // capital.
    const Case cases[] = {
        {rvlstDecimal, u"%s.", 1, "decimal", "%1."},
        {rvlstLowerAlpha, u"%1:s.", 1, "lowerLetter", "%2."},
        {rvlstLowerRoman, u"%2:S)", 3, "lowerRoman", "%3)"},
        {rvlstDecimal, u"%0:s.%s.%s", 1, "decimal", "%1.%2.%3"},
        {rvlstUpperAlpha, u"(%s) 50%%", 2, "upperLetter", "(%1) 50%"},
        {rvlstUpperRoman, u"%9:s-%3:s", 1, "upperRoman", "?-%4"},
        {rvlstDecimalLeadingZero, u"%s", 1, "decimalZero", "%1"},
        {rvlstBullet, u"\u2022", 1, "bullet", "\xE2\x80\xA2"},
    };
    std::vector<TLevel> levels;
    for (const Case& c : cases) levels.push_back({c.Type, c.Pattern, c.StartFrom});
    const pugi::xpath_node_set lvls = SavedListLevels(levels);
    // Stops the test before the loop indexes into a shorter node set.
    ASSERT_EQ(lvls.size(), 9u);
    // Eight rows are compared with nine levels; the ninth was added by the writer to fill up the
    // list.
    for (size_t i = 0; i < std::size(cases); ++i) {
        pugi::xml_node lvl = lvls[i].node();
        EXPECT_STREQ(lvl.child("w:numFmt").attribute("w:val").value(), cases[i].NumFmt) << i;
        EXPECT_STREQ(lvl.child("w:lvlText").attribute("w:val").value(), cases[i].LvlText) << i;
        // Bullets have no number to start from, so their start value is not looked at.
        if (cases[i].Type != rvlstBullet)
            EXPECT_EQ(lvl.child("w:start").attribute("w:val").as_int(), cases[i].StartFrom) << i;
    }
}

// A level whose marker shows nothing (an empty pattern) is followed by nothing: readers put a tab
// after an empty number as after any other, which moved the text to the next tab stop. Levels
// that show something keep the tab.
TEST_F(DocxWrite, LevelsThatShowNothingHaveNothingAfterThem) {
    // Covers numbered and bullet levels, each with an empty pattern and with a visible one.
    struct Case {
        TRVListType Type;
        const char16_t* Pattern;
        bool Nothing;
    };
    const Case cases[] = {
        {rvlstDecimal, u"", true},
        {rvlstBullet, u"", true},
        {rvlstDecimal, u"%0:s.", false},
        {rvlstBullet, u"\u2022", false},
    };
    std::vector<TLevel> levels;
    // The start value is left at its default of 1.
    for (const Case& c : cases) levels.push_back({c.Type, c.Pattern});
    const pugi::xpath_node_set lvls = SavedListLevels(levels);
    ASSERT_EQ(lvls.size(), 9u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        pugi::xml_node lvl = lvls[i].node();
        // A level that keeps the tab has no w:suff at all; the query for it then gives an empty
        // string, which is the value expected here.
        EXPECT_STREQ(lvl.child("w:suff").attribute("w:val").value(), cases[i].Nothing ? "nothing" : "") << i;
        // The schema's order: the suffix before the level text.
        if (cases[i].Nothing) EXPECT_EQ(lvl.child("w:suff").next_sibling(), lvl.child("w:lvlText")) << i;
    }
}

// Without style templates a heading paragraph names the heading style of its outline level, and
// styles.xml declares exactly the heading styles of the style sheet's levels, each with its level.
TEST_F(DocxWrite, HeadingsNameHeadingStylesWithoutTemplates) {
    while (style->ParaStyles()->Count() < 5) style->ParaStyles()->Add();
    // Styles 3 and 4 share outline level 3 and differ in alignment, so one heading style must
    // serve both.
    style->ParaStyles()->GetItem(2)->SetOutlineLevel(1);
    style->ParaStyles()->GetItem(3)->SetOutlineLevel(3);
    style->ParaStyles()->GetItem(4)->SetOutlineLevel(3);
    style->ParaStyles()->GetItem(4)->SetAlignment(rvaCenter);
    // The styles are used in another order than that of the sheet, with a body paragraph between
    // them that must not name a heading.
    Para(u"Title", tsPlainDocx, 2);
    Para(u"body");
    Para(u"Third", tsPlainDocx, 3);
    Para(u"Third centred", tsPlainDocx, 4);
    const TDocxPackageDump p = UnpackDocx(Save());
    CheckDocxPackage(p);
    const pugi::xml_document st = ParseDocxPart(p, "word/styles.xml");
    std::vector<std::string> ids;
    for (pugi::xpath_node x : st.select_nodes("//w:style")) ids.push_back(x.node().attribute("w:styleId").value());
    // Level 2 is not used by the sheet, so there is no Heading2, and Heading3 appears once
    // although two styles ask for it.
    EXPECT_EQ(ids, (std::vector<std::string>{"0", "Heading1", "Heading3"}));
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='Heading3']/w:name").node().attribute("w:val").value(), "heading 3");
    EXPECT_STREQ(st.select_node("//w:style[@w:styleId='Heading3']/w:basedOn").node().attribute("w:val").value(), "0");
    // The file counts outline levels from 0: level 3 is written as 2.
    EXPECT_STREQ(
        st.select_node("//w:style[@w:styleId='Heading3']/w:pPr/w:outlineLvl").node().attribute("w:val").value(), "2");
    const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
    std::vector<std::string> refs;
    for (pugi::xpath_node x : d.select_nodes("//w:body/w:p")) {
        pugi::xml_node ps = x.node().child("w:pPr").child("w:pStyle");
        // The dash stands for a paragraph without a style reference and keeps the positions in the
        // list.
        refs.push_back(ps ? ps.attribute("w:val").value() : "-");
    }
    EXPECT_EQ(refs, (std::vector<std::string>{"Heading1", "-", "Heading3", "Heading3"}));
    // The reference to the heading style does not replace the paragraph's own formatting, which
    // the shared style cannot carry.
    EXPECT_TRUE(d.select_node("//w:body/w:p[4]/w:pPr/w:jc[@w:val='center']"));
    // pStyle comes first in w:pPr, as the schema orders it.
    EXPECT_STREQ(d.select_node("//w:body/w:p[1]/w:pPr").node().first_child().name(), "w:pStyle");
}

// A paragraph that has every paragraph property the writer knows, a list marker and a page break
// before it (the first cell of a table row that starts a page) writes the children of w:pPr in
// the schema's order.
TEST_F(DocxWrite, ParagraphPropertiesInTheSchemasOrder) {
    // The block below works with a table, a kind that DocxItemKinds does not register by itself,
    // so the engine is started around it.
    rv_engine_init();
    {
        // The variable is not needed further; what counts is that the sheet now has a list 0 for
        // the marker to name.
        TRVListInfo* list = AddList({rvlstDecimal});
        (void)list;
        TParaInfo* ps = style->ParaStyles()->Add();
        ps->SetOutlineLevel(1);
        // The options are set in another order than the file needs: keepNext comes before
        // keepLines in the schema, and widowControl after the page break.
        ps->SetOptions({rvpaoKeepLinesTogether, rvpaoKeepWithNext, rvpaoWidowOrphanControl});
        ps->Border()->SetStyle(rvbSingle);
        ps->Border()->SetWidth(1);
        ps->Background()->SetColor(0xFFFFFF00u);
        // Each setting here brings one child of w:pPr: the border w:pBdr, the background w:shd,
        // the tab stop w:tabs, the direction w:bidi, and then spacing, indent and alignment.
        // Leaving one out would shorten the expected list.
        ps->Tabs()->Add()->SetPosition(200);
        ps->SetBiDiMode(rvbdRightToLeft);
        ps->SetSpaceBefore(6);
        ps->SetRightIndent(12);
        ps->SetAlignment(rvaCenter);
        // The number of the style just added, wherever the sheet's own styles end.
        const Integer paraNo = style->ParaStyles()->Count() - 1;
        TRVTableItemInfo* t = RVCreateTableItem(doc.get(), 2, 1);
        t->Cells(0, 0)->Clear();
        t->Cells(0, 0)->AddNLW(u"first row", tsPlainDocx, 0);
        TRVTableCellData* cell = t->Cells(1, 0);
        cell->Clear();
        // The marker belongs to the cell, so the cell and not the document is given as its parent.
        TRVMarkerItemInfo* m = RVCreateMarkerItem(cell, 0, 0, 1, false);
        m->ParaNo = paraNo;
        cell->AddItem(TRVUnicodeString(), m);
        cell->DoOnAddSpecialItem(cell->ItemCount() - 1);
        cell->AddNLW(u"all of them", tsBoldDocx, -1);
        // In the body a page break becomes a paragraph of its own. For a table row it is written
        // as a property of the first paragraph in the row, which is the way to get
        // w:pageBreakBefore into the list.
        t->Rows()->Get(1)->SetPageBreakBefore(true);
        doc->AddItem(u"", t);
        const TDocxPackageDump p = UnpackDocx(Save());
        CheckDocxPackage(p);
        const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
        // The second row, where the full paragraph is; the first row is there so that the break
        // has something before it.
        pugi::xml_node pPr = d.select_node("//w:tr[2]/w:tc/w:p/w:pPr").node();
        ASSERT_TRUE(pPr);
        std::string names;
        for (pugi::xml_node c = pPr.first_child(); c; c = c.next_sibling())
            names += std::string(names.empty() ? "" : " ") + c.name();
        // Joined into one string, so that a missing child, an extra one and a wrong order show
        // alike in the message.
        EXPECT_EQ(names, "w:pStyle w:keepNext w:keepLines w:pageBreakBefore w:widowControl w:numPr w:pBdr w:shd "
                         "w:tabs w:bidi w:spacing w:ind w:jc w:outlineLvl w:rPr");
        // The same paragraph without the marker and the page break keeps the order of the rest.
        doc->Clear();
        Para(u"plain", tsBoldDocx, paraNo);
        // This paragraph sits in the body and has neither marker nor page break, so w:numPr and
        // w:pageBreakBefore drop out and the others keep their places.
        const pugi::xml_document d2 = ParseDocxPart(UnpackDocx(Save()), "word/document.xml");
        names.clear();
        for (pugi::xml_node c = d2.select_node("//w:body/w:p/w:pPr").node().first_child(); c; c = c.next_sibling())
            names += std::string(names.empty() ? "" : " ") + c.name();
        EXPECT_EQ(names, "w:pStyle w:keepNext w:keepLines w:widowControl w:pBdr w:shd w:tabs w:bidi w:spacing w:ind "
                         "w:jc w:outlineLvl w:rPr");
    }
    rv_engine_fini();
}

// Builds two paragraphs of links and mixed direction and one after a page break, then checks the
// body and the relationships that the links refer to.
TEST_F(DocxWrite, HyperlinksBookmarksBreaksAndDirection) {
    Para(u"Links: ");
    // Three neighbouring items with one target, as a link looks when its text is split into
    // several items.
    More(u"one ", tsLinkDocx, u"http://example.org/a b");
    More(u"two ", tsLinkDocx, u"http://example.org/a b");
    More(u"three", tsLinkDocx, u"http://example.org/a b");
    More(u" to ");
    More(u"the mark", tsLinkDocx, u"#my mark");
    More(u" and ");
    More(u"a file", tsLinkDocx, u"/home/user/a.txt");
    Para(u"RTL ");
    // Hebrew text on both sides of a link, so that the direction element and the link element have
    // to alternate within a paragraph.
    More(u"\u05e9\u05dc\u05d5\u05dd", tsRtlDocx);
    More(u"link", tsLinkDocx, u"http://example.org/");
    More(u"\u05e9", tsRtlDocx);
    Para(u"Page");
    doc->GetItem(doc->ItemCount() - 1)->SetPageBreakBefore(true);
    // The bookmark's name has a blank, which the writer turns into an underscore; the link "#my
    // mark" above must be changed in the same way to find it.
    doc->SetCheckpointInfo(doc->ItemCount() - 1, TRVTag(), u"my mark", false);
    More(u"line");
    doc->GetItem(doc->ItemCount() - 1)->SetBR(true);
    // A break before the very first item must leave no trace, which the count of one page break
    // below relies on.
    doc->GetItem(0)->SetPageBreakBefore(true);
    const TDocxPackageDump p = UnpackDocx(Save());
    CheckDocxPackage(p);
    const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
    // Three items with the same target: one element and one relationship.
    EXPECT_EQ(d.select_nodes("//w:hyperlink[@r:id]").size(), 3u);
    // The three are the joined link, the file and the link in the second paragraph. The link to
    // the bookmark has an anchor instead of an id and is not counted.
    EXPECT_STREQ(d.select_node("(//w:hyperlink)[1]").node().attribute("r:id").value(), "hrId1");
    // The joined link still has a run for each of its three items.
    EXPECT_EQ(d.select_nodes("(//w:hyperlink)[1]/w:r").size(), 3u);
    // A link to a bookmark names the bookmark as it is written.
    EXPECT_STREQ(d.select_node("//w:hyperlink[@w:anchor]").node().attribute("w:anchor").value(), "my_mark");
    EXPECT_STREQ(d.select_node("//w:bookmarkStart").node().attribute("w:name").value(), "my_mark");
    // No page break before the first item; the later one is a paragraph of its own.
    EXPECT_EQ(d.select_nodes("//w:br[@w:type='page']").size(), 1u);
    // Looks for a paragraph that has the break and no text, so the break has not been put into the
    // paragraph it precedes.
    EXPECT_TRUE(d.select_node("//w:body/w:p[w:r/w:br[@w:type='page'] and not(w:r/w:t)]"));
    // A break without a type is a line break, the form an item with the BR flag takes.
    EXPECT_TRUE(d.select_node("//w:r/w:br[not(@w:type)]"));
    EXPECT_TRUE(d.select_node("//w:bdo[@w:val='rtl']/w:r/w:t"));
    const pugi::xml_document rels = ParseDocxPart(p, "word/_rels/document.xml.rels");
    EXPECT_STREQ(rels.select_node("//Relationship[@Id='hrId1']").node().attribute("Target").value(),
        "http://example.org/a%20b");
    EXPECT_STREQ(rels.select_node("//Relationship[@Id='hrId2']").node().attribute("Target").value(),
        "file:///home/user/a.txt");
    EXPECT_STREQ(rels.select_node("//Relationship[@Id='hrId1']").node().attribute("TargetMode").value(), "External");
}

TEST_F(DocxWrite, PicturesNotesHeadersAndContentTypes) {
    // The same image list serves the list level and the bullet in the text, so the writer can
    // recognise the shared image.
    fmx::TCustomImageList images(16, 16);
    images.Add(fmx::TBitmap(16, 16));
    TRVListInfo* pics = style->ListStyles()->Add();
    TRVListLevel* l = pics->Levels()->Add();
    l->SetListType(rvlstImageList);
    l->SetImageList(&images);
    l->SetImageIndex(0);
    ListItem(0, 0, false, 1, u"picture bullet");
    Para(u"Picture ");
    doc->AddPictureEx(u"pic", RVGetGraphicHandler()->CreateBitmap(8, 6, true, 0xFF3366CCu).release(), -1, rvvaBaseline);
    More(u" bullet ");
    // Image 0 of that list again, placed in the running text by the paragraph number -1.
    doc->AddBulletEx(u"b", 0, &images, -1);
    auto* fn = new TRVFootnoteItemInfo(doc.get());
    fn->Document()->AddNLW(u"Footnote words", tsPlainDocx, 0, TRVTag(), false);
    fn->ParaNo = -1;
    doc->AddItem(u"", fn);
    rvtest::TRVTestRootData header(style.get()), empty(style.get());
    header.AddNLW(u"Header words", tsPlainDocx, 1, TRVTag(), false);
    // Slot 0 is the normal header and slot 1 the normal footer. The footer document is assigned
    // but has no items.
    TCustomRVData* hf[6] = {&header, &empty, nullptr, nullptr, nullptr, nullptr};
    const TDocxPackageDump p = UnpackDocx(Save(hf));
    CheckDocxPackage(p);
    // The bullet image is one media file used by numbering and by the body.
    std::vector<std::string> media;
    for (const std::string& n : p.Names)
        if (n.rfind("word/media/", 0) == 0) media.push_back(n);
    // The name of the shared image is made from the list and the image, and it appears once. The
    // picture has a numbered name of its own.
    EXPECT_EQ(media, (std::vector<std::string>{"word/media/bullet0_0.png", "word/media/img1.png"}));
    EXPECT_TRUE(p.Parts.count("word/header.xml"));
    // An assigned but empty footer leaves no part, relationship or override.
    EXPECT_FALSE(p.Parts.count("word/footer.xml"));
    EXPECT_EQ(p.Parts.at("word/_rels/document.xml.rels").find("footer"), std::string::npos);
    EXPECT_TRUE(p.Parts.count("word/footnotes.xml"));
    // The numbering part refers to the bullet image, and a part finds its targets through
    // relationships of its own.
    EXPECT_TRUE(p.Parts.count("word/_rels/numbering.xml.rels"));
    const pugi::xml_document d = ParseDocxPart(p, "word/document.xml");
    EXPECT_TRUE(d.select_node("//w:sectPr/w:headerReference[@w:type='default' and @r:id='rIdHF0']"));
    EXPECT_TRUE(d.select_node("//w:footnoteReference"));
    const pugi::xml_document f = ParseDocxPart(p, "word/footnotes.xml");
    // Besides the note of the document there are the separator and the continuation separator that
    // the format keeps in the same part.
    EXPECT_EQ(f.select_nodes("//w:footnote").size(), 3u);
    const pugi::xml_document h = ParseDocxPart(p, "word/header.xml");
    EXPECT_STREQ(h.select_node("/w:hdr/w:p/w:r/w:t").node().text().get(), "Header words");
    const std::string& types = p.Parts.at("[Content_Types].xml");
    // A picture has no override of its own, so its type comes from the default for the extension.
    EXPECT_NE(types.find("<Default Extension=\"png\" ContentType=\"image/png\"/>"), std::string::npos) << types;
}

// A picture bullet's size: the level's image size, 16 pixels when unset, fitted to the image's
// own proportions as the marker draws it.
TEST_F(DocxWrite, PictureBulletSizeFollowsTheImage) {
    fmx::TCustomImageList images(8, 4);
    images.Add(fmx::TBitmap(8, 4));
    struct Case {
        TRVStyleLength W, H;
        const char* Want;
    };
    // The image is scaled by the smaller of the two ratios, up as well as down. For 10 x 30 these
    // are 10/8 = 1.25 and 30/4 = 7.5, so the 8 x 4 image becomes 10 x 5.
    const Case cases[] = {
        {0, 0, "width:16px;height:8px"},   // 16 x 16 asked, the 2:1 image fits as 16 x 8
        {40, 40, "width:40px;height:20px"},
        {10, 30, "width:10px;height:5px"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Want);
        // Each round needs its list to be number 0, and a list left from the round before would
        // bring a picture bullet of its own.
        style->ListStyles()->Clear();
        doc->Clear();
        TRVListLevel* l = style->ListStyles()->Add()->Levels()->Add();
        l->SetListType(rvlstImageList);
        l->SetImageList(&images);
        l->SetImageIndex(0);
        l->SetImageWidth(c.W);
        l->SetImageHeight(c.H);
        ListItem(0, 0, false, 1, u"item");
        const TDocxPackageDump p = UnpackDocx(Save());
        CheckDocxPackage(p);
        const pugi::xml_document n = ParseDocxPart(p, "word/numbering.xml");
        // Reads the first picture bullet; the style attribute of its shape has the size in pixels.
        const std::string shape = n.select_node("//w:numPicBullet//v:shape").node().attribute("style").value();
        EXPECT_EQ(shape, c.Want) << p.Parts.at("word/numbering.xml");
    }
}

TEST_F(DocxWrite, PackageDeflatesAndOtherUnzippersAgree) {
    Para(u"Some text to pack");
    const std::string zip = Save();
    // The entries inflate with zlib to what our unpacker gives.
    const TDocxPackageDump p = UnpackDocx(zip);
    ASSERT_FALSE(p.Names.empty());
    // Comes after the check with our own unpacker, so that part runs even where the program is not
    // installed.
    if (!DocxHasProgram("unzip")) GTEST_SKIP() << rvtest::MissingProgram("unzip");
    DocxTempDir dir;
    const fs::path file = dir.Path / "doc.docx";
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // program opens it.
    std::ofstream(file, std::ios::binary) << zip;
    // With -t the program unpacks in memory and compares the checksums, without writing files.
    EXPECT_EQ(DocxRun("unzip -tq '" + file.string() + "' >/dev/null 2>&1"), 0);
    EXPECT_EQ(DocxRun("cd '" + dir.Path.string() + "' && unzip -q doc.docx -d x >/dev/null 2>&1"), 0);
    for (const auto& [name, data] : p.Parts) {
        std::ifstream in(dir.Path / "x" / name, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Compares the extracted file byte by byte with what our unpacker gave for the same name.
        EXPECT_EQ(got, data) << name;
    }
}

// LibreOffice reads the package: its text holds every paragraph, the list items, the link text,
// the note and the header.
TEST_F(DocxWrite, LibreOfficeReadsThePackage) {
    if (!DocxHasProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    AddList({rvlstDecimal});
    Para(u"First paragraph");
    Para(u"Second ", tsPlainDocx, 1);
    More(u"bold", tsBoldDocx);
    ListItem(0, 0, false, 1, u"Numbered item");
    Para(u"A link to ");
    More(u"the example site", tsLinkDocx, u"http://example.org/");
    Para(u"Caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u4e2d\u6587");
    auto* fn = new TRVFootnoteItemInfo(doc.get());
    fn->Document()->AddNLW(u"Footnote words", tsPlainDocx, 0, TRVTag(), false);
    fn->ParaNo = -1;
    doc->AddItem(u"", fn);
    rvtest::TRVTestRootData header(style.get());
    header.AddNLW(u"Header words", tsPlainDocx, 0, TRVTag(), false);
    // The header goes into slot 0 and the other five slots stay empty.
    TCustomRVData* hf[6] = {&header, nullptr, nullptr, nullptr, nullptr, nullptr};
    const std::string zip = Save(hf);
    DocxTempDir dir;
    const fs::path in = dir.Path / "doc.docx";
    std::ofstream(in, std::ios::binary) << zip;
    // A profile inside the temporary directory keeps the run apart from the user's settings and
    // from an instance that is already open. The time limit turns a hanging conversion into a
    // failure with an exit code other than 0.
    const std::string cmd = "cd '" + dir.Path.string() + "' && timeout 180 soffice -env:UserInstallation=file://" +
                            (dir.Path / "profile").string() + " --headless --convert-to html:HTML --outdir '" +
                            (dir.Path / "lo").string() + "' '" + in.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(DocxRun(cmd), 0);
    // The converter names its output after the input file.
    std::ifstream f(dir.Path / "lo" / "doc.html", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(raw.empty());
    // Line breaks and runs of blanks folded into single blanks: LibreOffice wraps its lines.
    std::string html;
    for (char c : raw) {
        // Of several blanks in a row the first is kept as a plain blank: "one", a newline, two
        // blanks and "two" become "one two". Without this a phrase broken over two lines would not
        // be found.
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && !html.empty() && html.back() == ' ') continue;
        html += blank ? ' ' : c;
    }
    // The pieces avoid places where the converter may put markup: the bold word is sought apart
    // from the text before it, and the Chinese characters apart from the rest of their paragraph.
    // "<ol" shows that the item was read as a numbered list and not as text with a number.
    for (const char* piece : {"First paragraph", "Second ", "bold</b>", "Numbered item", "<ol", "the example site",
             "href=\"http://example.org/\"", "Caf\u00e9 \u0416\u0438\u0437\u043d\u044c", "\u4e2d\u6587", "Footnote words",
             "Header words"})
        EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
}

// ---------------------------------------------------------------- the control

namespace {

// Both sheets of the test come from here and so start with equal counts, which makes a style added
// to one of them unknown to the other.
std::unique_ptr<TRVStyle> DocxViewerStyle() {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    return style;
}

}  // namespace

TEST(DocxViewer, HeaderOfAnotherStyleSheetAndStyleCounts) {
    DocxItemKinds kinds;
    std::unique_ptr<TRVStyle> main = DocxViewerStyle();
    TCustomRodoVuda v;
    v.SetStyle(main.get());
    v.AddNL(u"body", 0, 0);
    std::unique_ptr<TRVStyle> other = DocxViewerStyle();
    // The new style gets a number that the main sheet does not have. A header written with the
    // main sheet's styles could not come out bold.
    other->TextStyles()->Add()->SetStyle(fmx::TFontStyles{fmx::fsBold});
    other->TextStyles()->GetItem(other->TextStyles()->Count() - 1)->SetFontName(u"Header Font");
    TCustomRodoVuda header;
    header.SetStyle(other.get());
    header.AddNL(u"Head", other->TextStyles()->Count() - 1, 0);
    // The viewer is given the data of another control, whose text refers to the second sheet.
    v.SetHeader(header.RVData.get(), rvhftNormal);
    // Headers are saved only with this option; it is added to those already set.
    v.SetRTFOptions(v.RTFOptions() + TRVRTFOptions{rvrtfSaveHeaderFooter});
    // Taken before the save: the header's styles have to be available while the file is written,
    // but must not stay behind in the main sheet.
    const Integer texts = main->TextStyles()->Count(), paras = main->ParaStyles()->Count();
    rtl::TMemoryStream s;
    ASSERT_TRUE(v.SaveDocXToStream(&s, false));
    const TDocxPackageDump p = UnpackDocx(DocxBytes(s));
    CheckDocxPackage(p);
    const pugi::xml_document h = ParseDocxPart(p, "word/header.xml");
    // The run is bold although its style number has no meaning in the main sheet.
    EXPECT_TRUE(h.select_node("/w:hdr/w:p/w:r/w:rPr/w:b")) << p.Parts.at("word/header.xml");
    // The header copy's font is in the font table.
    EXPECT_NE(p.Parts.at("word/fontTable.xml").find("Header Font"), std::string::npos);
    EXPECT_EQ(main->TextStyles()->Count(), texts);
    EXPECT_EQ(main->ParaStyles()->Count(), paras);
    // A save that fails midway restores the counts too.
    {
        rvtest::TUnexpectedErrorModeScope program;
        // Throws when the section properties are written, so a good part of the package has been
        // produced by then. The save must report the failure through its result and not let the
        // exception out.
        v.OnSaveDocXExtra() = [](TRVDocXSaveArea Area, rtl::TObject*, Integer, Integer, TRVUnicodeString&) {
            if (Area == rv_docxs_SectProps) throw rtl::EWriteError("injected");
        };
        rtl::TMemoryStream f;
        EXPECT_FALSE(v.SaveDocXToStream(&f, false));
        // Takes the handler away again, as the save of the selection below would fail in it too.
        v.OnSaveDocXExtra() = nullptr;
    }
    EXPECT_EQ(main->TextStyles()->Count(), texts);
    EXPECT_EQ(main->ParaStyles()->Count(), paras);
    // Only the selection: no header part.
    v.SelectAll();
    // The second argument limits the save to the selection. The header is left out even though all
    // of the text is selected and the option is still set.
    rtl::TMemoryStream sel;
    ASSERT_TRUE(v.SaveDocXToStream(&sel, true));
    EXPECT_FALSE(UnpackDocx(DocxBytes(sel)).Parts.count("word/header.xml"));
    // The header control is declared after the viewer and so is destroyed before it; detaching it
    // keeps the viewer from holding data that is gone.
    v.SetHeader(nullptr, rvhftNormal);
}
