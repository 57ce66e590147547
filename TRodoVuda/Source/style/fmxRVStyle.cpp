// The style sheet component, its property storage, the graphic-interface factory and the stream
// helpers of the style writers.
#include "style/fmxRVStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/fmxRVGrInFM.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVUtilsFM.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

using namespace rtl;

// ---------------------------------------------------------------- stream helpers

void RVWriteAnsiString(TStream* Stream, const TRVAnsiString& s) { Stream->WriteBytes(s); }

void RVWriteLine(TStream* Stream, const TRVAnsiString& s) {
    // Short lines (most of them) go with their line end in one write.
    char buf[256];
    // The two bytes held back are for CR and LF, so up to 254 bytes of text fit the 256-byte
    // buffer; a string of 255 takes the path below. An empty string writes just the line end.
    if (s.size() <= sizeof buf - 2) {
        std::memcpy(buf, s.data(), s.size());
        buf[s.size()] = '\r';
        buf[s.size() + 1] = '\n';
        Stream->WriteBuffer(buf, static_cast<Int64>(s.size() + 2));
        return;
    }
    // Longer text is written from the string itself, so it has no length limit; the stream
    // receives the same bytes as on the short path, only in two writes.
    Stream->WriteBytes(s);
    Stream->WriteBytes("\r\n");
}

// With NewLine false the line stays open and the next write continues it, so a caller can build
// one line from several pieces.
void RVWriteAnsiStringLn(TStream* Stream, const TRVAnsiString& s, bool NewLine) {
    Stream->WriteBytes(s);
    if (NewLine) Stream->WriteBytes("\r\n");
}

// ---------------------------------------------------------------- graphic-interface factory

namespace {
// Filled by the first call of RVGetGraphicInterfaceFactory and emptied by fmxRVStyleFinalization.
// Use it through Factory(), which makes the thread check first.
std::unique_ptr<TRVGraphicInterfaceFactory> gFactory;

// Returns the owning pointer by reference, not the object, so that one caller can fill it and the
// finalization can reset it. There is no lock around the variable; the main-thread check before
// each access takes that place.
std::unique_ptr<TRVGraphicInterfaceFactory>& Factory() {
    rtl::CheckMainThread("the graphic-interface factory");
    return gFactory;
}
}  // namespace

// A creator set in FTGIClass decides the class; without one the FMX implementation is made.
// Ownership passes to the caller.
std::unique_ptr<TRVGraphicInterface> TRVGraphicInterfaceFactory::CreateTextGraphicInterface() const {
    if (FTGIClass) return FTGIClass();
    return std::make_unique<TRVFMXGraphicInterface>();
}

// Chosen independently of the text interface: setting only FTGIClass leaves drawing with the FMX
// implementation, and the reverse.
std::unique_ptr<TRVGraphicInterface> TRVGraphicInterfaceFactory::CreateDrawingGraphicInterface() const {
    if (FDGIClass) return FDGIClass();
    return std::make_unique<TRVFMXGraphicInterface>();
}

// The factory is made on the first call and remains owned by gFactory, so the caller must neither
// delete the pointer nor use it after finalization. A call made after finalization would create a
// new factory.
TRVGraphicInterfaceFactory* RVGetGraphicInterfaceFactory() {
    std::unique_ptr<TRVGraphicInterfaceFactory>& factory = Factory();
    if (!factory) factory = std::make_unique<TRVGraphicInterfaceFactory>();
    return factory.get();
}

// ---------------------------------------------------------------- TRVStylePropertyStorage

TRVStylePropertyStorage::TRVStylePropertyStorage(TRVStyle* AOwner)
    : FStyleTemplates(std::make_unique<TRVStyleTemplateCollection>(AOwner)) {
    // PublishedProperties takes its colour defaults from the same function, so a fresh storage and
    // the declared defaults agree.
    for (int i = 0; i < RVStyleColorPropertyCount; ++i)
        Colors[i] = GetDefaultColorValue(static_cast<TRVStyleColorProperty>(i));
    // The bounds here and in the next loop are plain numbers, not constants tied to the
    // enumerations: a property added to either one needs its bound raised too, or this constructor
    // gives it no default.
    for (int i = 0; i < 3; ++i) NumberingTypes[i] = GetDefaultNumberingTypeValue(static_cast<TRVStyleNumberingTypeProperty>(i));
    for (int i = 0; i < 4; ++i) Booleans[i] = GetDefaultBooleanValue(static_cast<TRVStyleBooleanProperty>(i));
}

TRVStylePropertyStorage::~TRVStylePropertyStorage() = default;

// The factory is asked once for each storage. A creator installed later does not affect a storage
// that already has its interface, and the factory's main-thread check runs just on the creating
// call.
void TRVStylePropertyStorage::CreateGraphicInterface() {
    if (!FGraphicInterface) FGraphicInterface = RVGetGraphicInterfaceFactory()->CreateTextGraphicInterface();
}

// The storage keeps ownership, so the pointer dies with it, for example when SetMainRVStyle drops
// the storage.
TRVGraphicInterface* TRVStylePropertyStorage::GraphicInterface() {
    CreateGraphicInterface();
    return FGraphicInterface.get();
}

// Creating the picture on first request lets Assign tell from a null field that the source never
// had one.
TRVPictureFM* TRVStylePropertyStorage::InvalidPicture() {
    // The placeholder picture starts empty: the engine carries no picture resources of its own.
    if (!FInvalidPicture) FInvalidPicture = std::make_unique<TRVPictureFM>();
    return FInvalidPicture.get();
}

// Copies settings field by field; a new field has to be added here, or a sheet that leaves its
// main sheet falls back to the default for it. FStyleTemplates and FGraphicInterface are not
// touched: the target keeps its own. A null Source, or the storage itself, changes nothing.
void TRVStylePropertyStorage::Assign(const TRVStylePropertyStorage* Source) {
    if (!Source || Source == this) return;
    std::copy(std::begin(Source->Colors), std::end(Source->Colors), std::begin(Colors));
    std::copy(std::begin(Source->NumberingTypes), std::end(Source->NumberingTypes), std::begin(NumberingTypes));
    std::copy(std::begin(Source->Booleans), std::end(Source->Booleans), std::begin(Booleans));
    JumpCursor = Source->JumpCursor;
    LineSelectCursor = Source->LineSelectCursor;
    SpacesInTab = Source->SpacesInTab;
    DefTabWidth = Source->DefTabWidth;
    FieldHighlightType = Source->FieldHighlightType;
    DefCodePage = Source->DefCodePage;
    SelectionMode = Source->SelectionMode;
    SelectionStyle = Source->SelectionStyle;
    TextBackgroundKind = Source->TextBackgroundKind;
    GridStyle = Source->GridStyle;
    GridReadOnlyStyle = Source->GridReadOnlyStyle;
    LineWrapMode = Source->LineWrapMode;
    Units = Source->Units;
    UnitsPixelsPerInch = Source->UnitsPixelsPerInch;
    SelOpacity = Source->SelOpacity;
    SelectionHandleKind = Source->SelectionHandleKind;
    // The field is tested directly because a source without a picture should not replace the
    // target's; in that case the target's picture stays as it was.
    if (Source->FInvalidPicture) InvalidPicture()->Assign(Source->FInvalidPicture.get());
    ParaBackAroundContent = Source->ParaBackAroundContent;
}

TRVColor TRVStylePropertyStorage::GetDefaultColorValue(TRVStyleColorProperty Prop) {
    // Indexed by the enumeration value, so the order must follow TRVStyleColorProperty. A missing
    // entry at the end would compile and silently become 0. Values have alpha in the top byte, so
    // 0 is fully transparent, while 0xFFFFFFFF is opaque white.
    static const TRVColor defaults[RVStyleColorPropertyCount] = {
        0, 0, 0, 0xFF0078FF, 0xFFFFFFFF, 0xFF0078FF, 0xFFFFFFFF, 0xFF008000, 0xFF00FF00,
        0xFFA9A9A9, 0xFFD3D3D3, 0xFFFF0000, 0xFF8AA2BD, 0, 0xFFD3D3D3, 0xFFD3D3D3, 0xFFD3D3D3, 0};
    return Prop < RVStyleColorPropertyCount ? defaults[Prop] : 0;
}

// Footnotes take the default branch, so the three kinds of note start out distinguishable: 1, 2
// for footnotes, i, ii for endnotes and a, b for sidenotes.
TRVSeqType TRVStylePropertyStorage::GetDefaultNumberingTypeValue(TRVStyleNumberingTypeProperty Prop) {
    switch (Prop) {
    case rvsntpEndnote: return rvseqLowerRoman;
    case rvsntpSidenote: return rvseqLowerAlpha;
    default: return rvseqDecimal;
    }
}

// True unless listed, so a newly added Boolean property starts switched on until it is excluded
// here.
bool TRVStylePropertyStorage::GetDefaultBooleanValue(TRVStyleBooleanProperty Prop) {
    return Prop != rvsbpFullRedraw;
}

// ---------------------------------------------------------------- TRVStyle

TRVStyle::TRVStyle()
    : FTextStyles(std::make_unique<TFontInfos>(TRVStyle::GetTextStyleClass(), this)),
      FParaStyles(std::make_unique<TParaInfos>(TRVStyle::GetParaStyleClass(), this)),
      FListStyles(std::make_unique<TRVListInfos>(this)) {
    // Both calls fill collections that the initializer list has already made, so they cannot move
    // ahead of it.
    ResetParaStyles();
    ResetTextStyles();
}

// The order matters. Dependents are detached first, while this sheet's link and storage still
// exist, because SetMainRVStyle(nullptr) copies the settings through GetPropertyStorage; with the
// storage already gone they would receive fresh defaults. Then the sheet leaves its own main
// sheet's list, so that no dangling pointer remains there.
TRVStyle::~TRVStyle() {
    // Sheets that use this sheet's settings keep a copy of them.
    std::vector<TRVStyle*> dependents = FDependents;
    // Each call erases an entry from FDependents, so the loop runs over a copy; iterating the
    // member itself would use invalidated iterators.
    for (TRVStyle* s : dependents) s->SetMainRVStyle(nullptr);
    // The link is cut by hand because SetMainRVStyle(nullptr) would build and fill a new storage
    // just to have it destroyed below.
    if (FMainRVStyle) {
        auto& deps = FMainRVStyle->FDependents;
        deps.erase(std::remove(deps.begin(), deps.end(), this), deps.end());
        FMainRVStyle = nullptr;
    }
    // The storage goes last, so it still exists while the style collections are being destroyed.
    FTextStyles.reset();
    FParaStyles.reset();
    FListStyles.reset();
    FPropertyStorage.reset();
}

// Used by GetPropertyStorage on first need and by SetMainRVStyle when a sheet becomes independent.
// The sheet is passed on as the owner of the template collection.
std::unique_ptr<TRVStylePropertyStorage> TRVStyle::CreatePropertyStorage() {
    return std::make_unique<TRVStylePropertyStorage>(this);
}

TPersistentClass TRVStyle::GetTextStyleClass() const { return ClassOf<TFontInfo>(); }
TPersistentClass TRVStyle::GetParaStyleClass() const { return ClassOf<TParaInfo>(); }
TPersistentClass TRVStyle::GetListStyleClass() const { return ClassOf<TRVListInfo>(); }

// Climbs to the top of the chain: if A uses B and B uses C, all three read and change the storage
// of C. The pointer is therefore shared, and a setting changed through one sheet shows in the
// others.
TRVStylePropertyStorage* TRVStyle::GetPropertyStorage() const {
    const TRVStyle* s = this;
    while (s->FMainRVStyle) s = s->FMainRVStyle;  // no cycles: SetMainRVStyle refuses them
    // Created on first use, even from a const method; the cast is needed because
    // CreatePropertyStorage is not const.
    if (!s->FPropertyStorage) s->FPropertyStorage = const_cast<TRVStyle*>(s)->CreatePropertyStorage();
    return s->FPropertyStorage.get();
}

// With another sheet, this one gives up its own settings and shares those of Value; with null, it
// becomes independent and keeps a copy of the settings it was sharing. Passing the sheet itself
// counts as null. The cycle check comes before the first change, so an exception leaves both
// sheets as they were.
void TRVStyle::SetMainRVStyle(TRVStyle* Value) {
    if (Value == this) Value = nullptr;
    if (Value == FMainRVStyle) return;
    // Follows the chain upwards from Value. If A already uses B, making A the main sheet of B
    // visits A, then B, finds this sheet and throws. Without the check, the loop in
    // GetPropertyStorage would never end.
    for (TRVStyle* s = Value; s; s = s->FMainRVStyle)
        if (s == this) throw ERodoVudaError(rvmsg::MainRVStyleCycle);
    TRVStyle* old = FMainRVStyle;
    if (old) {
        auto& deps = old->FDependents;
        deps.erase(std::remove(deps.begin(), deps.end(), this), deps.end());
    }
    // Pointers obtained earlier from this sheet's own storage, its template collection included,
    // become invalid here.
    FPropertyStorage.reset();
    if (!Value) {
        FMainRVStyle = nullptr;
        FPropertyStorage = CreatePropertyStorage();
        // GetPropertyStorage climbs from the old main sheet, so the copy comes from whichever
        // sheet's settings were in force, not necessarily from old itself. Style templates are not
        // part of Assign, so the new storage keeps the collection it was created with.
        if (old) FPropertyStorage->Assign(old->GetPropertyStorage());
        return;
    }
    FMainRVStyle = Value;
    // The back link is what lets the destructor of Value detach this sheet in time.
    Value->FDependents.push_back(this);
}

TRVStyleTemplateCollection* TRVStyle::StyleTemplates() const { return GetPropertyStorage()->StyleTemplates(); }

// Assigning the active collection to itself is accepted even in a dependent sheet. Another value
// throws there, because the active collection belongs to the main sheet and would be overwritten
// for all its users.
void TRVStyle::SetStyleTemplates(const TRVStyleTemplateCollection* Value) {
    TRVStyleTemplateCollection* active = StyleTemplates();
    if (Value == active) return;
    if (FMainRVStyle) throw ERodoVudaError(rvmsg::CannotAssignStyleTemplates);
    active->Assign(Value);
}

// In a dependent sheet this changes the picture of the main sheet, and so of the other sheets that
// share it.
void TRVStyle::SetInvalidPicture(const TRVPictureFM* Value) { GetPropertyStorage()->InvalidPicture()->Assign(Value); }

// Bypasses the factory, so creators set in FTGIClass or FDGIClass have no influence on this
// interface.
std::unique_ptr<TRVGraphicInterface> TRVStyle::CreateSystemGraphicInterface() {
    return std::make_unique<TRVFMXGraphicInterface>();
}

// In a dependent sheet the collection updated is the one of the main sheet.
void TRVStyle::Loaded() { StyleTemplates()->UpdateReferences(); }

// Existing text styles are discarded, so pointers to them become invalid. The position in defs
// becomes the style number, from 0 for "Normal text" to 5 for "Jump 2"; reordering the table
// renumbers the styles.
void TRVStyle::ResetTextStyles() {
    FTextStyles->Clear();
    struct Def {
        const char16_t* Name;
        fmx::TFontStyles Style;
        TRVColor Color;
        bool Jump;
    };
    const Def defs[] = {
        {u"Normal text", {}, rvclBlack, false},
        {u"Heading", {fmx::fsBold}, 0xFF0000FF, false},
        {u"Subheading", {fmx::fsBold}, 0xFF000080, false},
        {u"Keywords", {fmx::fsItalic}, 0xFF800000, false},
        {u"Jump 1", {fmx::fsUnderline}, 0xFF008000, true},
        {u"Jump 2", {fmx::fsUnderline}, 0xFF008000, true},
    };
    for (const Def& d : defs) {
        TFontInfo* fi = FTextStyles->Add();
        fi->SetStyleName(d.Name);
        fi->SetStyle(d.Style);
        fi->SetColor(d.Color);
        // The jump cursor is read from the sheet at the time of the reset and set just on the two
        // jump styles.
        if (d.Jump) {
            fi->SetJump(true);
            fi->SetJumpCursor(JumpCursor());
        }
    }
}

void TRVStyle::ResetParaStyles() {
    FParaStyles->Clear();
    // Style 0 is left with its defaults and an empty name; "Centered" becomes style 1.
    FParaStyles->Add()->SetStyleName(String());
    TParaInfo* centered = FParaStyles->Add();
    centered->SetStyleName(u"Centered");
    centered->SetAlignment(rvaCenter);
}

// Count is read after the addition, so the result is the new style's number: 6 when styles 0 to 5
// were there.
Integer TRVStyle::AddTextStyle() {
    FTextStyles->Add();
    return FTextStyles->Count() - 1;
}

void TRVStyle::DeleteTextStyle(Integer Index) { FTextStyles->Delete(Index); }

// The search starts at style 0 and passes the full property set, so a match has to agree in more
// than the visible basics; FindParaStyle does the same for paragraphs.
Integer TRVStyle::FindTextStyle(const TFontInfo* TextStyle) {
    return FTextStyles->FindSuchStyleEx(0, TextStyle, RVAllFontInfoProperties());
}

Integer TRVStyle::FindParaStyle(const TParaInfo* ParaStyle) {
    return FParaStyles->FindSuchStyleEx(0, ParaStyle, RVAllParaInfoProperties());
}

namespace {
// The CSS point formatter: integer part, up to two decimals without trailing zeros, "pt".
TRVAnsiString FormatCSSPoints(long double Points) {
    // Rounding to hundredths comes before the split, so a carry reaches the integer part: 1.999
    // gives 200 and "2pt".
    long double hundredths = std::nearbyint(Points * 100);
    // NaN, infinity and huge values become "0pt". The limit also keeps the cast below within
    // Int64.
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 9e17L) hundredths = 0;
    Int64 h = static_cast<Int64>(hundredths);
    // The sign is taken after rounding, so -0.001 gives "0pt" and not "-0pt".
    bool neg = h < 0;
    UInt64 a = neg ? UInt64(-h) : UInt64(h);
    TRVAnsiString s;
    if (neg) s.push_back('-');
    s.append(std::to_string(a / 100));
    unsigned frac = static_cast<unsigned>(a % 100);
    // The tenths digit is written even when it is zero, the hundredths digit is not: 1005 gives
    // "10.05pt", 1050 gives "10.5pt" and 1000 gives "10pt".
    if (frac != 0) {
        s += '.';
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    s.append("pt");
    return s;
}
}  // namespace

TRVAnsiString TRVStyle::GetCSSSizeInPoints(TRVStyleLength Value) const { return FormatCSSPoints(GetAsPoints(Value)); }

// Only a pixel sheet writes "px"; twips and EMU go through points. GetCSSSizeInPoints called
// directly gives points for a pixel sheet as well.
TRVAnsiString TRVStyle::GetCSSSize(TRVStyleLength Value) const {
    if (Units() == rvstuPixels) return std::to_string(GetAsHTMLPixels(Value)) + "px";
    return GetCSSSizeInPoints(Value);
}

// Takes 64 bits so that a caller's sum can exceed the Integer range; it is then held at the
// nearest limit instead of wrapping, 3000000000 becoming 2147483647. Without a sheet there are no
// units to convert from, and the number is written as pixels unchanged.
TRVAnsiString RVCSSLength(const TRVStyle* ARVStyle, Int64 Value) {
    const Integer v = static_cast<Integer>(std::clamp<Int64>(Value, INT32_MIN, INT32_MAX));
    return ARVStyle ? ARVStyle->GetCSSSize(v) : std::to_string(v) + "px";
}

// Widening byte by byte is enough because a CSS size has only ASCII characters.
String TRVStyle::GetCSSSizeW(TRVStyleLength Value) const {
    TRVAnsiString a = GetCSSSize(Value);
    return String(a.begin(), a.end());
}

const TPropList& TRVStyle::PublishedProperties() const {
    using S = TRVStyle;
    // Colours pass through the property system as signed integers: opaque white, 0xFFFFFFFF,
    // travels as -1 and the cast back restores the same bits. P is captured by value because the
    // accessors outlive this call.
    auto color = [](const char16_t* Name, TRVStyleColorProperty P) {
        TPropInfo p = IntegerProperty<S>(
            Name, [P](const S* s) { return static_cast<Integer>(s->GetColorProperty(P)); },
            [P](S* s, Integer v) { s->SetColorProperty(P, static_cast<TRVColor>(v)); },
            static_cast<Integer>(TRVStylePropertyStorage::GetDefaultColorValue(P)), u"TAlphaColor");
        return p;
    };
    // The names carry no values of their own, so their order has to follow TRVSeqType.
    auto numbering = [](const char16_t* Name, TRVStyleNumberingTypeProperty P) {
        return EnumProperty<S, TRVSeqType>(
            Name, [P](const S* s) { return s->GetNumberingTypeProperty(P); },
            [P](S* s, TRVSeqType v) { s->SetNumberingTypeProperty(P, v); },
            {u"rvseqDecimal", u"rvseqLowerAlpha", u"rvseqUpperAlpha", u"rvseqLowerRoman", u"rvseqUpperRoman"},
            TRVStylePropertyStorage::GetDefaultNumberingTypeValue(P));
    };
    // Shared by GridStyle and GridReadOnlyStyle, which differ just in their defaults; the order
    // has to follow TRVPenStyle.
    static const std::vector<String> penStyles{u"rvpsSolid", u"rvpsDash", u"rvpsDot", u"rvpsDashDot",
                                               u"rvpsDashDotDot", u"rvpsClear", u"rvpsInsideFrame"};
    // Built on the first call and shared by all sheets, which works because the accessors receive
    // the sheet as an argument. Several defaults are literals here, such as 48 for DefTabWidth,
    // and need changing together with the initial values in the storage. StyleTemplates is stored
    // just for a sheet without a main sheet, since a dependent one would otherwise write out the
    // main sheet's collection as its own.
    static const TPropList props = InheritProperties(
        TComponent::PublishedProperties(),
        {BooleanProperty<S>(u"DefaultUnicodeStyles", &S::DefaultUnicodeStyles, &S::SetDefaultUnicodeStyles, true),
         IntegerProperty<S>(u"SpacesInTab", &S::SpacesInTab, &S::SetSpacesInTab, 0),
         IntegerProperty<S>(u"DefTabWidth", &S::DefTabWidth, &S::SetDefTabWidth, 48),
         IntegerProperty<S>(u"JumpCursor", &S::JumpCursor, &S::SetJumpCursor, crHandPoint, u"TCursor"),
         IntegerProperty<S>(u"LineSelectCursor", &S::LineSelectCursor, &S::SetLineSelectCursor, crArrow, u"TCursor"),
         BooleanProperty<S>(u"UseSound", &S::UseSound, &S::SetUseSound, true),
         color(u"Color", rvscpBackgroundColor), color(u"HoverColor", rvscpHoverColor),
         color(u"CurrentItemColor", rvscpCurrentItemColor), color(u"SelColor", rvscpSelColor),
         color(u"SelTextColor", rvscpSelTextColor), color(u"InactiveSelColor", rvscpInactiveSelColor),
         color(u"InactiveSelTextColor", rvscpInactiveSelTextColor),
         IntegerProperty<S>(u"SelOpacity", &S::SelOpacity, &S::SetSelOpacity, 100000),
         color(u"CheckpointColor", rvscpCheckpointColor), color(u"CheckpointEvColor", rvscpCheckpointEvColor),
         color(u"PageBreakColor", rvscpPageBreakColor), color(u"SoftPageBreakColor", rvscpSoftPageBreakColor),
         color(u"LiveSpellingColor", rvscpLiveSpellingColor), color(u"FloatingLineColor", rvscpFloatingLineColor),
         color(u"SpecialCharactersColor", rvscpSpecialCharactersColor), color(u"GridColor", rvscpGridColor),
         color(u"GridReadOnlyColor", rvscpGridReadOnlyColor),
         EnumProperty<S, TRVPenStyle>(u"GridStyle", &S::GridStyle, &S::SetGridStyle, penStyles, rvpsSolid),
         EnumProperty<S, TRVPenStyle>(u"GridReadOnlyStyle", &S::GridReadOnlyStyle, &S::SetGridReadOnlyStyle,
                                      penStyles, rvpsClear),
         EnumProperty<S, TRVSelectionMode>(u"SelectionMode", &S::SelectionMode, &S::SetSelectionMode,
                                           {u"rvsmChar", u"rvsmWord", u"rvsmParagraph"}, rvsmWord),
         EnumProperty<S, TRVSelectionStyle>(u"SelectionStyle", &S::SelectionStyle, &S::SetSelectionStyle,
                                            {u"rvssItems", u"rvssLines"}, rvssItems),
         EnumProperty<S, TRVTextBackgroundKind>(u"TextBackgroundKind", &S::TextBackgroundKind,
                                                &S::SetTextBackgroundKind,
                                                {u"rvtbkSimple", u"rvtbkItems", u"rvtbkLines"}, rvtbkItems),
         color(u"FieldHighlightColor", rvscpFieldHighlightColor),
         EnumProperty<S, TRVFieldHighlightType>(u"FieldHighlightType", &S::FieldHighlightType,
                                                &S::SetFieldHighlightType,
                                                {u"rvfhNever", u"rvfhCurrent", u"rvfhAlways"}, rvfhCurrent),
         color(u"DisabledFontColor", rvscpDisabledFontColor), numbering(u"FootnoteNumbering", rvsntpFootnote),
         numbering(u"EndnoteNumbering", rvsntpEndnote), numbering(u"SidenoteNumbering", rvsntpSidenote),
         BooleanProperty<S>(u"FootnotePageReset", &S::FootnotePageReset, &S::SetFootnotePageReset, true),
         EnumProperty<S, TRVLineWrapMode>(u"LineWrapMode", &S::LineWrapMode, &S::SetLineWrapMode,
                                          {u"rvWrapAnywhere", u"rvWrapSimple", u"rvWrapNormal"}, rvWrapNormal),
         IntegerProperty<S>(u"DefCodePage", &S::DefCodePage, &S::SetDefCodePage, 0, u"TRVCodePage"),
         ObjectProperty<S>(u"InvalidPicture", [](const S* s) -> TPersistent* { return s->InvalidPicture(); },
                           nullptr),
         EnumProperty<S, TRVStyleUnits>(u"Units", &S::Units, &S::SetUnits,
                                        {u"rvstuPixels", u"rvstuTwips", u"rvstuEMU"}, rvstuPixels),
         IntegerProperty<S>(u"UnitsPixelsPerInch", &S::UnitsPixelsPerInch, &S::SetUnitsPixelsPerInch, 96),
         EnumProperty<S, TRVSelectionHandleKind>(u"SelectionHandleKind", &S::SelectionHandleKind,
                                                 &S::SetSelectionHandleKind, {u"rvshkWedge", u"rvshkCircle"},
                                                 rvshkWedge),
         BooleanProperty<S>(u"ParaBackAroundContent", &S::ParaBackAroundContent, &S::SetParaBackAroundContent,
                            false),
         ObjectProperty<S>(u"StyleTemplates", [](const S* s) -> TPersistent* { return s->StyleTemplates(); },
                           nullptr)
             .Stored([](const TPersistent* o) { return static_cast<const S*>(o)->MainRVStyle() == nullptr; }),
         ObjectProperty<S>(u"TextStyles", [](const S* s) -> TPersistent* { return s->TextStyles(); }, nullptr),
         ObjectProperty<S>(u"ParaStyles", [](const S* s) -> TPersistent* { return s->ParaStyles(); }, nullptr),
         ObjectProperty<S>(u"ListStyles", [](const S* s) -> TPersistent* { return s->ListStyles(); }, nullptr)});
    return props;
}

// ---------------------------------------------------------------- unit start-up

RTL_STARTUP_CODE void fmxRVStyleInitialization() {
    // The utilities unit is started before the classes are registered and, in the finalization,
    // stopped after they are unregistered.
    fmxRVUtilsFMInitialization();
    RegisterClass<TFontInfo>();
    RegisterClass<TParaInfo>();
    RegisterClass<TRVTabInfo>();
    RegisterClass<TRVListInfo>();
}

// Undoes the start-up in reverse order. It has to run on the main thread, as Factory() checks for
// it.
RTL_STARTUP_CODE void fmxRVStyleFinalization() {
    UnRegisterClass(ClassOf<TRVListInfo>());
    UnRegisterClass(ClassOf<TRVTabInfo>());
    UnRegisterClass(ClassOf<TParaInfo>());
    UnRegisterClass(ClassOf<TFontInfo>());
    fmxRVUtilsFMFinalization();
    // Interfaces already handed out are not affected: their holders own them, not the factory.
    Factory().reset();
}
