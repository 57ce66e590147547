// Fuzz target: every OOXML and drawing value reader on every element of an arbitrary part, and
// the style model over styles named by the part's attributes (loops and missing bases included).
#include <cstddef>
#include <cstdint>
#include <string>

#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_word/fmxRVDocXReadFuncs.h"

// Runs in three stages: load the bytes, walk the nodes in document order while the readers and the
// style sheet fill shared objects, then link and apply the styles. Most reader results are
// ignored, so a run fails by crashing or by one of the two traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TRVXMLDocumentRef doc;
    try {
        // An rtl::Exception means the loader rejected the bytes, which is a normal end of the run.
        // An exception of another type would escape and count as a failure.
        doc = RVLoadXMLDocumentFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rtl::Exception&) {
        return 0;
    }
    TRVStringList theme;
    theme.AddUnicodeStringWithInt(u"accent1", Integer(0xFF4472C4u));
    // These objects live through the whole walk, so a reader also meets the state that earlier
    // elements left in them.
    TRVRTFCharProperties chars;
    TRVRTFParaProperties para;
    TRVRTFRowProperties row;
    TRVRTFListLevel97 level;
    TRVRTFTextBox box;
    TRVRTFBorderSide inH, inV;
    TOOXMLTextProps tp;
    TOOXMLParaProps pp;
    TOOXMLBorderProps bp;
    TOOXMLTableProps tbp;
    TRVOOXMLStyleSheet styles;
    size_t visited = 0;
    TRVXMLNode root = doc->DocumentElement();
    TRVXMLNode cur = root;
    // The limit counts text and other nodes too, so at most 2000 styles can be added. A null root
    // skips the walk.
    while (cur && visited < 2000) {
        ++visited;
        if (RVIsXMLElement(cur)) {
            const TRVXMLNode& n = cur;
            (void)RVReadOOXMLShading(n, &theme);
            (void)RVReadOOXMLColor(n, 0, &theme, "w:themeTint", "w:themeShade", "w:themeColor", "w:val");
            // Reset for each element, then handed from reader to reader: the indents start from
            // what the spacing left.
            Integer a = 0, b = 0, c = 0;
            bool multi = true;
            RVReadOOXMLSpacing(n, a, b, c, multi, pp);
            RVReadOOXMLIndents(n, a, b, c, pp);
            RVReadOOXMLTabs(n, para.Tabs());
            RVReadOOXMLBorders(n, para.Border(), bp, &theme, &inH, &inV);
            RVReadOOXMLRunBorder(n, &chars, tp, &theme);
            RVReadOOXMLUnderline(n, &chars, tp, &theme);
            (void)RVReadOOXMLTableWidth(n, true);
            (void)RVReadOOXMLWidthValue(n, a);
            RVReadOOXMLCellMargins(n, &row, tbp);
            (void)RVReadOOXMLTableLook(n);
            (void)RVReadOOXMLCnfStyle(n);
            TRVRTFTableStyleOverrideType ot;
            (void)RVParseOOXMLTableStyleOverride(n, ot);
            TRVUnicodeString val = RVGetOOXMLVal(n);
            TRVUnicodeString text = RVConvertOOXMLLevelText(val);
            // The first character must hold the number of characters after it, cut to 16 bits:
            // three characters give size 4 and a first character of 3. An empty value must still
            // give one character, 0.
            if (text.empty() || text[0] != Char((text.size() - 1) & 0xFFFF)) __builtin_trap();
            (void)RVParseOOXMLHexColor(val, 0);
            RVReadOOXMLLevelParaProps(n, &level);
            RVReadOOXMLLevelRunProps(n, &level, &theme);
            RVReadDrawingHorizontalPosition(n, &box);
            RVReadDrawingVerticalPosition(n, &box);
            RVReadDrawingExtent(n, &box);
            TRVColor color;
            Integer opacity;
            RVReadDrawingColor(n, &theme, 0, color, opacity);
            RVReadDrawingShapeProperties(n, &box, &theme);
            RVReadDrawingBodyProperties(n, &box);
            std::unique_ptr<TRVStringList> css;
            if (RVParseCSSDeclarations(RVGetXMLAttr(n, u"style"), css)) {
                RVReadVMLHorizontalPosition(css.get(), &box);
                RVReadVMLVerticalPosition(css.get(), &box);
                RVReadVMLSize(css.get(), &box);
            }
            // Each element is a style named by its "w:styleId", based on its "w:basedOn".
            TRVOOXMLStyleSheetEntry* e = styles.AddEntry();
            e->FStyleId = RVGetXMLAttr(n, u"w:styleId");
            e->FBasedOnId = RVGetXMLAttr(n, u"w:basedOn");
            // The style takes the properties gathered so far, not just those of its own element.
            e->FValidCharProperties = tp;
            e->FValidParaProperties = pp;
            e->FValidParaBorderProperties = bp;
        }
        if (TRVXMLNode ch = RVGetXMLFirstChild(cur)) {
            cur = ch;
            continue;
        }
        while (cur && !(cur == root) && !cur.NextSibling()) cur = cur.Parent();
        // The climb stops at a node with a next sibling or at the root. Stopping at the root keeps
        // the walk from moving on to nodes beside it, such as a trailing comment.
        if (!cur || cur == root) break;
        cur = cur.NextSibling();
    }
    // Linking waits for the end of the walk because w:basedOn can name an element further down the
    // part.
    styles.CalculateLinks();
    for (Integer i = 0; i < styles.Count(); ++i) {
        // A loop such as A based on B based on A must still give a chain of limited length;
        // exactly the maximum is allowed.
        if (Integer(styles.GetChain(i).size()) > RVOOXMLMaxStyleChain) __builtin_trap();
        styles.ApplyToChars(i, &chars);
        styles.ApplyToPara(i, &para);
    }
    return 0;
}
