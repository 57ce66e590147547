// The default load properties: the formatting that importers apply where a source document
// leaves a choice to the reader (headings H1..H6 and hyperlinks, the sizes behind the CSS size
// keywords, the fonts behind the CSS generic families, the default, monospaced, Unicode-symbol
// and bullet fonts, the room of a list marker). One process-wide instance exists between the
// engine's start-up and shutdown; changing it changes the defaults of every later import. It is
// configured by the application and read by the importers without locking.
#pragma once

#include "foundation/fmxRVClasses.h"
#include "fmx/Font.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

using TFontName = String;

enum TRVFormattingType { rvftH1, rvftH2, rvftH3, rvftH4, rvftH5, rvftH6, rvftHyperlink };

enum TRVFontSizeType {
    rvfstDefault,
    rvfstXXSmall,
    rvfstXSmall,
    rvfstSmall,
    rvfstMedium,
    rvfstLarge,
    rvfstXLarge,
    rvfstXXLarge,
    rvfstXXXLarge
};

enum TRVGenericFontFamily {
    rvgffRVDefault,
    rvgffSerif,
    rvgffSansSerif,
    rvgffMonospace,
    rvgffCursive,
    rvgffFantasy,
    rvgffSystemUI,
    rvgffUISerif,
    rvgffUISansSerif,
    rvgffUIMonospace,
    rvgffUIRrounded,
    rvgffEmoji,
    rvgffMath,
    rvgffFangsong,
    rvgffRVSymbols,
    rvgffRVBullets
};

constexpr Integer RVFormattingTypeCount = rvftHyperlink + 1;
constexpr Integer RVFontSizeTypeCount = rvfstXXXLarge + 1;
constexpr Integer RVGenericFontFamilyCount = rvgffRVBullets + 1;

// Formatting applied to an imported heading or hyperlink. A zero size keeps the surrounding size,
// an empty name the surrounding font.
struct TRVFormattingDefaultItem {
    Integer FontSizeDouble = 0;  // half points
    TFontName FontName;
    fmx::TAlphaColor Color = 0;
    fmx::TFontStyles Style;
};

class TRVDefaultLoadProperties : public rtl::TObject {
public:
    // Fills the font names, then the sizes, then the formatting defaults (the heading sizes
    // derive from the default size), then the list-marker room.
    TRVDefaultLoadProperties();
    String ClassName() const override { return u"TRVDefaultLoadProperties"; }

    TRVFormattingDefaultItem GetDefaultProperties(TRVFormattingType Index) const;
    void SetDefaultProperties(TRVFormattingType Index, const TRVFormattingDefaultItem& Value);
    Integer GetDefaultFontSizesDouble(TRVFontSizeType Index) const;
    void SetDefaultFontSizesDouble(TRVFontSizeType Index, Integer Value);
    // The CSS name of a generic family ("serif", "rv:bullets"; empty for rvgffRVDefault).
    String GetGenericFontFamilyNames(TRVGenericFontFamily Index) const;
    TFontName GetGenericFontNames(TRVGenericFontFamily Index) const;
    void SetGenericFontNames(TRVGenericFontFamily Index, const TFontName& Value);

    // The rvfstDefault entry of the sizes (half points).
    Integer DefaultFontSizeDouble() const { return GetDefaultFontSizesDouble(rvfstDefault); }
    void SetDefaultFontSizeDouble(Integer Value) { SetDefaultFontSizesDouble(rvfstDefault, Value); }
    // Entries of the generic font names.
    TFontName DefaultFontName() const { return GetGenericFontNames(rvgffRVDefault); }
    void SetDefaultFontName(const TFontName& Value) { SetGenericFontNames(rvgffRVDefault, Value); }
    TFontName DefaultMonoSpacedFontName() const { return GetGenericFontNames(rvgffMonospace); }
    void SetDefaultMonoSpacedFontName(const TFontName& Value) { SetGenericFontNames(rvgffMonospace, Value); }
    TFontName DefaultUnicodeSymbolFontName() const { return GetGenericFontNames(rvgffRVSymbols); }
    void SetDefaultUnicodeSymbolFontName(const TFontName& Value) { SetGenericFontNames(rvgffRVSymbols, Value); }
    TFontName DefaultBulletFontName() const { return GetGenericFontNames(rvgffRVBullets); }
    void SetDefaultBulletFontName(const TFontName& Value) { SetGenericFontNames(rvgffRVBullets, Value); }
    // The room reserved for a list marker that lies left of its text (pixels at 96 per inch).
    TRVPixel96Length ListMarkerIndentPix() const { return FListMarkerIndentPix; }
    void SetListMarkerIndentPix(TRVPixel96Length Value) { FListMarkerIndentPix = Value; }

    // Recognises a CSS generic family name (compared lower-cased; empty is rvgffRVDefault).
    bool GetGenericFontFamily(const String& S, TRVGenericFontFamily& AGenericFamily) const;
    // The font for a CSS font-family list: the first entry that is neither empty nor a "var("
    // reference decides; a generic family gives its configured font, any other entry is used as
    // written with a title-case first character. No such entry gives DefaultFontName.
    String GetFontName(const TRVStringList& ListOfFontFamilies) const;
    // The same for the text of a font-family value, split at commas (quoted parts stay together).
    String GetFontName(const String& ListOfFontFamilies) const;

private:
    TFontName FGenericFontNames[RVGenericFontFamilyCount];
    TRVFormattingDefaultItem FDefaultProperties[RVFormattingTypeCount];
    Integer FDefaultFontSizesDouble[RVFontSizeTypeCount] = {};
    TRVPixel96Length FListMarkerIndentPix = 0;
};

// The process-wide instance; null before start-up and after shutdown.
TRVDefaultLoadProperties* RVGlobalDefaultLoadProperties();
// The process-wide instance, or one with the initial settings before start-up and after shutdown.
const TRVDefaultLoadProperties& RVDefaultLoadPropertiesOrInitial();
// The room of a list marker left of its text (pixels at 96 per inch) from the process-wide
// instance, 24 without one: the one source for what imports, list CSS and list markers use.
TRVPixel96Length RVDefaultListMarkerIndentPix();
// Start-up and shutdown of the unit: make and free the process-wide instance.
void fmxRVDefReadPropsInitialization();
void fmxRVDefReadPropsFinalization();
