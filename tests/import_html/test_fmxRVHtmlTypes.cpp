/*
 * Checks how CSS declarations and rules become computed element styles, comparing text dumps,
 * colours and point sizes with expected values. In the table tests, helpers read declarations into
 * a list, load them into a root or child style, and return its non-default properties as one
 * string. For whole cascades, a tiny tag parser builds a node tree and a walker styles each node
 * before its children, since they inherit from it and match selectors against the stack of open
 * tags. Later tests feed huge, self-referencing or deeply nested input and need a bounded answer.
 * The last one compares the selector index with a full scan of the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlReader.h"
#include "import_html/fmxRVHtmlTypes.h"

namespace {

std::string HtmlTypesU8(const String& S) { return RVUnicodeToUTF8(S); }
String HtmlTypesW(const std::string& S) { return RVUTF8ToUnicode(S); }

// Applies a declaration list (the text of a "style" attribute) in order, the important
// declarations last, as the reader does for a "style" attribute.
void Apply(TRVHTMLStylesInfo& Style, const std::string& Decls) {
    TRVCSSList list(true);
    TRVCSSReader::ReadCSS(HtmlTypesW(Decls), &list, 2, true, u"", nullptr);
    // Pass 0 takes the plain declarations and pass 1 the important ones, so with "color: red
    // !important; color: blue" the second pass puts red back over blue.
    Style.LoadInlineProperties(&list, 0);
    Style.LoadInlineProperties(&list, 1);
}

// The computed style of an element with declarations Decls under a parent with ParentDecls.
std::string ChildDump(const std::string& ParentDecls, const std::string& Decls, bool Inline = false) {
    TRVHTMLStylesInfo root;
    Apply(root, ParentDecls);
    // The child hangs off root, which frees it, so it is not deleted here. The dump has to be
    // taken while root is still in scope.
    TRVHTMLStylesInfo* child = TRVHTMLStylesInfo::CreateInherit(root, Inline);
    Apply(*child, Decls);
    return HtmlTypesU8(child->DumpNonDefault());
}

// This style has no parent, so "inherit" and "match-parent" have nothing to take. The string is
// empty when the declarations were refused or ended at the defaults.
std::string RootDump(const std::string& Decls) {
    TRVHTMLStylesInfo root;
    Apply(root, Decls);
    return HtmlTypesU8(root.DumpNonDefault());
}

// ---------------------------------------------------------------- a small element tree

// An element tree written as tags only: <name attr='value'> ... </name> or <name/>. The pseudo
// attribute "pres" holds declarations that stand for presentational attributes.
struct TNode {
    std::string Tag;
    // Name and value pairs in source order, the values without their quotes.
    std::vector<std::pair<std::string, std::string>> Attrs;
    std::vector<TNode> Children;
};

// Recursive descent with one shared position: P is taken by reference, so when a nested call
// returns, the caller goes on right after the closing tag that the call consumed. Input must be
// well formed: single-quoted values, no spaces around "=", each opened tag closed. Text between
// tags is skipped, and the name in a closing tag is not compared with the opening one.
std::vector<TNode> ParseTree(const std::string& Text, size_t& P) {
    std::vector<TNode> nodes;
    while (P < Text.size()) {
        while (P < Text.size() && Text[P] != '<') ++P;
        if (P >= Text.size()) break;
        // Reading one past "<" is fine even when it is the last character, because indexing a
        // std::string at its size gives a null character.
        if (Text[P + 1] == '/') {  // a closing tag ends this level
            P = Text.find('>', P) + 1;
            return nodes;
        }
        ++P;
        TNode n;
        while (P < Text.size() && isalnum(static_cast<unsigned char>(Text[P]))) n.Tag += Text[P++];
        bool selfClosing = false;
        // Each round takes one attribute or ends the tag. The loop stops just at ">" or "/", which
        // is why a tag cut off in the middle is not allowed as input.
        for (;;) {
            while (Text[P] == ' ') ++P;
            if (Text[P] == '>') {
                ++P;
                break;
            }
            if (Text[P] == '/') {
                selfClosing = true;
                // Steps over both characters of "/>", so the next scan starts behind the tag.
                P += 2;
                break;
            }
            std::string name, value;
            while (Text[P] != '=') name += Text[P++];
            P += 2;  // ='
            while (Text[P] != '\'') value += Text[P++];
            ++P;
            n.Attrs.push_back({name, value});
        }
        // A self-closing tag must not recurse: the nested call would take the following siblings
        // as children and use up the parent's closing tag.
        if (!selfClosing) n.Children = ParseTree(Text, P);
        nodes.push_back(std::move(n));
    }
    return nodes;
}

// Computes the styles of a tree with a built-in and an author sheet, in the reader's cascade
// order, and dumps one line per element (indented by depth) with its non-default properties.
class TStyleTree {
public:
    // Both sheets go into one list, the built-in rules first. The count has to be read between the
    // two calls to ReadCSS: it marks where the author rules start, and it later limits the lookup
    // for "revert" to the built-in part.
    TStyleTree(const std::string& BuiltIn, const std::string& Author) : FRules(true) {
        TRVCSSReader::ReadCSS(HtmlTypesW(BuiltIn), &FRules, 0, false, u"", nullptr);
        FBuiltInCount = FRules.Count();
        FBuiltIn.AddFromList(&FRules, 0);
        TRVCSSReader::ReadCSS(HtmlTypesW(Author), &FRules, 1, false, u"", nullptr);
        FAuthor.AddFromList(&FRules, FBuiltInCount);
    }

    // Only the text is cleared here; the public vectors keep growing. Use a fresh tree for each
    // run whose vectors are compared. The root style lives as long as this call, and so do the
    // element styles created below it.
    std::string Run(const std::string& Html) {
        size_t p = 0;
        const std::vector<TNode> nodes = ParseTree(Html, p);
        TRVHTMLStylesInfo root;
        FOut.clear();
        for (const TNode& n : nodes) Visit(n, root, 0);
        return FOut;
    }

    // Font sizes in points, one per element in document order.
    std::vector<double> FontSizes;
    // These two run parallel to FontSizes. An element's entries are added before its children are
    // visited, so index i is the i-th opening tag in the source.
    std::vector<fmx::TAlphaColor> Backgrounds;
    std::vector<bool> Underlined;

private:
    // Computes one element and then its subtree. The order of the load calls is the cascade
    // itself: built-in rules, presentational attributes, author rules, plain inline declarations,
    // important rules, important inline declarations. Each later call overwrites what the earlier
    // ones set, so moving one changes which source wins.
    void Visit(const TNode& N, TRVHTMLStylesInfo& Parent, int Depth) {
        auto tag = std::make_unique<TRVTagInfo>(HtmlTypesW(N.Tag));
        std::string style, pres;
        // The two attributes that carry declarations are held back for their own cascade steps and
        // are not added to the tag, so an attribute selector such as [style] finds nothing here.
        for (const auto& [name, value] : N.Attrs) {
            if (name == "style") style = value;
            else if (name == "pres") pres = value;
            else tag->Attributes()->Add(HtmlTypesW(name + "=" + value));
        }
        // Has to follow the loop above, since the classes and the ID come from the attributes just
        // added, and has to precede the selector matching that uses them.
        tag->FillClassesAndID();
        // Only these four names count as inline; any other tag is treated as a block. Add a name
        // here before a test relies on it being inline, because the flag decides whether an outer
        // background shows through.
        const bool isInline = N.Tag == "span" || N.Tag == "b" || N.Tag == "i" || N.Tag == "a";
        TRVHTMLStylesInfo* s = TRVHTMLStylesInfo::CreateInherit(Parent, isInline);
        // Supplies the style that "revert" falls back to, built from the built-in rules alone. The
        // lambda holds a reference to the local tag, so it must not outlive this call. The tree
        // keeps ownership of the scratch style; Browser only borrows it.
        s->OnGetBrowserStyles = [this, &tag](TRVHTMLStylesInfo* Sender, TRVHTMLStylesInfo*& Browser) {
            // One scratch style, reset for each element, as the reader keeps it.
            if (!FScratch)
                FScratch = TRVHTMLStylesInfo::CreateBasingOn(Sender->Parent());
            else
                FScratch->InitValues();
            // The scratch style may have been made for an element elsewhere in the tree, so its
            // parent is set each time. Otherwise, inherited values would come from the wrong
            // ancestor.
            FScratch->SetParent(Sender->Parent());
            FScratch->LoadBrowserProperties(tag.get(), &FStack, FBuiltInCount, &FRules);
            Browser = FScratch.get();
        };
        // Gathers the important rules from both sheets while the plain ones are applied, so they
        // can be loaded together after the inline declarations. The pointers are borrowed, not
        // owned.
        std::vector<const TRVCSSItem*> important;
        s->LoadUnimportantProperties(tag.get(), &FStack, important, &FBuiltIn);
        if (!pres.empty()) {
            TRVCSSList presList(true);
            TRVCSSReader::ReadCSS(HtmlTypesW(pres), &presList, 2, true, u"", nullptr);
            s->AddProperties(presList.GetItem(0)->Properties(), 0);
        }
        s->LoadUnimportantProperties(tag.get(), &FStack, important, &FAuthor);
        // Declared outside the condition because it is read twice, on either side of the important
        // rules. Without a style attribute it stays empty.
        TRVCSSList inlineList(true);
        if (!style.empty()) {
            TRVCSSReader::ReadCSS(HtmlTypesW(style), &inlineList, 2, true, u"", nullptr);
            s->LoadInlineProperties(&inlineList, 0);
        }
        s->LoadImportantProperties(important);
        s->LoadInlineProperties(&inlineList, 1);
        // Cleared before the tag is released and this call ends, since the style lives on under
        // its parent and would otherwise keep a callback to a dead local variable.
        s->OnGetBrowserStyles = nullptr;

        FOut += std::string(size_t(Depth) * 2, ' ') + N.Tag + ":";
        const std::string dump = HtmlTypesU8(s->DumpNonDefault());
        // The space is added only when there is something to print, so an element with default
        // values gives exactly "p:" and a line break.
        if (!dump.empty()) FOut += " " + dump;
        FOut += "\n";
        FontSizes.push_back(s->GetFontSize(-1));
        fmx::TAlphaColor bg;
        s->GetActualNonMainColor(rvhtmlceBackground, bg);
        Backgrounds.push_back(bg);
        Underlined.push_back(s->HasTextDecoration(htmltdUnderline));

        // The raw pointer is taken now because release() empties the unique_ptr. Linking comes
        // before the push: until then, the last tag on the stack is still the parent.
        TRVTagInfo* raw = tag.get();
        TRVTagInfo::DoOnInsertChild(FStack.Last(), raw, false);
        FStack.Push(tag.release());
        // The tag stays on the stack while its children are visited, so descendant and child
        // selectors can see it. Push and Pop must stay paired, or later siblings would match as if
        // they were nested in this element.
        for (const TNode& c : N.Children) Visit(c, *s, Depth + 1);
        FStack.Pop();
    }

    // Declared ahead of the selector lists built from it, so it is destroyed after them.
    TRVCSSList FRules;
    Integer FBuiltInCount = 0;
    TRVCSSComplexSelectorList FBuiltIn, FAuthor;
    TRVTagInfoStack FStack;
    std::unique_ptr<TRVHTMLStylesInfo> FScratch;
    std::string FOut;
};

// ---------------------------------------------------------------- computed styles

TEST(HtmlStyles, TreeDumpInheritanceAndEmSizes) {
    // The built-in sheet gives the b its 700 and the author sheet the rest. A child of an element
    // sized in em gets 1em, which keeps the factor from being applied again, while an absolute
    // 24px is passed down unchanged. The 3px margin is not inherited, so it is missing from the i.
    TStyleTree tree("b {font-weight: bold}", ".big {font-size: 2em} #x {margin-left: 3px}");
    EXPECT_EQ(tree.Run("<div class='big'><p><b/></p><p id='x' style='font-size:24px'><i/></p></div>"),
              "div: FontSize=2em\n"
              "  p: FontSize=1em\n"
              "    b: FontSize=1em FontWeight=700\n"
              "  p: FontSize=24px MarginLeft=3px\n"
              "    i: FontSize=24px\n");
    // 2em of 12 pt is 24 pt, and a child of it keeps 24 pt (not 48); 24 px is 18 pt.
    EXPECT_EQ(tree.FontSizes, (std::vector<double>{24, 24, 24, 18, 18}));
}

TEST(HtmlStyles, CascadeOrderEachLaterSourceWins) {
    // One property set in turn by a built-in rule, a presentational attribute, an author rule,
    // the style attribute, an important author rule and an important style attribute.
    const char* colours[] = {"#000001", "#000002", "#000003", "#000004", "#000005", "#000006"};
    // Each round adds one stronger source and keeps all the weaker ones. The last digit of the
    // colour equals the number of sources, so k = 3 expects #FF000003: the author rule beats the
    // built-in rule and the attribute. Round 0 has no colour at all.
    for (int k = 0; k <= 6; ++k) {
        std::string builtIn = k >= 1 ? std::string("p {color: ") + colours[0] + "}" : "";
        std::string author;
        // The important rule is written ahead of the plain one on purpose: by position alone it
        // would lose, so in round 5 only its importance can make #000005 win.
        if (k >= 5) author += std::string("p {color: ") + colours[4] + " !important} ";
        if (k >= 3) author += std::string("p {color: ") + colours[2] + "} ";
        std::string attrs;
        if (k >= 2) attrs += std::string(" pres='color: ") + colours[1] + "'";
        std::string style;
        if (k >= 4) style += std::string("color: ") + colours[3];
        if (k >= 6) style += std::string("; color: ") + colours[5] + " !important";
        if (!style.empty()) attrs += " style='" + style + "'";
        TStyleTree tree(builtIn, author);
        const std::string expected =
            k == 0 ? "p:\n" : std::string("p: Color=#FF00000") + char('0' + k) + " IsDefaultColor=false\n";
        EXPECT_EQ(tree.Run("<p" + attrs + "/>"), expected) << "sources: " << k;
    }
}

TEST(HtmlStyles, RevertTakesTheBuiltInRuleOfTheElement) {
    // The two sheets disagree on both properties. With "revert", the p goes from 1px back to 7px
    // and the first b from 300 to 700, while the second b, without it, keeps the author's 300. The
    // b elements come after the p, so a scratch style already used for another element is covered
    // as well.
    TStyleTree tree("b {font-weight: bold} p {margin-left: 7px}", "b {font-weight: 300} p {margin-left: 1px}");
    EXPECT_EQ(tree.Run("<p style='margin-left: revert'><b style='font-weight: revert'/><b/></p>"),
              "p: MarginLeft=7px\n"
              "  b: FontWeight=700\n"
              "  b: FontWeight=300\n");
}

TEST(HtmlStyles, InlineBackgroundsAndDecorationPropagation) {
    TStyleTree tree("", "");
    tree.Run("<span style='background-color: red; text-decoration: underline'><span/><div/></span><p/>");
    // The inner span shows the outer span's background; a block inside does not.
    EXPECT_EQ(tree.Backgrounds, (std::vector<fmx::TAlphaColor>{0xFFFF0000, 0xFFFF0000, 0, 0}));
    // Unlike the background, the underline also reaches the block inside the span. The p after the
    // span has neither, as it is a sibling.
    EXPECT_EQ(tree.Underlined, (std::vector<bool>{true, true, true, false}));
}

TEST(HtmlStyles, DecorationTakesColourAndStyleOfTheElementThatSetIt) {
    TRVHTMLStylesInfo root;
    Apply(root, "text-decoration: underline wavy red");
    TRVHTMLStylesInfo* child = TRVHTMLStylesInfo::CreateInherit(root, false);
    Apply(*child, "color: blue; text-decoration-style: dotted");
    // The outputs start with values that differ from the expected ones, so a call that returned
    // true without filling the colour or the style would be noticed. The child's own blue and
    // dotted must not appear, because the line was set by the root.
    fmx::TAlphaColor colour = 0;
    const TRVHTMLSizeWithAuto* thickness = nullptr;
    TRVHTMLTextDecorationStyle style = htmltdSolid;
    ASSERT_TRUE(child->GetTextDecorationProperties(htmltdUnderline, colour, thickness, style));
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_EQ(style, htmltdWavy);
    EXPECT_FALSE(child->GetTextDecorationProperties(htmltdOverline, colour, thickness, style));
}

// Parent is applied to a root style and Decls to a block child of it, so Expected shows inherited
// values together with the child's own.
struct TChildCase {
    const char* Parent;
    const char* Decls;
    const char* Expected;  // the child's non-default properties
};

TEST(HtmlStyles, KeywordsAndVarTable) {
    // Expected strings are compared exactly. A refused value leaves the earlier one: "all: foo"
    // keeps the 4px margin. A var() that cannot be resolved does not: 7px followed by
    // var(--missing) ends with no width. Relative weights start from the parent: bolder turns 900
    // into 1000 and the default into 700, while lighter stays at 100. With "all: unset", the
    // inherited blue returns and the child's margin and weight are dropped.
    const TChildCase cases[] = {
        {"font-size: 24px", "", "FontSize=24px"},
        {"", "color: red; color: initial", ""},
        {"", "margin-left: 5px; margin-left: initial", ""},
        {"", "margin-left: unset", "MarginLeft=auto"},
        {"", "border-left-width: 9px; border-left-width: initial", ""},
        {"", "border-left-width: unset", "BorderLeftWidth=0px"},
        {"", "background-image: url(a.png); background-image: unset", ""},
        {"margin-left: 3px; --x: 1px", "all: inherit", "MarginLeft=3px --x=1px"},
        {"color: blue; margin-left: 3px", "margin-right: 4px; font-weight: 100; all: unset",
         "Color=#FF0000FF IsDefaultColor=false"},
        {"", "margin-right: 4px; all: foo", "MarginRight=4px"},
        {"--a: 10px", "margin-left: var(--a)", "MarginLeft=10px"},
        {"--c: red", "color: var(--c)", "Color=#FFFF0000 IsDefaultColor=false"},
        {"", "width: var(--missing, 5px)", "Width=5px"},
        {"", "width: 7px; width: var(--missing)", ""},
        {"", "width: var(--missing, var(--also-missing, 6px))", "Width=6px"},
        // The custom property's own reference is a cycle: it holds "initial".
        {"--a: var(--a)", "width: 7px; width: var(--a)", ""},
        {"--a: var(--b); --b: var(--a)", "--z: 1px", "--z=1px"},
        {"", "margin: var(--m,1px 2px)", "MarginLeft=2px MarginTop=1px MarginRight=2px MarginBottom=1px"},
        {"color: blue", "color: currentcolor", "Color=#FF0000FF"},
        {"font-weight: 900", "font-weight: bolder", "FontWeight=1000"},
        {"font-weight: 100", "font-weight: lighter", "FontWeight=100"},
        {"", "font-weight: bolder", "FontWeight=700"},
        {"direction: rtl", "text-align: match-parent", "TextAlign=htmltaRight Direction=htmldRTL"},
        {"text-align: end", "text-align: match-parent", "TextAlign=htmltaRight"},
        {"text-align: center", "text-align: match-parent", "TextAlign=htmltaCenter"},
        // "inherit" copies a parent-relative size as it stands.
        {"font-size: 2em", "font-size: inherit", "FontSize=2em"},
        {"font-size: larger", "", "FontSize=1em"},
        // "unset" of a property that is not inherited gives its type default, not its initial value.
        {"", "background-color: unset", "BackgroundColor=currentcolor"},
    };
    for (const TChildCase& c : cases) EXPECT_EQ(ChildDump(c.Parent, c.Decls), c.Expected) << c.Parent << " | " << c.Decls;
}

TEST(HtmlStyles, RootKeywords) {
    // With no parent, "inherit" changes nothing: the colour keeps its default, and in the next
    // check the 4px margin survives.
    EXPECT_EQ(RootDump("color: inherit"), "");
    EXPECT_EQ(RootDump("margin-left: 4px; margin-left: inherit"), "MarginLeft=4px");
    EXPECT_EQ(RootDump("text-align: match-parent"), "");
    TRVHTMLStylesInfo root;
    // A custom property that refers to itself is still stored, but with the value "initial", so
    // later references to it fail as if it were undefined.
    Apply(root, "--a: var(--a)");
    EXPECT_EQ(HtmlTypesU8(root.DumpNonDefault()), "--a=initial");
}

TEST(HtmlStyles, ColourThatIsNoColourLeavesTheColour) {
    TRVHTMLStylesInfo root;
    // A refused colour has to leave both the colour and the default flag alone. That is checked
    // twice: from the untouched default, and after #123456 with an unclosed rgb().
    EXPECT_FALSE(root.SetProperty(u"color", u"foo"));
    EXPECT_TRUE(root.IsDefaultColor());
    EXPECT_EQ(root.Color(), 0xFF000000u);
    EXPECT_TRUE(root.SetProperty(u"color", u"#123456"));
    EXPECT_FALSE(root.SetProperty(u"color", u"rgb(1,2"));
    EXPECT_FALSE(root.IsDefaultColor());
    EXPECT_EQ(root.Color(), 0xFF123456u);
}

TEST(HtmlStyles, FontSizesTable) {
    // DefSize is the size that relative units work from, in points, and -1 gives none. With 10,
    // 200% is 20 and 2ex is 10, at half the size per ex, but 2rem is 24, as rem counts from 12. A
    // viewport unit falls back to the given size, or to 12 without one. Pixels are three quarters
    // of a point, so 12px is 9.
    struct TCase {
        const char* Decls;
        double DefSize;
        double Points;
    } cases[] = {
        {"font-size: 2pc", -1, 24}, {"font-size: 12px", -1, 9},    {"font-size: larger", 10, 11},
        {"font-size: smaller", 10, 9}, {"font-size: 1in", -1, 72}, {"font-size: 200%", 10, 20},
        {"font-size: 2ex", 10, 10}, {"font-size: 2rem", 10, 24},   {"font-size: 3vw", 10, 10},
        {"font-size: 3vw", -1, 12}, {"font-size: x-large", -1, 18}, {"font-size: xx-small", -1, 8},
        {"", 10, 12},  // the root's medium keyword is a fixed size
        {"font-size: 10mm", -1, 72 / 2.54},
    };
    for (const TCase& c : cases) {
        TRVHTMLStylesInfo root;
        Apply(root, c.Decls);
        // Compared with a tolerance because a size such as 10mm, about 28.35 points, has no exact
        // binary value.
        EXPECT_NEAR(root.GetFontSize(c.DefSize), c.Points, 1e-9) << c.Decls;
    }
    TRVHTMLStylesInfo root;
    Apply(root, "font-size: 15px");  // 11.25 pt
    EXPECT_EQ(root.GetFontSizePt(0), 11.0f);
    // 11.25 points are 22.5 half-points, and the result is 22, not 23.
    EXPECT_EQ(root.GetFontSizeHalfPt(0), 22.0f);
}

// ---------------------------------------------------------------- value syntax

struct TValueCase {
    const char* Decls;
    const char* Expected;  // non-default properties of a root style
};

TEST(HtmlStyles, ValueSyntaxTable) {
    // When adding a row, list the properties in the order of the dump, not of the declarations:
    // "italic bold 12px" comes out as size, style, weight. An empty string means the value was
    // refused or equals the default. A bare 5 is refused, while 0 and -5 pass. A shorthand also
    // resets the parts it does not name: "3px dashed" followed by "thick" leaves only a 5px width.
    // Two values for four sides go to top and bottom, then left and right, so "thin medium" gives
    // 1px and 3px.
    const TValueCase cases[] = {
        {"margin-left: 10PX", "MarginLeft=10px"},
        {"margin-left: 0", "MarginLeft=0"},
        {"margin-left: -5", "MarginLeft=-5"},
        {"margin-left: -.5em", "MarginLeft=-0.5em"},
        {"margin-left: 5", ""},
        {"margin-left: +5px", ""},
        {"margin-left: -1000px", ""},
        {"margin-left: 1e3px", ""},
        {"margin-left: 1.2.3px", ""},
        {"margin-left: 1-2px", ""},
        {"width: 3lh", ""},
        {"height: 10dvh", "Height=10vw"},
        {"max-width: none", ""},
        {"max-width: auto", ""},
        {"max-width: 4px; max-width: none", ""},
        {"line-height: 1.5", "LineHeight=150%"},
        {"line-height: 2; line-height: normal", ""},
        {"font: italic bold 12px/1.5 'Times New Roman', serif",
         "FontFamilies=[Times New Roman,serif] FontSize=12px FontStyle=htmlfsItalic FontWeight=700 "
         "LineHeight=150%"},
        {"font: 12px/foo serif", "FontFamilies=[12px/foo serif]"},
        {"font: menu", "FontFamilies=[system-ui]"},
        {"font: bold", "FontWeight=700"},
        {"font: 12px/ serif", "FontFamilies=[12px/ serif]"},
        {"font: small-caps condensed 2em \"A, B\"", "FontFamilies=[A, B] FontSize=2em FontStretch=htmlfstCondensed "
                                                   "FontVariant=htmlfvSmallCaps"},
        {"font-family: 'x', \"y z\" , w", "FontFamilies=[x,y z,w]"},
        {"list-style-type: '→ '", "ListStyleType=htmllstString ListStyleText='→ '"},
        {"list-style-type: '→ '; list-style-type: square", "ListStyleType=htmllstSquare"},
        {"list-style: inside upper-roman foo", "ListStylePosition=htmllspInside ListStyleType=htmllstUpperRoman"},
        {"background: url(a.png) no-repeat right top / cover red",
         "BackgroundColor=#FFFF0000 BackgroundImageUrl='a.png' BackgroundHAlignment=htmlhbalRight "
         "BackgroundHSize=cover BackgroundVSize=cover BackgroundRepeatX=htmlrNoRepeat "
         "BackgroundRepeatY=htmlrNoRepeat"},
        {"background: red url(x.png), blue", "BackgroundColor=#FFFF0000 BackgroundImageUrl='x.png'"},
        {"background: padding-box", "BackgroundClip=htmlbcPaddingBox"},
        {"background: fixed 10px 20px repeat space", "BackgroundAttachment=htmlbaFixed "
                                                     "BackgroundHPosition=10px BackgroundVPosition=20px "
                                                     "BackgroundRepeatY=htmlrSpace"},
        {"background: red / 10px", "BackgroundColor=#FFFF0000 BackgroundHSize=10px"},
        {"background: red / bogus 10px", "BackgroundColor=#FFFF0000"},
        {"background: a/b/c", ""},
        {"background-position: top left", ""},
        {"background-position: right 10px bottom 5px",
         "BackgroundHPosition=10px BackgroundVPosition=5px BackgroundHAlignment=htmlhbalRight "
         "BackgroundVAlignment=htmlvbalBottom"},
        {"background-position: 10px 20px 30px", ""},
        {"background-position: left 10px center", "BackgroundHPosition=10px BackgroundVAlignment=htmlvbalCenter"},
        {"background-position: center top 10px",
         "BackgroundVPosition=10px BackgroundHAlignment=htmlhbalCenter"},
        {"background-position: center", "BackgroundHAlignment=htmlhbalCenter BackgroundVAlignment=htmlvbalCenter"},
        {"background-position: bottom", "BackgroundHAlignment=htmlhbalCenter BackgroundVAlignment=htmlvbalBottom"},
        {"background-position: 25%", "BackgroundHPosition=25% BackgroundVAlignment=htmlvbalCenter"},
        {"background-position: left center 1px 2px 3px", ""},
        {"background-position-x: right 4px", "BackgroundHPosition=4px BackgroundHAlignment=htmlhbalRight"},
        {"background-position-y: bottom foo", "BackgroundVAlignment=htmlvbalBottom"},
        {"background-size: 10px", "BackgroundHSize=10px"},
        {"background-size: auto 5%", "BackgroundVSize=5%"},
        {"background-size: 1px 2px 3px", ""},
        {"background-repeat: repeat-x", "BackgroundRepeatY=htmlrNoRepeat"},
        {"background-repeat: round no-repeat", "BackgroundRepeatX=htmlrRound BackgroundRepeatY=htmlrNoRepeat"},
        {"border: 1px solid rgb(0,0,0)",
         "BorderBottomColor=#FF000000 BorderLeftColor=#FF000000 BorderTopColor=#FF000000 "
         "BorderRightColor=#FF000000 BorderBottomStyle=htmlbsSolid BorderLeftStyle=htmlbsSolid "
         "BorderTopStyle=htmlbsSolid BorderRightStyle=htmlbsSolid BorderBottomWidth=1px BorderLeftWidth=1px "
         "BorderTopWidth=1px BorderRightWidth=1px"},
        {"border: 1px solid rgb(0, 0, 0)", ""},
        {"border-top: dashed", "BorderTopStyle=htmlbsDashed"},
        {"border-top: 3px dashed; border-top: thick", "BorderTopWidth=5px"},
        {"border-top: dashed bogus", ""},
        {"border-width: thin medium", "BorderBottomWidth=1px BorderLeftWidth=3px BorderTopWidth=1px "
                                      "BorderRightWidth=3px"},
        {"border-color: red green blue", "BorderBottomColor=#FF0000FF BorderLeftColor=#FF008000 "
                                         "BorderTopColor=#FFFF0000 BorderRightColor=#FF008000"},
        {"border-spacing: 2px 3px", "BorderHSpacing=2px BorderVSpacing=3px"},
        {"border-spacing: 2px 3px 4px", ""},
        {"margin: 1px 2px 3px 4px 5px", ""},
        {"margin: 1px 2px 3px 4px", "MarginLeft=4px MarginTop=1px MarginRight=2px MarginBottom=3px"},
        // A refused value stops the sides after it; those before it keep their values.
        {"padding: 1px 2px foo", "PaddingTop=1px PaddingRight=2px"},
        {"white-space: nowrap", "WhiteSpace=htmlwsNoWrap"},
        {"display: flex", ""},
        {"display: none", "Display=htmldNone"},
        {"text-decoration: underline wavy red", "TextDecorationLines=[htmltdUnderline] "
                                                "TextDecorationStyle=htmltdWavy TextDecorationColor=#FFFF0000"},
        {"text-decoration-line: overline bogus underline", "TextDecorationLines=[htmltdOverline]"},
        {"text-decoration: underline; text-decoration: none", ""},
        {"vertical-align: -2px", "VerticalAlign=htmlvaValue VerticalAlignValue=-2px"},
        {"vertical-align: -webkit-baseline-middle", "VerticalAlign=htmlvaBaselineMiddle"},
        {"font-style: oblique 10deg", "FontStyle=htmlfsOblique"},
        {"font-weight: 1001", ""},
        {"font-weight: 550", "FontWeight=550"},
        {"page-break-before: always", "BreakBefore=htmlbbaPage"},
        {"break-inside: avoid-page", "BreakInside=htmlbiAvoid"},
        {"color: currentcolor", ""},
        {"text-align: -webkit-center", "TextAlign=htmltaAttrCenter"},
        {"letter-spacing: 2px; letter-spacing: normal", ""},
        {"text-decoration-thickness: 2px; text-decoration-thickness: from-font", ""},
        {"background-color: red; background-color: unset", ""},  // no parent: the initial colour 0
        {"unknown-property: 5px", ""},
    };
    // The declarations are printed with a failure, and the loop goes on, so one run shows every
    // row that differs.
    for (const TValueCase& c : cases) EXPECT_EQ(RootDump(c.Decls), c.Expected) << c.Decls;
}

TEST(HtmlStyles, ImageLocationsWithBasePath) {
    TRVCSSList list(true);
    TRVCSSReader::ReadCSS(u"p {list-style-image: url('img/b.png'); background-image: url(http://x/y.png)}", &list, 1,
                          false, u"/doc/css/", nullptr);
    TRVHTMLStylesInfo root;
    root.AddProperties(list.GetItem(0)->Properties(), 0);
    // The relative location gets the base path in front and a trailing \x01; the absolute one
    // below is stored with neither. A comparison that leaves out the trailing character fails.
    EXPECT_EQ(HtmlTypesU8(root.ListStyleImageUrl()), "/doc/css/img/b.png\x01");
    EXPECT_EQ(HtmlTypesU8(root.BackgroundImageUrl()), "http://x/y.png");
    // "inherit" and "none" still read as such when a base path comes with the value.
    TRVHTMLStylesInfo* child = TRVHTMLStylesInfo::CreateInherit(root, false);
    TRVCSSList list2(true);
    TRVCSSReader::ReadCSS(u"p {background: inherit; list-style: none}", &list2, 1, false, u"/doc/", nullptr);
    child->AddProperties(list2.GetItem(0)->Properties(), 0);
    EXPECT_EQ(HtmlTypesU8(child->BackgroundImageUrl()), "http://x/y.png");
    EXPECT_EQ(child->ListStyleType(), htmllstNone);
}

TEST(HtmlStyles, PropertyTableHasEveryNameOnce) {
    const auto& descs = RVStylePropDescs();
    // The totals are fixed numbers, so adding or removing a property means changing them here as
    // well.
    EXPECT_EQ(descs.size(), 96u);
    // Comparing neighbours with a strict "less than" proves two things at once: the names are
    // sorted, and none occurs twice.
    for (size_t i = 1; i < descs.size(); ++i) EXPECT_LT(String(descs[i - 1].Name), String(descs[i].Name));
    // The mixed-case spelling checks that the lookup ignores case, even though the order above is
    // case-sensitive.
    EXPECT_NE(RVFindStylePropDesc(u"Border-Left-Color"), nullptr);
    EXPECT_EQ(RVFindStylePropDesc(u"border-left-colour"), nullptr);
    EXPECT_EQ(RVHTMLPublishedPropertyCount(), 84);
}

// ---------------------------------------------------------------- hostile input

TEST(HtmlStyles, VarChainThatDoublesFailsAtOnce) {
    // Each variable is the one before it written twice, so a full expansion of --v30 would hold 2
    // to the power of 30 copies of "1px", over a billion. Every third step moves to a new child,
    // so the growth has to be held back across inheritance as well as within one element.
    TRVHTMLStylesInfo root;
    root.SetProperty(u"--v0", u"1px");
    TRVHTMLStylesInfo* s = &root;
    for (int i = 1; i <= 30; ++i) {
        // Alternate between defining on the same element and on a new child.
        if (i % 3 == 0) s = TRVHTMLStylesInfo::CreateInherit(*s, false);
        const String prev = u"var(--v" + RVIntToStrW(i - 1) + u")";
        s->SetProperty(u"--v" + RVIntToStrW(i), prev + u" " + prev);
    }
    String v;
    ASSERT_TRUE(s->FindVariable(u"--v30", v));
    EXPECT_LE(v.size(), TRVHTMLStylesInfo::MaxVarValueLength);
    // Has no expectation: using the value in a four-sided property just has to return.
    s->SetProperty(u"margin", u"var(--v30)");
}

TEST(HtmlStyles, ManyReferencesStopAtTheSubstitutionBudget) {
    TRVHTMLStylesInfo root;
    root.SetProperty(u"--a", u"1px");
    String value;
    // The expansion would be short, about 20,000 characters, so what is tested is the number of
    // references and not the length of the result. Past the limit, the variable still exists but
    // reads "initial".
    for (int i = 0; i < 5000; ++i) value += u"var(--a) ";
    root.SetProperty(u"--many", value);
    String got;
    ASSERT_TRUE(root.FindVariable(u"--many", got));
    EXPECT_EQ(HtmlTypesU8(got), "initial");
}

TEST(HtmlStyles, LargeInputsFinish) {
    TRVHTMLStylesInfo root;
    for (int i = 0; i < 10000; ++i) root.SetProperty(u"--p" + RVIntToStrW(i), RVIntToStrW(i) + u"px");
    EXPECT_TRUE(root.SetProperty(u"margin-left", u"var(--p9999)"));
    // 21 is the index of the left margin among the dumped properties. It has to be changed if that
    // order does. DumpProperty gives the value without the name.
    EXPECT_EQ(HtmlTypesU8(root.DumpProperty(21)), "9999px");

    String font = u"bold";
    // There is no comma, so all the words after "bold" form a single family name, however many
    // there are.
    for (int i = 0; i < 100000; ++i) font += u" x";
    EXPECT_TRUE(root.SetProperty(u"font", font));
    EXPECT_EQ(root.FontFamilies().Count(), 1);

    std::string decls;
    for (int i = 0; i < 100000; ++i) decls += "margin-left: " + std::to_string(i % 100) + "px; ";
    // Placed last so that the colour check proves the reader got through all 100,000 declarations
    // before it.
    decls += "color: red";
    TRVHTMLStylesInfo other;
    Apply(other, decls);
    EXPECT_EQ(other.Color(), 0xFFFF0000u);
}

TEST(HtmlStyles, DeepChainsAreFreedAndWalkedWithoutRecursion) {
    auto root = std::make_unique<TRVHTMLStylesInfo>();
    TRVHTMLStylesInfo* s = root.get();
    root->SetProperty(u"background-color", u"red");
    root->SetProperty(u"text-decoration", u"underline");
    // One native stack frame per level would be a risk at this depth, so the decoration,
    // visibility and font size lookups and the destructor have to loop. Each level multiplies the
    // size by 1.1; from 12 points it passes a million after about 119 levels, so the bound below
    // holds with plenty to spare.
    for (int i = 0; i < 100000; ++i) {
        s = TRVHTMLStylesInfo::CreateInherit(*s, true);
        s->SetProperty(u"font-size", u"110%");
    }
    EXPECT_TRUE(s->HasTextDecoration(htmltdUnderline));
    EXPECT_TRUE(s->IsVisible());
    EXPECT_GT(s->GetFontSize(-1), 1e6);
    // Destroys the whole chain here, inside the test, since each style belongs to its parent.
    // After this, s points to freed memory.
    root.reset();
}

}  // namespace

namespace {

// The selector index gives every selector that matches, in cascade order: matching only the
// candidates finds the same selectors as matching the whole list.
TEST(HtmlStyles, SelectorIndexFindsEveryMatch) {
    TRVCSSList rules(true);
    // Mixes the kinds of key an index can sort by (tag, class, ID) with selectors that have none,
    // such as *, [title] and :root. Upper and lower case differ between the rules and the tags
    // below, also for letters outside ASCII, so both ways of matching must fold case alike.
    TRVCSSReader::ReadCSS(u"p, P.A, .a, .B .c, #X, #x.a, div > p:first-child, *, [title], li:nth-child(2n+1), "
                          u"ul li, div .a, ul > p, .a .b, #x span, div ul li, .\u00C9t\u00E9, #\u00C9, span.a.b, :root, a[href^=http] {color: red}",
                          &rules, 1, false, u"", nullptr);
    TRVCSSComplexSelectorList list;
    list.AddFromList(&rules, 0);
    // Guards against an empty pass: if the rules failed to parse, both searches would find nothing
    // and agree.
    ASSERT_GT(list.Count(), 10);
    const char16_t* const tags[] = {u"p", u"div", u"li", u"span", u"a", u"ul"};
    const char16_t* const classes[] = {u"", u"class=a", u"class=A b", u"class=c", u"class=\u00E9T\u00C9 a", u"class=b a"};
    const char16_t* const ids[] = {u"", u"id=x", u"id=X", u"id=\u00E9"};
    TRVTagInfoStack stack;
    Integer checked = 0;
    for (int depth = 0; depth < 3; ++depth) {
        for (const char16_t* t : tags)
            for (const char16_t* c : classes)
                for (const char16_t* id : ids) {
                    // A local tag that is never pushed, so the stack holds only the ancestors
                    // while it is matched.
                    TRVTagInfo tag(t);
                    if (*c) tag.Attributes()->Add(c);
                    if (*id) tag.Attributes()->Add(id);
                    tag.Attributes()->Add(u"title=t");
                    tag.FillClassesAndID();
                    TRVTagInfo::DoOnInsertChild(stack.Last(), &tag, true);
                    std::vector<Integer> all, viaIndex, candidates;
                    for (Integer i = 0; i < list.Count(); ++i)
                        if (list.GetItem(i)->IsTagMatched(&tag, &stack)) all.push_back(i);
                    // Candidates may include selectors that do not match, as the check below drops
                    // those, but none that match may be missing. The full scan collects indexes in
                    // rising order, so the candidates must also come in that order and without
                    // duplicates for the vectors to be equal.
                    list.GetCandidates(&tag, candidates);
                    for (Integer i : candidates)
                        if (list.GetItem(i)->IsTagMatched(&tag, &stack)) viaIndex.push_back(i);
                    EXPECT_EQ(viaIndex, all) << HtmlTypesU8(t) << " " << HtmlTypesU8(c) << " " << HtmlTypesU8(id);
                    // With the ancestors' names as a filter too.
                    std::vector<Integer> filtered;
                    // The vector still holds the previous candidates, so the call has to replace
                    // them. If it appended, the * selector alone would show up twice.
                    list.GetCandidates(&tag, &stack, candidates);
                    for (Integer i : candidates)
                        if (list.GetItem(i)->IsTagMatched(&tag, &stack)) filtered.push_back(i);
                    EXPECT_EQ(filtered, all) << HtmlTypesU8(t) << " " << HtmlTypesU8(c) << " " << HtmlTypesU8(id);
                    ++checked;
                }
        // Builds the ancestors for the next round: the tags are tried with no parent, then under a
        // ul, then under a div with classes b and X inside that ul. That last setting lets ".B .c"
        // match. The stack takes ownership of the new tag.
        auto* parent = new TRVTagInfo(depth == 0 ? u"ul" : u"div");
        if (depth == 1) parent->Attributes()->Add(u"class=b X");
        parent->FillClassesAndID();
        TRVTagInfo::DoOnInsertChild(stack.Last(), parent, false);
        stack.Push(parent);
    }
    // Three depths times 6 tags, 6 class values and 4 IDs make 432 combinations. The total shows
    // that no loop was skipped, and it has to follow any change to the arrays.
    EXPECT_EQ(checked, 3 * 6 * 6 * 4);
}

}  // namespace
