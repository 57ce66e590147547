// The characters the glyphs drawn into a PDF document stand for, for the platform layer's own
// sources (Pdf.cpp keeps them, TextLayout.cpp tells them while it draws).
//
// Qt's PDF writer gives each glyph of a font the one character the font's character map maps
// to it, and none where no character does (a ligature such as "ti", a contextual form only the
// shaping tables name), nor to one that only characters beyond the Basic Multilingual Plane
// map to. While a TPdfDocument is written, every glyph run the text layouts draw into it is
// noted here, in the order it is drawn, with what each new glyph stands for (its character
// where the font's character map reaches it, else the characters of the cluster it was shaped
// from); at Close the fonts' ToUnicode maps are written from that (Pdf.cpp).
#pragma once

#include <QList>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;
class QRawFont;

namespace fmx {

struct TGlyphFace;
struct TShapedGlyphs;

class TPdfGlyphTexts {
public:
    // One font as the writer embeds it: every face of one font file (all sizes), by its
    // PostScript name, which the writer gives the font object.
    struct TFont {
        std::string Name;
        std::shared_ptr<const TGlyphFace> Face;  // a face of it, for its character map (may be null)
        // Per glyph: 0 not drawn yet, 1 drawn, 2 drawn and its text told.
        std::vector<uint8_t> State;
        // The glyphs in the order they were first drawn (the writer numbers them so, after its
        // glyph 0).
        std::vector<uint32_t> Order;
        // The text of the glyphs that stand for other characters than their character map's
        // (in drawing order for right-to-left clusters: see TextLayout.cpp).
        std::unordered_map<uint32_t, std::u16string> Texts;
        // Per glyph, the lowest character the font's character map maps to it (0: none); read
        // from the face the first time it is asked for.
        std::vector<char32_t> Characters;
        bool CharactersRead = false;
    };

    // Notes the glyphs of Run as drawn; true when some of them still wait for their text (Tell).
    bool Note(const TShapedGlyphs& Run);
    // Notes glyphs that a Qt layout draws (their order only: their text is not known here).
    void NoteOrder(const QRawFont& Raw, const QList<quint32>& Glyphs);
    // Whether Glyph of Face was drawn and waits for its text.
    bool Waits(const TGlyphFace* Face, uint32_t Glyph) const;
    // Glyph of Face stands for Text; empty: for what the font's character map tells. Only the
    // first text told for a glyph counts (a map has one text per glyph).
    void Tell(const TGlyphFace* Face, uint32_t Glyph, std::u16string Text);
    // The lowest character that the character map of Face's font maps to Glyph (0: none, or a
    // face not noted).
    char32_t CharacterOf(const TGlyphFace* Face, uint32_t Glyph);

    // The font of that PostScript name; null when none or more than one file had it.
    const TFont* FontNamed(std::string_view Name) const;

private:
    TFont* FontOf(const std::shared_ptr<const TGlyphFace>& Face);
    TFont* FontOfName(const std::string& Name);
    std::vector<std::unique_ptr<TFont>> FFonts;
    std::unordered_map<const TGlyphFace*, TFont*> FByFace;
    // The faces noted, kept alive so that their addresses stay theirs until the document closes.
    std::vector<std::shared_ptr<const TGlyphFace>> FFaces;
    const TGlyphFace* FLastFace = nullptr;
    TFont* FLastFont = nullptr;
};

// The glyph texts of the TPdfDocument that Painter draws into; null for any other painter.
TPdfGlyphTexts* PdfGlyphTextsOf(const QPainter& Painter);

// The PostScript name of a font as Qt's PDF writer names it (the name table's, spaces as '_').
std::string PdfPostScriptName(const QRawFont& Raw);

}  // namespace fmx
