/*
 * Holds the options for Markdown and for HTML reading as persistent objects that report changes
 * and can be streamed by property name. Setters go through Update, which stores a value and
 * notifies only if it differs, and the Assign methods copy through those setters, so an assignment
 * notifies just for what changes. The Markdown item defaults are a nested object that passes its
 * changes up to the Markdown properties owning it. Each PublishedProperties builds one list per
 * class, with the names, accessors and default values for streaming. The root properties create
 * their HTML object on first use and drop it when null is assigned.
 */
#include "document/fmxRVHtmlReadProps.h"

#include "document/fmxCRVData.h"

using rtl::TPropList;
using rtl::TPersistent;

namespace {

// Stores Value into Field and tells Notify when it differs.
template <class T, class F>
void Update(T& Field, const T& Value, F Notify) {
    // An equal value ends here, so setting a line width of 80 over 80 sends no notification. This
    // also makes it harmless to assign an object to itself field by field.
    if (Field == Value) return;
    // The field is stored before Notify runs, so code that reacts to the change reads the new
    // value.
    Field = Value;
    Notify();
}

}  // namespace

// ---------------------------------------------------------------- TRVMarkdownDefaultItemProperties

rtl::TPersistent* TRVMarkdownDefaultItemProperties::GetOwner() const { return FOwner; }

// The object has no listeners of its own; a change counts as a change of the owner. Without an
// owner the values are still stored, silently.
void TRVMarkdownDefaultItemProperties::Changed() {
    if (FOwner) FOwner->Changed();
}

void TRVMarkdownDefaultItemProperties::SetBreakColor(TRVColor Value) { Update(FBreakColor, Value, [this] { Changed(); }); }
void TRVMarkdownDefaultItemProperties::SetImageVAlign(TRVVAlign Value) { Update(FImageVAlign, Value, [this] { Changed(); }); }
void TRVMarkdownDefaultItemProperties::SetListMarkerIndentPix(TRVPixel96Length Value) {
    Update(FListMarkerIndentPix, Value, [this] { Changed(); });
}
void TRVMarkdownDefaultItemProperties::SetListLeftIndentPix(TRVPixel96Length Value) {
    Update(FListLeftIndentPix, Value, [this] { Changed(); });
}
void TRVMarkdownDefaultItemProperties::SetBlockQuoteBackColor(TRVColor Value) {
    Update(FBlockQuoteBackColor, Value, [this] { Changed(); });
}
void TRVMarkdownDefaultItemProperties::SetCodeBlockBackColor(TRVColor Value) {
    Update(FCodeBlockBackColor, Value, [this] { Changed(); });
}
void TRVMarkdownDefaultItemProperties::SetTableCellWidthPix(TRVPixel96Length Value) {
    Update(FTableCellWidthPix, Value, [this] { Changed(); });
}

// Each field that differs sends its own Changed: two different colours give two notifications, an
// equal object none. There is no test for self-assignment because Update finds every field equal.
// A null source or one of another class goes to TPersistent::Assign.
void TRVMarkdownDefaultItemProperties::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TRVMarkdownDefaultItemProperties*>(Source)) {
        SetBreakColor(s->FBreakColor);
        SetImageVAlign(s->FImageVAlign);
        SetListMarkerIndentPix(s->FListMarkerIndentPix);
        SetListLeftIndentPix(s->FListLeftIndentPix);
        SetBlockQuoteBackColor(s->FBlockQuoteBackColor);
        SetCodeBlockBackColor(s->FCodeBlockBackColor);
        SetTableCellWidthPix(s->FTableCellWidthPix);
        return;
    }
    TPersistent::Assign(Source);
}

// The list is static: built on the first call and shared by all instances. Its accessors therefore
// get the object as an argument and hold no pointer to a particular one.
const TPropList& TRVMarkdownDefaultItemProperties::PublishedProperties() const {
    using C = TRVMarkdownDefaultItemProperties;
    // The colours share one shape: an integer property with default 0, shown under the type name
    // TAlphaColor. Get and Set are captured by value because the property's functions are used
    // long after this lambda has returned.
    auto color = [](const char16_t* Name, TRVColor (C::*Get)() const, void (C::*Set)(TRVColor)) {
        return rtl::IntegerProperty<C>(
            Name, [Get](const C* c) { return static_cast<Integer>((c->*Get)()); },
            [Set](C* c, Integer v) { (c->*Set)(static_cast<TRVColor>(v)); }, 0, u"TAlphaColor");
    };
    // The last argument of an entry is the default that streaming compares with, 24 for the
    // indents and 150 for the cell width. It has to agree with the field's initial value: a
    // property equal to its default is left out of the stream, and the loading object then keeps
    // what it was created with. Names of an enumeration have to follow the order of its ordinals.
    static const TPropList props{
        color(u"BreakColor", &C::BreakColor, &C::SetBreakColor),
        rtl::EnumProperty<C, TRVVAlign>(u"ImageVAlign", &C::ImageVAlign, &C::SetImageVAlign,
            {u"rvvaBaseline", u"rvvaMiddle", u"rvvaAbsTop", u"rvvaAbsBottom", u"rvvaAbsMiddle", u"rvvaLeft",
             u"rvvaRight"},
            rvvaBaseline),
        rtl::IntegerProperty<C>(u"ListMarkerIndentPix", &C::ListMarkerIndentPix, &C::SetListMarkerIndentPix, 24),
        rtl::IntegerProperty<C>(u"ListLeftIndentPix", &C::ListLeftIndentPix, &C::SetListLeftIndentPix, 24),
        color(u"BlockQuoteBackColor", &C::BlockQuoteBackColor, &C::SetBlockQuoteBackColor),
        color(u"CodeBlockBackColor", &C::CodeBlockBackColor, &C::SetCodeBlockBackColor),
        rtl::IntegerProperty<C>(u"TableCellWidthPix", &C::TableCellWidthPix, &C::SetTableCellWidthPix, 150)};
    return props;
}

// ---------------------------------------------------------------- TRVMarkdownProperties

TRVMarkdownSaveOptions TRVMarkdownProperties::DefaultSaveOptions(bool APreferInlineImages) {
    // There are two default sets: setext headings with the items' image file names, and the same
    // plus rvmdsoInlineImages when APreferInlineImages is true.
    TRVMarkdownSaveOptions r{rvmdsoUseSetextHeadings, rvmdsoUseItemImageFileNames};
    if (APreferInlineImages) r.Include(rvmdsoInlineImages);
    return r;
}

// The flag decides the initial save options and is also kept, because the default of SaveOptions
// depends on it. The nested item defaults get this object as their owner, so their changes arrive
// at its Changed.
TRVMarkdownProperties::TRVMarkdownProperties(bool APreferInlineImages)
    : FSaveOptions(DefaultSaveOptions(APreferInlineImages)),
      FDefaultItemProperties(std::make_unique<TRVMarkdownDefaultItemProperties>(this)),
      FPreferInlineImages(APreferInlineImages) {}

TRVMarkdownProperties::~TRVMarkdownProperties() = default;

void TRVMarkdownProperties::SetImagesPrefix(const TRVUnicodeString& Value) { Update(FImagesPrefix, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetLineWidth(Integer Value) { Update(FLineWidth, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetSaveOptions(TRVMarkdownSaveOptions Value) { Update(FSaveOptions, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetExtensions(TRVMarkdownExtensions Value) { Update(FExtensions, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetSaveHiddenText(bool Value) { Update(FSaveHiddenText, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetNotesSavedAsFootnotes(TRVNoteTypes Value) {
    Update(FNotesSavedAsFootnotes, Value, [this] { Changed(); });
}
void TRVMarkdownProperties::SetLoadOptions(TRVMarkdownLoadOptions Value) { Update(FLoadOptions, Value, [this] { Changed(); }); }
void TRVMarkdownProperties::SetTableSyntax(TRVMarkdownTableSyntax Value) { Update(FTableSyntax, Value, [this] { Changed(); }); }

// Values are copied into the nested object, which is not exchanged, so a pointer obtained from
// DefaultItemProperties stays good. Null and the object itself are ignored.
void TRVMarkdownProperties::SetDefaultItemProperties(const TRVMarkdownDefaultItemProperties* Value) {
    if (Value && Value != FDefaultItemProperties.get()) FDefaultItemProperties->Assign(Value);
}

void TRVMarkdownProperties::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TRVMarkdownProperties*>(Source)) {
        if (s == this) return;
        // Set directly, without a notification, and before the setters, so code that reacts to
        // their changes finds the flag already up to date.
        FPreferInlineImages = s->FPreferInlineImages;
        SetImagesPrefix(s->FImagesPrefix);
        SetLineWidth(s->FLineWidth);
        SetSaveOptions(s->FSaveOptions);
        SetExtensions(s->FExtensions);
        SetSaveHiddenText(s->FSaveHiddenText);
        SetNotesSavedAsFootnotes(s->FNotesSavedAsFootnotes);
        SetLoadOptions(s->FLoadOptions);
        // Copies the nested values and keeps both objects separate. The nested object reports each
        // difference through its owner, which is this object.
        FDefaultItemProperties->Assign(s->FDefaultItemProperties.get());
        SetTableSyntax(s->FTableSyntax);
        return;
    }
    TPersistent::Assign(Source);
}

const TPropList& TRVMarkdownProperties::PublishedProperties() const {
    using C = TRVMarkdownProperties;
    // The names stand in the order of the option ordinals, as a set is streamed by the names of
    // its members. A new option needs its name at the same position here.
    static const std::vector<String> saveOptionNames{u"rvmdsoUseSetextHeadings", u"rvmdsoCompact",
        u"rvmdsoListInBlockQuote", u"rvmdsoUseBR", u"rvmdsoOverrideImages", u"rvmdsoUseItemImageFileNames",
        u"rvmdsoInlineImages"};
    // Two properties decide by a function whether they are written. ImagesPrefix is stored when it
    // is not img. SaveOptions has no fixed default, since DefaultSaveOptions depends on the
    // constructor's flag, so IsSaveOptionsStored is asked. The other defaults are constants that
    // have to match the fields' initial values: notes default to every listed type but
    // rvntTextBox, load options to every listed one but rvmdloKeepLineBreaks.
    static const TPropList props{
        rtl::StringProperty<C>(u"ImagesPrefix", &C::ImagesPrefix, &C::SetImagesPrefix)
            .Stored([](const TPersistent* o) { return static_cast<const C*>(o)->ImagesPrefix() != u"img"; }),
        rtl::IntegerProperty<C>(u"LineWidth", &C::LineWidth, &C::SetLineWidth, 80),
        rtl::SetProperty<C, TRVMarkdownSaveOptions>(u"SaveOptions", &C::SaveOptions, &C::SetSaveOptions, saveOptionNames)
            .Stored([](const TPersistent* o) { return static_cast<const C*>(o)->IsSaveOptionsStored(); }),
        rtl::SetProperty<C, TRVMarkdownExtensions>(u"Extensions", &C::Extensions, &C::SetExtensions,
            {u"rvmdeTables", u"rvmdeFootnotes"}, TRVMarkdownExtensions{rvmdeTables, rvmdeFootnotes}),
        rtl::BooleanProperty<C>(u"SaveHiddenText", &C::SaveHiddenText, &C::SetSaveHiddenText, true),
        rtl::SetProperty<C, TRVNoteTypes>(u"NotesSavedAsFootnotes", &C::NotesSavedAsFootnotes,
            &C::SetNotesSavedAsFootnotes, {u"rvntFootnote", u"rvntEndnote", u"rvntSidenote", u"rvntTextBox"},
            TRVNoteTypes{rvntFootnote, rvntEndnote, rvntSidenote}),
        rtl::SetProperty<C, TRVMarkdownLoadOptions>(u"LoadOptions", &C::LoadOptions, &C::SetLoadOptions,
            {u"rvmdloBasePathLinks", u"rvmdloCollapseWhitespace", u"rvmdloCollapseWhitespaceInCodeSpans",
             u"rvmdloEnforceListLevels", u"rvmdloKeepLineBreaks"},
            TRVMarkdownLoadOptions{rvmdloBasePathLinks, rvmdloCollapseWhitespace, rvmdloCollapseWhitespaceInCodeSpans,
                rvmdloEnforceListLevels}),
        rtl::ObjectProperty<C>(
            u"DefaultItemProperties", [](const C* c) -> TPersistent* { return c->DefaultItemProperties(); },
            [](C* c, TPersistent* v) {
                // An object of another class becomes null in the cast, and
                // SetDefaultItemProperties ignores null, so the current values stay.
                c->SetDefaultItemProperties(dynamic_cast<const TRVMarkdownDefaultItemProperties*>(v));
            }),
        rtl::EnumProperty<C, TRVMarkdownTableSyntax>(u"TableSyntax", &C::TableSyntax, &C::SetTableSyntax,
            {u"rvmdtsStandard", u"rvmdtsAtlassian"}, rvmdtsStandard)};
    return props;
}

// ---------------------------------------------------------------- TRVHTMLReaderProperties

void TRVHTMLReaderProperties::SetReadDocParameters(bool Value) { Update(FReadDocParameters, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetReadBackground(bool Value) { Update(FReadBackground, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetFontSizePrecision(TRVFontSizePrecision Value) {
    Update(FFontSizePrecision, Value, [this] { Changed(); });
}
void TRVHTMLReaderProperties::SetSkipHiddenText(bool Value) { Update(FSkipHiddenText, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetBasePathLinks(bool Value) { Update(FBasePathLinks, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetEnforceListLevels(bool Value) { Update(FEnforceListLevels, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetIDAsCheckpoints(bool Value) { Update(FIDAsCheckpoints, Value, [this] { Changed(); }); }
void TRVHTMLReaderProperties::SetXHTMLCheck(TRVXHTMLCheck Value) { Update(FXHTMLCheck, Value, [this] { Changed(); }); }

// Copies through the setters, so an equal source causes no notification. A null source or one of
// another class is left to TPersistent::Assign.
void TRVHTMLReaderProperties::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TRVHTMLReaderProperties*>(Source)) {
        if (s == this) return;
        SetReadDocParameters(s->FReadDocParameters);
        SetReadBackground(s->FReadBackground);
        SetFontSizePrecision(s->FFontSizePrecision);
        SetSkipHiddenText(s->FSkipHiddenText);
        SetBasePathLinks(s->FBasePathLinks);
        SetEnforceListLevels(s->FEnforceListLevels);
        SetIDAsCheckpoints(s->FIDAsCheckpoints);
        SetXHTMLCheck(s->FXHTMLCheck);
        return;
    }
    TPersistent::Assign(Source);
}

const TPropList& TRVHTMLReaderProperties::PublishedProperties() const {
    using C = TRVHTMLReaderProperties;
    // Among the booleans ReadDocParameters alone defaults to false. As in the lists above, a
    // default changed here has to be changed in the field's initial value too, or objects streamed
    // without the property load with a different setting.
    static const TPropList props{
        rtl::BooleanProperty<C>(u"ReadDocParameters", &C::ReadDocParameters, &C::SetReadDocParameters, false),
        rtl::BooleanProperty<C>(u"ReadBackground", &C::ReadBackground, &C::SetReadBackground, true),
        rtl::EnumProperty<C, TRVFontSizePrecision>(u"FontSizePrecision", &C::FontSizePrecision,
            &C::SetFontSizePrecision, {u"rvfpPoints", u"rvfpHalfPoints", u"rvfpMax"}, rvfpHalfPoints),
        rtl::BooleanProperty<C>(u"SkipHiddenText", &C::SkipHiddenText, &C::SetSkipHiddenText, true),
        rtl::BooleanProperty<C>(u"BasePathLinks", &C::BasePathLinks, &C::SetBasePathLinks, true),
        rtl::BooleanProperty<C>(u"EnforceListLevels", &C::EnforceListLevels, &C::SetEnforceListLevels, true),
        rtl::BooleanProperty<C>(u"IDAsCheckpoints", &C::IDAsCheckpoints, &C::SetIDAsCheckpoints, true),
        rtl::EnumProperty<C, TRVXHTMLCheck>(u"XHTMLCheck", &C::XHTMLCheck, &C::SetXHTMLCheck,
            {u"rvxhtmlcYes", u"rvxhtmlcNo", u"rvxhtmlcAuto"}, rvxhtmlcAuto)};
    return props;
}

// ---------------------------------------------------------------- root properties

void TRVHTMLReaderPropertiesDeleter::operator()(TRVHTMLReaderProperties* P) const { delete P; }

// The object is made at the first request, so root properties that are never asked for it hold
// none. The root keeps ownership; the pointer is good until SetHTMLReadProperties gets null or the
// root is destroyed.
TRVHTMLReaderProperties* TRVDataRootProperties::HTMLReadProperties() {
    if (!FHTMLReadProperties) FHTMLReadProperties.reset(new TRVHTMLReaderProperties());
    return FHTMLReadProperties.get();
}

// Null deletes the object and thereby resets the options: the next HTMLReadProperties call creates
// one with the initial values. Pointers obtained earlier must not be used after that. Any other
// Value is copied and stays the caller's.
void TRVDataRootProperties::SetHTMLReadProperties(const TRVHTMLReaderProperties* Value) {
    if (!Value) {
        FHTMLReadProperties.reset();
        return;
    }
    // Goes through the accessor so that an object exists to copy into, even if none has been asked
    // for yet.
    TRVHTMLReaderProperties* own = HTMLReadProperties();
    if (own != Value) own->Assign(Value);
}
