// Shaping over HarfBuzz, for the platform layer's own sources only (engine code reaches shaped
// text through fmx/TextLayout.h and never sees HarfBuzz or Qt).
//
// Fonts are the ones Qt's font database chooses: the resolved QFont, and for characters it
// lacks the fallback font Qt itself would use, found as Qt finds it from fontconfig's lists and
// the fonts' coverage; their tables are handed to HarfBuzz once per face. A text is itemised by bidirectional level, script and font, each item shaped by
// HarfBuzz, and the advances, offsets and clusters of its glyphs read in one pass. The same
// glyphs at the same positions are drawn (DrawShapedGlyphs), so what is measured is what is
// drawn.
#pragma once

#include <QFont>
#include <QPointF>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"

class QPainter;
class QRawFont;

namespace fmx {

// Whether a text can be shaped here: no tab, no line or paragraph separator and no explicit
// direction control (embedding, override, isolate), which keep their own measuring.
bool CanShapeWithHarfBuzz(std::u16string_view Text);

// Makes the shaping faces of Font ready (on the UI thread: it asks Qt's font database). After
// it, ShapeWithHarfBuzz may run on any thread for text the font covers or whose fallback fonts
// are already known.
bool PrepareHarfBuzzFont(const TResolvedFont& Font);

// Whether Raw is an outline font (glyf, CFF or CFF2 outlines), as its shaping face tells (UI
// thread: makes the face).
bool IsOutlineFace(const QRawFont& Raw);

// The scripts that a piece of a longer text continues from and into: Qt itemises a whole
// text by script across its tabs and line separators, so the common characters and the marks
// at the start of a segment between tabs take the script of the text before it, and a segment
// of common characters only takes the first script after it. Each is given by the character
// that started it (0: none).
struct TScriptContext {
    char32_t Before = 0;
    char32_t After = 0;
};
// The character whose script the text after Text continues in, when Text follows text whose
// script Before started (0: none yet).
char32_t ScriptAfterText(std::u16string_view Text, char32_t Before);
// The character whose script the common characters at the start of Text take (0: none), and
// in At where it stands (the length of Text when none).
char32_t FirstScriptOfText(std::u16string_view Text, std::size_t* At = nullptr);

// Whether the scripts of the characters of Text, as Qt itemises them, differ after (or, for
// common characters only, before) the text Context speaks of from those of Text alone: a
// segment between tabs that is laid out by Qt alone (not shaped here) then measures otherwise
// than in the whole text. Only the characters whose units lie in [From, To) are compared.
bool ScriptsDependOnContext(std::u16string_view Text, TScriptContext Context, std::size_t From = 0,
                            std::size_t To = std::u16string_view::npos);

// A face that shaping needed and could not ask Qt for: the face of the items of the script of
// character C, or the fallback face of C.
struct TMissingFace {
    enum TKind { mfNone, mfScript, mfFallback };
    TKind Kind = mfNone;
    char32_t C = 0;
};
// Asks Qt for that face (UI thread), so that shaping on any thread finds it.
void PrepareMissingFace(const TResolvedFont& Font, const TMissingFace& Missing);
// Finds out, without Qt (any thread; Font made ready by PrepareHarfBuzzFont), what fontconfig
// tells about the faces Missing names (the fallback families sorted for the script, their
// coverage), so that PrepareMissingFace on the UI thread only makes the faces: a worker that
// refused a text does this before handing it back.
void WarmMissingFaces(const TResolvedFont& Font, const std::vector<TMissingFace>& Missing);

// Shapes D.Text (which CanShapeWithHarfBuzz accepts) in Font, filling the cluster starts and
// extents, the ascent and height and the glyphs of D. A left-to-right item of simple characters
// (Latin, Greek, Cyrillic, punctuation, CJK ideographs, common emoji) in a face whose space glyph
// takes part in no lookup of the item's plan, or in pair kerning only, is shaped word by word,
// which gives exactly what shaping it whole gives; each thread keeps the last several thousand
// words it shaped (per face and script, or per font file and script at every size) and reuses them.
// MayAskQt: on the UI thread, unknown fallback fonts are asked of Qt; elsewhere the text is refused
// (false) when it needs one, and Missing (when given) receives every such face the text needs (as
// far as the faces already known tell). False also when the font's tables cannot be read. Context:
// where D.Text is a segment of a longer text.
bool ShapeWithHarfBuzz(TShapeData& D, const TResolvedFont& Font, bool MayAskQt, TScriptContext Context = {},
                       std::vector<TMissingFace>* Missing = nullptr);

// The advance of every glyph of the face shaping uses for Raw, in 1/64 px at design metrics
// (UI thread; empty when Raw is not shaped here).
std::vector<int32_t> ShapingAdvances(const QRawFont& Raw);

// Empties the words each thread keeps shaped (see ShapeWithHarfBuzz); each thread lets its own
// go the next time it shapes.
void ClearShapedWords();

// Whether the words of a text whose spaces take part in no lookup of its font are shaped alone
// (and kept) rather than the text whole: on, except where a test compares the two.
void SetShapeWordsAlone(bool On);

// The glyph the face's character map gives C, 0 when it has none (any thread).
uint32_t NominalGlyph(const TGlyphFace& Face, char32_t C);

// For every glyph of the face, the lowest character that its character map maps to the glyph
// (0: none maps to it, as to a ligature or a contextual form only the shaping tables name).
std::vector<char32_t> GlyphCharacters(const TGlyphFace& Face);

// The Qt font a face's glyphs are drawn in.
const QRawFont& FaceRawFont(const TGlyphFace& Face);

// Draws the glyphs of D with the pen and decorations of Font, the text's left edge and baseline
// at Origin.

void DrawShapedGlyphs(QPainter& P, const TShapeData& D, const QFont& Font, QPointF Origin);

}  // namespace fmx
