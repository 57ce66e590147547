// The import builder's pictures, hyperlinks and merge fields, fields whose result the document's
// owner produces, sequences, page numbers and page counts, footnotes, endnotes and text boxes.
#include <cmath>
#include <utility>

#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVNote.h"
#include "document/fmxRVSeqItem.h"
#include "document/fmxRVSidenote.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "document/fmxRVFieldItems.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"

namespace {

// A field code without the blanks and control characters around it.
String TrimFieldCode(const String& S) {
    // Cuts characters up to and including the space from both ends. A string made up of nothing
    // else gives an empty one.
    size_t b = 0, e = S.size();
    while (b < e && S[b] <= u' ') ++b;
    while (e > b && S[e - 1] <= u' ') --e;
    return S.substr(b, e - b);
}

// Changes the letters a to z and leaves other characters alone, so field names can be recognized
// in any case whatever the locale.
String UpperAscii(const String& S) {
    String r = S;
    for (Char& c : r)
        if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - u'a' + u'A');
    return r;
}

// Compares exactly, with case. The callers pass a text that UpperAscii has already changed.
bool StartsWith(const String& S, const char16_t* Prefix) {
    String p(Prefix);
    return S.size() >= p.size() && S.compare(0, p.size(), p) == 0;
}

// Round half to even, as the sizes of pictures are rounded.

}  // namespace

// ---------------------------------------------------------------- hyperlinks and merge fields

bool TRVRTFReaderProperties::ParseHyperlinkField(String& Target, String& Hint, String& Extras) {
    // The three results are cleared before anything can fail, so a caller that gets false finds no
    // values left from an earlier field.
    Target.clear();
    Hint.clear();
    Extras.clear();
    String code;
    if (!Reader || !Reader->GetCurHypertextFieldCode(code)) return false;
    code = TrimFieldCode(code);
    if (code.empty()) return false;
    // A field code may begin with a backslash, which would hide the field's name from the
    // comparisons below.
    if (code[0] == u'\\') code.erase(0, 1);
    const String upper = UpperAscii(code);
    Integer start = 0, len = 0;
    if (StartsWith(upper, u"HYPERLINK")) {
        // The call also reports where the value stands in the code, with start counted from 1, so
        // the value can be cut out below.
        Target = TCustomRVMSWordReader::GetFieldCommandValueEx(code, start, len, false);
        String rest = code;
        // With the address cut out by position and then the nine letters of HYPERLINK removed, the
        // switches are left. The address has to go first, because start counts from the beginning
        // of the whole code.
        if (len > 0 && start >= 1) rest.erase(static_cast<size_t>(start - 1), static_cast<size_t>(len));
        rest.erase(0, std::min<size_t>(9, rest.size()));
        Extras = TrimFieldCode(rest);
        // Escapes of the address: a doubled backslash and an escaped quote, walked backwards.
        for (Integer i = static_cast<Integer>(Target.size()) - 1; i >= 1; --i) {
            // Each pair loses its first character, and the extra step back keeps the remaining one
            // from being paired again. Four backslashes in a row therefore become two, not one.
            if ((Target[i] == u'\\' || Target[i] == u'"') && Target[i - 1] == u'\\') {
                Target.erase(static_cast<size_t>(i - 1), 1);
                --i;
            }
        }
        // The \o (screen tip) and \l (bookmark) switches.
        String bookmark;
        // A backslash within quotes belongs to a value, so switches are recognized just outside
        // them.
        bool inQuotes = false;
        const size_t n = Extras.size();
        for (size_t i = 0; i < n; ++i) {
            Char c = Extras[i];
            if (c == u'"') {
                inQuotes = !inQuotes;
                continue;
            }
            // A switch needs a backslash, the letter o or l, and a space. Other switches are
            // passed over here but stay in Extras for the owner.
            if (inQuotes || c != u'\\' || i + 2 >= n || (Extras[i + 1] != u'o' && Extras[i + 1] != u'l') ||
                Extras[i + 2] != u' ')
                continue;
            String* value = Extras[i + 1] == u'o' ? &Hint : &bookmark;
            value->clear();
            size_t j = i + 3;
            if (j < n && Extras[j] == u'"') {
                // A quoted value runs to the closing quote, or to the end if there is none. A
                // backslash before a backslash or a quote is dropped and the character after it is
                // taken as it is, so an escaped quote doesn't end the value.
                for (++j; j < n && Extras[j] != u'"'; ++j) {
                    if (Extras[j] == u'\\' && j + 1 < n && (Extras[j + 1] == u'\\' || Extras[j + 1] == u'"')) ++j;
                    *value += Extras[j];
                }
            } else {
                // Without quotes the value ends at the next space, with the same treatment of
                // escapes.
                for (; j < n && Extras[j] != u' '; ++j) {
                    if (Extras[j] == u'\\' && j + 1 < n && (Extras[j + 1] == u'\\' || Extras[j + 1] == u'"')) ++j;
                    *value += Extras[j];
                }
            }
            // Leaves i on the closing quote or the space, and the loop then steps past it. Were
            // the closing quote read again, inQuotes would flip and the switches after it would be
            // missed.
            i = j;
        }
        // The bookmark is joined with exactly one added "#" where it has none: "a.htm" and "top"
        // give "a.htm#top", and "#top" is appended unchanged.
        if (!bookmark.empty()) Target += (bookmark[0] == u'#' ? String() : String(u"#")) + bookmark;
        // Addresses are decoded unless the document keeps them percent-encoded. The relative path
        // is expanded last, on the address with its bookmark.
        if (!CurrentRVData->GetOptions().Contains(rvoPercentEncodedURL)) Target = RVDecodeURL(Target, false);
        if (FBasePathLinks) Target = RVExpandRelativePath(Target, BasePath);
        return true;
    }
    if (StartsWith(upper, u"REF") || StartsWith(upper, u"PAGEREF")) {
        // References to a bookmark or its page become links within the document, such as "#name".
        // Hint and Extras stay empty for them.
        Target = u"#" + TCustomRVMSWordReader::GetFieldCommandValueEx(code, start, len, false);
        return true;
    }
    return false;
}

// Returns false both when there is no merge field and when the field has no name, so a caller can
// use Name without testing it again.
bool TRVRTFReaderProperties::GetMergeFieldName(String& Name) {
    Name.clear();
    String code;
    if (!Reader || !Reader->GetCurMergeFieldCode(code)) return false;
    code = TrimFieldCode(code);
    if (code.empty()) return false;
    Name = TCustomRVMSWordReader::GetFieldCommandValue(code);
    return !Name.empty();
}

// Lets the document's owner change the tag, text and style of an item read inside a field. A
// hyperlink is preferred: the merge field is looked at just when the code is no link. Without an
// events object the item stays as it is, its hint included.
void TRVRTFReaderProperties::ApplyFieldToItem(TCustomRVItemInfo* Item, TRVUnicodeString& Text, bool MergeFields) {
    String target, hint, extras;
    TRVDataRootEvents* events = RVData->GetRootEvents();
    if (!events) return;
    Integer styleNo = Item->StyleNo;
    if (ParseHyperlinkField(target, hint, extras)) {
        // The owner works on copies of tag and style number. The tag is put back in either case,
        // and the style number goes through the check at the end first.
        TRVTag tag = Item->Tag;
        events->ReadHyperlink(CurrentRVData, target, extras, FDocFormat, styleNo, tag, Text);
        Item->Tag = std::move(tag);
        Item->Hint = hint;
    } else if (String name; MergeFields && events->IsOnReadMergeFieldAssigned() && GetMergeFieldName(name)) {
        TRVTag tag = Item->Tag;
        events->ReadMergeField(CurrentRVData, name, String(), FDocFormat, styleNo, tag, Text);
        Item->Tag = std::move(tag);
    }
    // Only a text item changes its style (to one the style sheet has).
    if (Item->StyleNo >= 0 && styleNo >= 0 && styleNo < FRVStyle->TextStyles()->Count()) Item->StyleNo = styleNo;
}

// ---------------------------------------------------------------- events

void TRVRTFReaderProperties::ConnectObjectEvents() {
    // Each event is either connected or set to null by the import's ignore flags, so no handler
    // from an earlier setup remains. The handlers hold this object's address, and
    // DisconnectObjectEvents has to clear them before the object goes away while the reader lives
    // on.
    TCustomRVMSWordReader* r = Reader;
    r->OnUpdateMarker = [this](TCustomRVMSWordReader*, TRVUpdateMarkerParts Parts) { HandleUpdateMarker(Parts); };
    if (!FIgnorePictures) {
        r->OnNewPicture = [this](TCustomRVMSWordReader*, TRVRTFPicture* Pict, std::unique_ptr<TRVGraphicFM> Graphic,
                              TRVRTFPosition Position, const String& FileName, bool& Inserted) {
            HandleNewPicture(Pict, std::move(Graphic), Position, FileName, Inserted);
        };
        r->OnImportPicture = [this](TCustomRVMSWordReader*, const String& Location,
                                 std::unique_ptr<TRVGraphicFM>& Graphic, bool& Invalid) {
            HandleImportPicture(Location, Graphic, Invalid);
        };
    } else {
        r->OnNewPicture = nullptr;
        r->OnImportPicture = nullptr;
    }
    if (!FIgnoreNotes) {
        r->OnNote = [this](TCustomRVMSWordReader*, TRVRTFNoteEventType What, TRVRTFPosition Position) {
            HandleNote(What, Position);
        };
        // The text is kept until the note starts: HandleNote uses it as the note's pattern when no
        // mark was taken from the text, and clears it then.
        r->OnNoteText = [this](TCustomRVMSWordReader*, const String& Text) { NextNoteFormatString = Text; };
        r->OnTextBox = [this](TCustomRVMSWordReader*, TRVTextBoxEventType What, TRVRTFPosition Position,
                           TRVRTFTextBox* Box) { HandleTextBox(What, Position, Box); };
    } else {
        r->OnNote = nullptr;
        r->OnNoteText = nullptr;
        r->OnTextBox = nullptr;
    }
    if (!FIgnoreSequences)
        r->OnNewSeq = [this](TCustomRVMSWordReader*, TRVRTFPosition Position, const String& Name, TRVRTFSeqType Type,
                          bool Reset, Integer StartFrom) { HandleNewSeq(Position, Name, Type, Reset, StartFrom); };
    else
        r->OnNewSeq = nullptr;
    if (!FIgnoreFields) {
        r->OnNewPageNumber = [this](TCustomRVMSWordReader*, TRVRTFPosition Position, TRVRTFPageNumberType Type) {
            HandleNewPageNumber(Position, Type, false);
        };
        r->OnNewPageCount = [this](TCustomRVMSWordReader*, TRVRTFPosition Position, TRVRTFPageNumberType Type) {
            HandleNewPageNumber(Position, Type, true);
        };
    } else {
        r->OnNewPageNumber = nullptr;
        r->OnNewPageCount = nullptr;
    }
    // Fields are passed on just when the owner handles them. Otherwise the reader gets no handler
    // and no field is offered.
    TRVDataRootEvents* events = RVData->GetRootEvents();
    if (events && events->IsOnReadFieldAssigned())
        r->OnField = [this](TCustomRVMSWordReader*, const String&, const String& Result, TRVRTFPosition& Position,
                         bool FirstTime, TRVRTFFieldResultMode& Mode) { HandleField(Position, Result, FirstTime, Mode); };
    else
        r->OnField = nullptr;
}

// Clears each event that ConnectObjectEvents can set, whatever the flags were. An event added
// there needs a line here too.
void TRVRTFReaderProperties::DisconnectObjectEvents() {
    TCustomRVMSWordReader* r = Reader;
    r->OnUpdateMarker = nullptr;
    r->OnNewPicture = nullptr;
    r->OnImportPicture = nullptr;
    r->OnNote = nullptr;
    r->OnNoteText = nullptr;
    r->OnTextBox = nullptr;
    r->OnNewSeq = nullptr;
    r->OnNewPageNumber = nullptr;
    r->OnNewPageCount = nullptr;
    r->OnField = nullptr;
}

// ---------------------------------------------------------------- pictures

std::unique_ptr<TRVGraphicFM> TRVRTFReaderProperties::MakePlaceholderGraphic() {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    // The style sheet's picture is cloned because the caller takes over the result, while the
    // original stays with the sheet.
    if (TRVPictureFM* invalid = FRVStyle->InvalidPicture(); invalid && invalid->Graphic() && !invalid->Graphic()->Empty())
        return handler->Clone(invalid->Graphic());
    // A style sheet without a placeholder picture: a blank square of the placeholder size, so
    // that the picture keeps its place (and its size from the file) in the document.
    std::unique_ptr<TRVGraphicFM> g = handler->CreateGraphicByType(rvgtPNG);
    // Null tells HandleNewPicture that there is nothing to show, and it then leaves the picture
    // out.
    if (!g) return nullptr;
    g->SetWidth(RVPlaceholderPictureSize);
    g->SetHeight(RVPlaceholderPictureSize);
    return g;
}

// Makes an item for a picture, sizes and frames it, and inserts it. Each early return leaves
// Inserted false, and the item and graphic still held here are freed by their owners.
void TRVRTFReaderProperties::HandleNewPicture(TRVRTFPicture* RTFPicture, std::unique_ptr<TRVGraphicFM> Graphic,
    TRVRTFPosition Position, const String& FileName, bool& Inserted) {
    // A picture that opens a new paragraph can't belong to the one of the last marker, so that
    // marker is no longer waiting for an update.
    if (Position == rtf_ts_NewPara) LastMarkerIndex = -1;
    Inserted = false;
    if (IsHiddenDropped()) return;  // the graphic goes with this frame
    // Changed before the paragraph style is asked for below, since GetCurrentParaNo and InsertItem
    // both depend on the position.
    if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
    String target, hint, extras;
    const bool hyperlink = ParseHyperlinkField(target, hint, extras);
    TRVDataRootEvents* events = RVData->GetRootEvents();
    std::unique_ptr<TCustomRVItemInfo> item;
    TRVUnicodeString name;
    if (OnCustomImageItem) {
        TCustomRVItemInfo* custom = nullptr;
        bool freeGraphic = false;
        // The handler receives the graphic; whatever it does not keep (FreeGraphic) is freed here,
        // what it keeps in its item is the item's.
        TRVGraphicFM* raw = Graphic.release();
        OnCustomImageItem(CurrentRVData, raw, hyperlink, custom, freeGraphic, RTFPicture, FileName, name);
        if (freeGraphic) delete raw;
        item.reset(custom);
        // A handler that returns no item has declined the picture, and the reader learns this from
        // Inserted.
        if (!item) return;
        if (hyperlink && events) {
            Integer styleNo = item->StyleNo;
            TRVTag tag = item->Tag;
            events->ReadHyperlink(RVData, target, extras, FDocFormat, styleNo, tag, name);
            item->Tag = std::move(tag);
            item->StyleNo = styleNo;
        }
    } else {
        // An empty picture (a field's picture that could not be loaded) is shown as a placeholder
        // too: an item without picture data would not survive saving.
        if (Graphic && (Graphic->Empty() || Graphic->Width() <= 0 || Graphic->Height() <= 0)) Graphic.reset();
        if (!Graphic) {
            // Inside \shppict an undecodable picture is declined: the \nonshppict one follows.
            if (RTFPicture && RTFPicture->ShpPict()) return;
            Graphic = MakePlaceholderGraphic();
            if (!Graphic) return;
        }
        // The style number is a proposal. The owner may change it while reading the link or merge
        // field, and the factory then creates the kind of item that the final number stands for.
        Integer styleNo = rvsPicture;
        TRVTag tag;
        String mergeName;
        if (hyperlink && events)
            events->ReadHyperlink(RVData, target, extras, FDocFormat, styleNo, tag, name);
        else if (events && GetMergeFieldName(mergeName))
            events->ReadMergeField(CurrentRVData, mergeName, String(), FDocFormat, styleNo, tag, name);
        item.reset(RVGetItemFactory()->CreateItem(styleNo, RVData));
        auto* gi = dynamic_cast<TRVGraphicItemInfo*>(item.get());
        // If the factory gives no graphic item, nothing is inserted. The item and the graphic are
        // still held by their pointers and go with this call.
        if (!gi) return;
        item->StyleNo = styleNo;
        // The graphic passes to the item here, and the later steps reach it through gi->Image().
        gi->SetImage(Graphic.release(), RVData);
        item->Tag = tag;
    }
    TRVStyle* style = FRVStyle;
    const bool isInline = !RTFPicture || RTFPicture->AlignH() == rtf_pa_Inline;
    // The new item's lengths are in pixels and are brought to the style sheet's units before sizes
    // in those units are set on it.
    item->ConvertToDifferentUnits(style, rvstuPixels, style->Units(), false);
    if (auto* gi = dynamic_cast<TRVGraphicItemInfo*>(item.get()); gi && gi->Image()) {
        TRVGraphicFM* g = gi->Image();
        // A picture counts as a metafile by its graphic or by the type the file gave, because it
        // may have been converted to another kind of graphic on the way.
        const bool metafile = g->GraphicType() == rvgtMetafile ||
                              (RTFPicture && (RTFPicture->PicType() == rtf_pict_EMF || RTFPicture->PicType() == rtf_pict_WMF ||
                                              RTFPicture->PicType() == rtf_pict_PmMetafile ||
                                              RTFPicture->PicType() == rtf_pict_MacPict));
        // Metafiles are treated as scaled even at 100 percent, so they get an explicit size in any
        // case.
        const bool scaled = RTFPicture && (metafile || RTFPicture->PicScaleX() != 100 || RTFPicture->PicScaleY() != 100);
        if (scaled || (RTFPicture && (RTFPicture->SuggestedWidthTw() > 0 || RTFPicture->SuggestedHeightTw() > 0))) {
            const TRVStyleLength gw = style->StandardPixelsToUnits(g->Width());
            const TRVStyleLength gh = style->StandardPixelsToUnits(g->Height());
            // A suggested size from the file is preferred to the graphic's own. With a suggested
            // width of 200 units and a scale of 50 percent the result is 200 / 100 * 50 = 100.
            // Width and height are decided separately.
            const double w = RTFPicture->SuggestedWidthTw() > 0 ? style->TwipsToUnits(RTFPicture->SuggestedWidthTw()) : gw;
            const double h = RTFPicture->SuggestedHeightTw() > 0 ? style->TwipsToUnits(RTFPicture->SuggestedHeightTw()) : gh;
            // Without scaling, a size equal to the graphic's own is not written to the item.
            if (scaled || w != gw) gi->ImageWidth = RVRoundFloat(w / 100.0 * RTFPicture->PicScaleX());
            if (scaled || h != gh) gi->ImageHeight = RVRoundFloat(h / 100.0 * RTFPicture->PicScaleY());
        }
    }
    TRVRTFCharProperties* chars = Reader->CurCharProps();
    if (auto* ri = dynamic_cast<TRVRectItemInfo*>(item.get())) {
        if (RTFPicture) {
            // The file has a margin for each side and the item one value per direction, so the two
            // are averaged: 10 and 20 units give 15.
            ri->OuterHSpacing = (style->EMUToUnits(RTFPicture->MarginLeftEMU()) + style->EMUToUnits(RTFPicture->MarginRightEMU())) / 2;
            ri->OuterVSpacing = (style->EMUToUnits(RTFPicture->MarginTopEMU()) + style->EMUToUnits(RTFPicture->MarginBottomEMU())) / 2;
            if (auto* gi = dynamic_cast<TRVGraphicItemInfo*>(item.get())) gi->Alt = RTFPicture->AltText();
            ri->BackgroundColor = RTFPicture->BackgroundColor();
            if (RTFPicture->AlignH() == rtf_pa_Left) ri->VAlign = rvvaLeft;
            else if (RTFPicture->AlignH() == rtf_pa_Right) ri->VAlign = rvvaRight;
        }
        // A picture in the line of text that has no background of its own takes that of the
        // characters around it. Pictures placed at a side don't.
        if (isInline && ri->BackgroundColor == 0) ri->BackgroundColor = chars->BackColor();
    }
    // The border of the surrounding text is used first, and just for a picture in the line.
    // Otherwise the picture's own border applies, with no spacing.
    if (chars->BorderWidthEMU() > 0 && chars->BorderType() != rtf_brdr_None && isInline) {
        item->SetExtraIntProperty(rvepBorderWidth, style->EMUToUnits(chars->BorderWidthEMU()));
        item->SetExtraIntProperty(rvepBorderColor, static_cast<Integer>(chars->BorderColor()));
        item->SetExtraIntProperty(rvepSpacing, style->TwipsToUnits(chars->BorderSpacingTw()));
    } else if (RTFPicture && RTFPicture->BorderWidthEMU() > 0) {
        item->SetExtraIntProperty(rvepBorderWidth, style->EMUToUnits(static_cast<Integer>(RTFPicture->BorderWidthEMU())));
        item->SetExtraIntProperty(rvepBorderColor, static_cast<Integer>(RTFPicture->BorderColor()));
        item->SetExtraIntProperty(rvepSpacing, 0);
    }
    item->ParaNo = GetCurrentParaNo(Position);
    item->Hint = hint;
    if (events && RVData->GetOptions().Contains(rvoAssignImageFileNames))
        item->SetExtraStrProperty(rvespImageFileName, events->GetImageFileName(FileName));
    // The last step before InsertItem, which takes the item over. Properties have to be set above
    // this point, as the pointer is empty afterwards.
    item->BeforeLoading(FDocFormat);
    InsertItem(name, std::move(item), Position);
    Inserted = true;
}

void TRVRTFReaderProperties::HandleImportPicture(const String& Location, std::unique_ptr<TRVGraphicFM>& Graphic,
    bool& Invalid) {
    TRVDataRootEvents* events = CurrentRVData->GetRootEvents();
    // The owner loads the picture from its location. Without an events object the graphic is empty
    // and Invalid stays as the reader set it.
    Graphic.reset(events ? events->ImportPicture(Location, 0, 0, Invalid) : nullptr);
}

// ---------------------------------------------------------------- sequences, page fields, fields

void TRVRTFReaderProperties::InsertFieldItem(std::unique_ptr<TRVNonTextItemInfo> Item, TRVRTFPosition Position,
    Integer ParaNo) {
    // The paragraph style comes from BeginFieldItem, so the item agrees with the text style worked
    // out for the same paragraph.
    Item->ParaNo = ParaNo;
    InsertNonTextItem(std::move(Item), Position, true);
}

// The common start of sequence, page number and page count items. On false the caller must insert
// nothing. On true Position may have changed from a new line to a new paragraph, and the caller
// has to insert with the changed value.
bool TRVRTFReaderProperties::BeginFieldItem(TRVRTFPosition& Position, Integer& ParaNo, Integer& TextStyleNo) {
    if (Position == rtf_ts_NewPara) LastMarkerIndex = -1;
    if (IsHiddenDropped()) return false;
    if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
    // Follows the change of Position, as the paragraph style depends on it, and comes before the
    // text style, which depends on the paragraph style.
    ParaNo = GetCurrentParaNo(Position);
    String symbolFont;
    TextStyleNo = GetTextStyleNo(false, ParaNo, symbolFont);
    return true;
}

void TRVRTFReaderProperties::HandleNewSeq(TRVRTFPosition Position, const String& SeqName, TRVRTFSeqType NumberingType,
    bool Reset, Integer StartFrom) {
    Integer paraNo = 0, textStyle = 0;
    if (!BeginFieldItem(Position, paraNo, textStyle)) return;
    String name = SeqName;
    // The names the document numbers its notes with are not taken by a field of the file.
    const String lower = rtl::LowerCase(name);
    // Compared without regard to case: a field named "@Footnote@" becomes "_@Footnote@" and counts
    // on its own, apart from the notes.
    if (lower == u"@footnote@" || lower == u"@endnote@") name = u"_" + name;
    // The numbering type is cast directly, so the reader's enumeration and the item's have to keep
    // the same values in the same order.
    InsertFieldItem(std::make_unique<TRVSeqItemInfo>(CurrentRVData, name, static_cast<TRVSeqType>(NumberingType),
                        textStyle, StartFrom, Reset),
        Position, paraNo);
}

void TRVRTFReaderProperties::HandleNewPageNumber(TRVRTFPosition Position, TRVRTFPageNumberType NumberType, bool Count) {
    Integer paraNo = 0, textStyle = 0;
    if (!BeginFieldItem(Position, paraNo, textStyle)) return;
    // Cast by value as well: the two page number enumerations have to stay in step.
    const auto type = static_cast<TRVPageNumberType>(NumberType);
    std::unique_ptr<TRVNonTextItemInfo> item;
    if (Count) item = std::make_unique<TRVPageCountItemInfo>(CurrentRVData, type, textStyle);
    else item = std::make_unique<TRVPageNumberItemInfo>(CurrentRVData, type, textStyle);
    InsertFieldItem(std::move(item), Position, paraNo);
}

// Asks the document's owner what to show for a field. ResultMode tells the reader whether to
// insert the file's result, collect its text for another call, or skip it because the owner's item
// or text has been inserted here.
void TRVRTFReaderProperties::HandleField(TRVRTFPosition& Position, const String& FieldResult, bool FirstTime,
    TRVRTFFieldResultMode& ResultMode) {
    TRVFieldResultData data;
    const Integer paraNo = GetCurrentParaNo(Position);
    TRVFieldContext context;
    context.FirstTime = FirstTime;
    context.ParaNo = paraNo;
    context.FieldResultText = FieldResult;
    // Stays true when there is no events object, so the result from the file is inserted as usual.
    bool doDefault = true;
    TRVDataRootEvents* events = RVData->GetRootEvents();
    if (events) events->ReadField(TrimFieldCode(Reader->GetCurFieldCode()), context, FDocFormat, data, doDefault);
    // The item the owner returned is ours from here, whatever happens to it.
    std::unique_ptr<rtl::TObject> owned(data.Item);
    if (doDefault) {
        ResultMode = rtf_frm_Insert;
        return;
    }
    // Collecting can be asked for on the first call alone. On a later call the text is already in
    // the context, and the same answer goes on to the code below, so it can't repeat without end.
    if (FirstTime && data.FieldResultAction == rvrtffraCollectText) {
        ResultMode = rtf_frm_CollectText;
        return;
    }
    ResultMode = rtf_frm_Skip;
    if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
    if (owned) {
        auto* item = dynamic_cast<TCustomRVItemInfo*>(owned.get());
        if (!item) return;
        // Released first, so that the object has one owner when the second pointer takes it. An
        // object that isn't an item was left to the first pointer and freed.
        owned.release();
        std::unique_ptr<TCustomRVItemInfo> it(item);
        it->ParaNo = paraNo;
        // An item without a text style of its own takes the style of the text at this place.
        if (it->AssociatedTextStyleNo() == rvsDefStyle) {
            String symbolFont;
            it->SetAssociatedTextStyleNo(GetTextStyleNo(false, paraNo, symbolFont));
        }
        TRVUnicodeString text = data.Text;
        it->BeforeLoading(FDocFormat);
        InsertItem(text, std::move(it), Position);
        // Position belongs to the reader, so what follows the field continues the paragraph of the
        // inserted item.
        Position = rtf_ts_ContinuePara;
        return;
    }
    // The owner gave neither an item nor text, and as the mode is already set to skip, the field
    // leaves nothing in the document.
    if (data.Text.empty()) return;
    String symbolFont;
    Integer styleNo = data.StyleNo;
    if (styleNo < 0 || styleNo == rvsDefStyle) styleNo = GetTextStyleNo(false, paraNo, symbolFont);
    if (styleNo >= FRVStyle->TextStyles()->Count()) return;  // a style the sheet does not have
    // Line breaks become CR LF; each line is a paragraph.
    String rest;
    // A CR, an LF and a CR LF pair each count as one break: "a", CR, "b", LF, "c" gives three
    // lines. The loop below can then look for CR alone.
    for (size_t i = 0; i < data.Text.size(); ++i) {
        Char c = data.Text[i];
        if (c == u'\r') {
            rest += u"\r\n";
            if (i + 1 < data.Text.size() && data.Text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            rest += u"\r\n";
        } else {
            rest += c;
        }
    }
    while (!rest.empty()) {
        String piece;
        bool cr = false;
        size_t at = rest.find(u'\r');
        if (at == String::npos) {
            piece = rest;
            rest.clear();
        } else {
            piece = rest.substr(0, at);
            // Two characters go after the line, the CR and the LF that the normalizing loop put
            // there.
            rest.erase(0, std::min(rest.size(), at + 2));
            cr = true;
        }
        TRVUnicodeString text;
        auto item = CreateTextItem(TRVAnsiString(), piece, symbolFont, text, true, paraNo, styleNo);
        if (!data.Tag.empty()) item->Tag = data.Tag;
        InsertItem(text, std::move(item), Position);
        // After a break the next piece opens a paragraph. Text that ends in a break leaves the
        // position at a new paragraph for whatever the reader inserts next.
        if (cr) Position = rtf_ts_NewPara;
        else if (!piece.empty()) Position = rtf_ts_ContinuePara;
    }
}

// ---------------------------------------------------------------- notes and text boxes

void TRVRTFReaderProperties::SaveSubDataPosition(TSubDataInfo& Entry) const {
    // Saves where reading stands in the surrounding document. RestoreSubDataPosition has to mirror
    // this list, so a value added to one needs adding to the other. The marker index is kept
    // apart, by PushSubData and PopSubData.
    Entry.PrevRVData = CurrentRVData;
    Entry.RTFParaStyleTemplate = FRTFParaStyleTemplate;
    Entry.ParaStyleTemplate = FParaStyleTemplate;
    Entry.ParentRow = CurrentRow;
    Entry.ParentCol = CurrentCol;
}

void TRVRTFReaderProperties::RestoreSubDataPosition(const TSubDataInfo& Entry) {
    CurrentRVData = Entry.PrevRVData;
    FRTFParaStyleTemplate = Entry.RTFParaStyleTemplate;
    FParaStyleTemplate = Entry.ParaStyleTemplate;
    CurrentRow = Entry.ParentRow;
    CurrentCol = Entry.ParentCol;
}

// Call this before CurrentRVData is switched to the new document, since the entry records the
// document being left.
void TRVRTFReaderProperties::PushSubData() {
    auto entry = std::make_unique<TSubDataInfo>();
    SaveSubDataPosition(*entry);
    entry->LastMarkerIndex = LastMarkerIndex;
    SubDataList.push_back(std::move(entry));
    // These indexes refer to the surrounding document and would point at wrong places in the new
    // one. The entry already holds their old values.
    LastMarkerIndex = CurrentRow = CurrentCol = -1;
}

// Returns to the document around the one being ended. It does nothing when no entry was pushed.
void TRVRTFReaderProperties::PopSubData() {
    if (SubDataList.empty()) return;
    // Works on the document being ended, so it has to come before CurrentRVData is restored.
    CurrentRVData->MassSimpleConcateAll();
    TSubDataInfo* top = SubDataList.back().get();
    RestoreSubDataPosition(*top);
    LastMarkerIndex = top->LastMarkerIndex;
    // The entry is freed here, and top may not be used after this.
    SubDataList.pop_back();
}

// A note with a mark of its own has that mark in the text just read. This takes the last character
// back out and keeps its text style for the reference that replaces it.
bool TRVRTFReaderProperties::TakeNoteCharFromText(Char& C) {
    NoteCharTextStyleNo = -1;
    TCustomRVItemInfo* item = nullptr;
    if (CurrentRVData == RVData) {
        // In the document being read the text lies before the insertion point, which need not be
        // the end. In a note, cell or other inner document it is the last item.
        if (!FirstTime && InsertPoint > 0 && InsertPoint <= RVData->ItemCount()) item = RVData->GetItem(InsertPoint - 1);
    } else if (CurrentRVData->ItemCount() > 0) {
        item = CurrentRVData->GetItem(CurrentRVData->ItemCount() - 1);
    }
    // A negative style number means an item that isn't text, which has no character to give.
    if (!item || item->StyleNo < 0 || item->ItemText.empty()) return false;
    NoteCharTextStyleNo = item->StyleNo;
    C = item->ItemText.back();
    item->ItemText.pop_back();
    return true;
}

// Puts NewItem in the place of an existing item. The document takes NewItem over, and the old item
// is gone afterwards, so a caller must not keep a pointer to it.
void TRVRTFReaderProperties::ReplaceNoteItem(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* NewItem) {
    TCustomRVItemInfo* old = Doc->GetItem(ItemNo);
    // A bookmark on the reference moves to the note that replaces it.
    if (old->Checkpoint) {
        NewItem->Checkpoint = old->Checkpoint;
        // The bookmark points back at its item, so both directions are changed. Clearing the old
        // item's pointer keeps the bookmark from going with it.
        NewItem->Checkpoint->ItemInfo = NewItem;
        old->Checkpoint = nullptr;
    }
    // Paragraph start, line break, page break and paragraph style belong to the place in the text.
    // They are copied before FreeItem, since the old item can't be read after it.
    NewItem->SetSameAsPrev(old->SameAsPrev());
    NewItem->SetBR(old->BR());
    NewItem->SetPageBreakBefore(old->PageBreakBefore());
    NewItem->ParaNo = old->ParaNo;
    Doc->FreeItem(ItemNo, false);
    TRVUnicodeString text;
    NewItem->Inserting(Doc, text, true);
    Doc->Items()->SetObject(ItemNo, NewItem);
    Doc->Items()->SetItem(ItemNo, text);
    Doc->DoOnAddSpecialItem(ItemNo);
    NewItem->Inserted(Doc, ItemNo);
}

// Handles the steps of a note in their order: the character puts a reference into the text, the
// start replaces it with a footnote and moves reading into that note, an endnote event turns the
// footnote into an endnote, and the end goes back to the surrounding document.
void TRVRTFReaderProperties::HandleNote(TRVRTFNoteEventType What, TRVRTFPosition Position) {
    switch (What) {
    case rtf_ne_Character: {
        if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
        const Integer paraNo = GetCurrentParaNo(Position);
        // A style kept by TakeNoteCharFromText is preferred, so the reference looks like the mark
        // it replaces. It is reset after one use.
        if (NoteCharTextStyleNo < 0) {
            String symbolFont;
            NoteCharTextStyleNo = GetTextStyleNo(true, paraNo, symbolFont);
        }
        auto item = std::make_unique<TRVNoteReferenceItemInfo>(CurrentRVData, NoteCharTextStyleNo);
        NoteCharTextStyleNo = -1;
        item->ParaNo = paraNo;
        TCustomRVData* doc = CurrentRVData;
        InsertNonTextItem(std::move(item), Position, true);
        // The number label at the start of a note's paragraph may come before the note's own
        // paragraph properties: it is settled when the paragraph's content comes.
        if (Position == rtf_ts_NewPara && dynamic_cast<TRVNoteData*>(doc) && doc == CurrentRVData &&
            doc->ItemCount() > 0 && doc->GetItem(doc->ItemCount() - 1)->StyleNo == rvsNoteReference) {
            FNoteLabelDoc = doc;
            FNoteLabelIndex = doc->ItemCount() - 1;
        }
        break;
    }
    case rtf_ne_Start: {
        String mark;
        // No reference was announced, so the note has a mark of its own in the text. The mark is
        // taken out and a reference inserted in its place by the character step.
        if (LastNoteRefIndex < 0) {
            Char c = 0;
            if (TakeNoteCharFromText(c)) mark = String(1, c);
            HandleNote(rtf_ne_Character, Position);
        }
        TCustomRVData* doc = CurrentRVData;
        // The insertion may not have left a reference at that index. Then no note is made, and the
        // kept text is dropped so that it can't reach a later note.
        if (LastNoteRefIndex < 0 || LastNoteRefIndex >= doc->ItemCount() ||
            doc->GetItem(LastNoteRefIndex)->StyleNo != rvsNoteReference) {
            LastNoteRefIndex = -1;
            NextNoteFormatString.clear();
            return;
        }
        TCustomRVItemInfo* ref = doc->GetItem(LastNoteRefIndex);
        auto note = std::make_unique<TRVFootnoteItemInfo>(doc, 0, 1, false);
        note->Assign(ref);
        note->StyleNo = rvsFootnote;
        // A one-character mark shows as it is; a longer one is a pattern whose percent signs
        // are literal.
        String format = mark.empty() ? NextNoteFormatString : mark;
        // "10%" becomes the pattern "10%%", while a single "*" or "%" is left as it is.
        if (format.size() > 1) format = RVEscapeFormatPercents(format);
        note->FormatString = format;
        NextNoteFormatString.clear();
        RVCopyTag(ref->Tag, note->Tag);
        note->BeforeLoading(FDocFormat);
        // ReplaceNoteItem takes the note over, and the plain pointer serves to reach its document
        // afterwards.
        TRVFootnoteItemInfo* raw = note.release();
        ReplaceNoteItem(doc, LastNoteRefIndex, raw);
        // The position is saved while CurrentRVData still is the document with the reference. From
        // the switch below, the note's text goes into the note.
        PushSubData();
        ++FOpenSubDocuments;
        CurrentRVData = raw->Document();
        break;
    }
    case rtf_ne_EndNote: {
        // Valid just inside an open note whose reference is known. The note's item stands in the
        // document saved on top of the stack, not in the current one.
        if (!dynamic_cast<TRVNoteData*>(CurrentRVData) || LastNoteRefIndex < 0 || SubDataList.empty()) return;
        TCustomRVData* doc = SubDataList.back()->PrevRVData;
        if (LastNoteRefIndex >= doc->ItemCount()) return;
        auto* foot = dynamic_cast<TRVFootnoteItemInfo*>(doc->GetItem(LastNoteRefIndex));
        // Makes sure that the item found is the very note being read, and not another at the same
        // index.
        if (!foot || foot->Document() != CurrentRVData) return;
        auto note = std::make_unique<TRVEndnoteItemInfo>(doc, 0, 1, false);
        note->Assign(foot);
        note->StyleNo = rvsEndnote;
        RVCopyTag(foot->Tag, note->Tag);
        note->SeqName = u"@endnote@";
        TRVEndnoteItemInfo* raw = note.release();
        ReplaceNoteItem(doc, LastNoteRefIndex, raw);
        // The footnote was freed together with its document, so reading has to move to the
        // endnote's one at once. The entry on the stack stays valid, as the surrounding document
        // is the same.
        CurrentRVData = raw->Document();
        LastNoteRefIndex = -1;
        break;
    }
    case rtf_ne_End:
        FNoteLabelDoc = nullptr;
        FNoteLabelIndex = -1;
        // Open tables are closed first, as CurrentRVData may still be a table cell inside the
        // note, and the test below would then miss the note.
        if (FOpenSubDocuments > 0) CloseOpenTables();
        if (!dynamic_cast<TRVNoteData*>(CurrentRVData)) return;
        --FOpenSubDocuments;
        PopSubData();
        LastNoteRefIndex = -1;
        // After PopSubData, so that the current document is again the one holding the note.
        NotifyNoteRead();
        break;
    }
}

void TRVRTFReaderProperties::SettleNoteLabel(TRVRTFPosition Position) {
    TCustomRVData* doc = FNoteLabelDoc;
    const Integer at = FNoteLabelIndex;
    // Forgotten before any test, so a label gets one chance, with the first content after it.
    FNoteLabelDoc = nullptr;
    FNoteLabelIndex = -1;
    // Only content that continues the label's paragraph settles it (the label stays alone in a
    // paragraph that ends before any content comes).
    if (!doc || doc != CurrentRVData || Position == rtf_ts_NewPara) return;
    // Something else has been added since, so the label no longer stands directly before the new
    // content.
    if (at != doc->ItemCount() - 1) return;
    auto* label = dynamic_cast<TRVNoteReferenceItemInfo*>(doc->GetItem(at));
    if (!label) return;
    // A paragraph's properties are those in force for its content: LibreOffice writes the note's
    // number before the note's \pard, and the paragraph is the note's, not the one around it.
    const Integer paraNo = GetNewParaNo();
    if (paraNo == label->ParaNo) return;  // the note's properties were in force already
    // The whole paragraph takes them: a numbered paragraph has its list marker before the label
    // ({\pn...}{\footnote\chftn\li2 T}), and one paragraph has one paragraph style.
    Integer first = at;
    while (first > 0 && !doc->IsParaStart(first)) --first;
    // Goes from the paragraph's first item up to the label. The content about to be inserted gets
    // its style on its own.
    for (Integer i = first; i <= at; ++i) doc->GetItem(i)->ParaNo = paraNo;
    // The number takes the character formatting of the note's text, as LibreOffice shows the
    // number of a note it reads (its note characters: the note text's size, on the baseline).
    String symbolFont;
    label->SetTextStyleNo(GetTextStyleNo(true, paraNo, symbolFont));
}

void TRVRTFReaderProperties::NotifyNoteRead() {
    // The document the note or text box was read into learns which of its items holds it: the
    // item before the insertion point in the document being read, else its last item.
    TCustomRVData* doc = CurrentRVData;
    if (!doc) return;
    // Gives -1 for an empty document or an insertion point of 0, which the check below turns away.
    const Integer itemNo = doc == RVData ? InsertPoint - 1 : doc->ItemCount() - 1;
    if (itemNo >= 0 && itemNo < doc->ItemCount()) doc->AfterReadNote(doc, itemNo);
}

// Starts and ends come in pairs and may be nested. FTextBoxesOpened holds one flag per start,
// telling the matching end whether the box received a document of its own.
void TRVRTFReaderProperties::HandleTextBox(TRVTextBoxEventType What, TRVRTFPosition Position, TRVRTFTextBox* Box) {
    if (What == rtf_tbe_Start) {
        auto item = std::make_unique<TRVTextBoxItemInfo>(CurrentRVData, 0, 1, false);
        if (Position == rtf_ts_NewLine && FLineBreaksAsParagraphs) Position = rtf_ts_NewPara;
        item->ParaNo = GetCurrentParaNo(Position);
        if (Box) {
            item->BoxProperties()->AssignFromRTF(Box->BoxProperties(), FRVStyle);
            item->BoxPosition()->AssignFromRTF(Box->BoxPosition(), FRVStyle);
        }
        // Taken before the item is moved, to find out afterwards whether that very item stands in
        // the document. It is just compared until that is known.
        TRVTextBoxItemInfo* raw = item.get();
        TCustomRVData* doc = CurrentRVData;
        InsertNonTextItem(std::move(item), Position, false);
        // Only a box that stands in the document receives the content (an editor may have
        // taken the first item into its own paragraph).
        const bool placed = doc == RVData ? InsertPoint > 0 && InsertPoint <= RVData->ItemCount() &&
                                                RVData->GetItem(InsertPoint - 1) == raw
                                          : doc->ItemCount() > 0 && doc->GetItem(doc->ItemCount() - 1) == raw;
        // Pushed for a box that was not placed too. Otherwise its end would take the flag of the
        // box around it.
        FTextBoxesOpened.push_back(placed);
        if (!placed) return;
        PushSubData();
        ++FOpenSubDocuments;
        CurrentRVData = raw->Document();
    } else {
        // The end of a box that got no document of its own changes nothing (it must not end the
        // note or box around it).
        const bool opened = !FTextBoxesOpened.empty() && FTextBoxesOpened.back();
        // The flag goes with each end, opened or not, to keep the pairs matched.
        if (!FTextBoxesOpened.empty()) FTextBoxesOpened.pop_back();
        if (!opened) return;
        if (FOpenSubDocuments > 0) CloseOpenTables();
        // A last check that reading is back in a box or note after the tables were closed. Without
        // it an entry of something else could be popped.
        if (!dynamic_cast<TRVNoteData*>(CurrentRVData)) return;
        --FOpenSubDocuments;
        PopSubData();
        NotifyNoteRead();
    }
}

// Has to be called before CurrentRVData is tested or PopSubData runs, as both ends above do.
void TRVRTFReaderProperties::CloseOpenTables() {
    // Tables left open inside the note or text box being ended end with it, so that its own
    // entry is on top of the sub-document stack again.
    EndAllOpenTables();
}
