// The import builder's lists: Word 97 list tables and overrides and legacy paragraph numbering
// become list styles of the style sheet and list markers at the start of list paragraphs. Equal
// list styles are reused where that is allowed, and a level is refined once, by the first
// paragraph that uses it, from the paragraph's final indents and the characters of its mark.
#include <algorithm>
#include <utility>

#include "document/fmxRVMarker.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "style/fmxRVDefReadProps.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/SysUtils.h"

// Doubles each percent sign so that file text can go into a marker pattern, where a single percent
// starts a placeholder: "5%" becomes "5%%", and an empty string stays empty.
String RVEscapeFormatPercents(const String& S) {
    String r;
    r.reserve(S.size());
    for (Char c : S) {
        r += c;
        if (c == u'%') r += u'%';
    }
    return r;
}

namespace {

// Number types without a case of their own, rtf_pn_Default among them, are counted as decimal. The
// callers adjust the result: LevelText97 puts the picture type first, and LegacyText turns bullets
// and leading zeros into decimal.
TRVListType ReaderListType(TRVRTFParaListType T) {
    switch (T) {
    case rtf_pn_DecimalLeadingZero: return rvlstDecimalLeadingZero;
    case rtf_pn_LowerLetter: return rvlstLowerAlpha;
    case rtf_pn_UpperLetter: return rvlstUpperAlpha;
    case rtf_pn_LowerRoman: return rvlstLowerRoman;
    case rtf_pn_UpperRoman: return rvlstUpperRoman;
    case rtf_pn_Bullet: return rvlstBullet;
    default: return rvlstDecimal;
    }
}

// A justified marker has no counterpart here and comes out left-aligned, like any other value
// without a case.
TRVMarkerAlignment ReaderMarkerAlignment(TRVRTFAlignment A) {
    switch (A) {
    case rtf_al_Right: return rvmaRight;
    case rtf_al_Center: return rvmaCenter;
    default: return rvmaLeft;
    }
}

// What a level of either list kind comes to in terms of a list style. The two patterns differ in
// how they write the first placeholder ("%s" against "%0:s"), since a style already in the sheet
// may use either form. New levels get FormatString, and the comparisons accept both.
struct TLevelText {
    TRVListType ListType = rvlstBullet;
    Byte Charset = 1;
    String FontName, FormatString, FormatStringIndexed;
};

}  // namespace

// ---------------------------------------------------------------- level texts

void TRVRTFReaderProperties::GetMarkerFont(const TRVRTFCustomMarkerProperties* Marker, String& FontName,
    Byte& Charset) {
    // Both results are reset first, so a marker for which no font is found leaves an empty name
    // and charset 1 instead of the caller's old values.
    FontName.clear();
    Charset = 1;
    // The sources are tried in order: the level's own font name, the document's default font when
    // the level has no font index, then the font table or, for readers that are not RTF, the
    // reader's own answer for legacy markers.
    if (auto* level = dynamic_cast<const TRVRTFListLevel97*>(Marker)) {
        if (!level->FontName().empty()) {
            FontName = level->FontName();
            return;
        }
        // A level without a font of its own draws its marker in the font of the text, taken as
        // the document's default font (RTF \deff, the DOCX Normal style), not in the first
        // font of the file's table nor in no font at all.
        if (level->FontIndex() < 0) {
            Reader->GetDefaultMarkerFont(FontName, Charset);
            if (!FontName.empty()) return;
        }
    }
    if (auto* rtf = dynamic_cast<TRVRTFReader*>(Reader)) {
        // A negative index is read as 0. A legacy marker without a font, or a level for which no
        // default font was found, therefore takes the first font of the table, and an index past
        // the end leaves the name empty.
        const Integer index = std::max(Marker->FontIndex(), 0);
        if (index < rtf->FontTable()->Count()) {
            FontName = rtf->FontTable()->Items(index)->Name();
            Charset = rtf->FontTable()->Items(index)->Charset();
        }
    } else if (auto* legacy = dynamic_cast<const TRVRTFMarkerProperties*>(Marker)) {
        FontName = Reader->GetMarkerFontName(legacy);
        Charset = Reader->GetMarkerCharset(legacy);
    }
}

// Symbol fonts become Unicode text in the default bullet font when ConvertSymbolFonts is on.
static void ConvertSymbolMarker(bool Convert, String& FontName, Byte& Charset, String& F1, String& F2) {
    Integer index = 0;
    // RVIsSymbolFont needs somewhere to put its index, but the value is not used here. With any
    // font that is not a symbol font, name, charset and texts stay as they are.
    if (!Convert || !RVIsSymbolFont(FontName, index)) return;
    // Both patterns are converted with the symbol font's name, so this has to happen before
    // FontName is replaced below.
    F1 = RVNormalizeSymbolFontText(F1, FontName);
    F2 = RVNormalizeSymbolFontText(F2, FontName);
    Charset = 0;
    // Without the process's load defaults (not started up) the symbol font's name stays.
    if (TRVDefaultLoadProperties* defaults = RVGlobalDefaultLoadProperties())
        FontName = defaults->DefaultBulletFontName();
}

// Turns a Word 97 level into type, patterns and font. AssignListLevel97 and ListLevelMatches97
// both go through it, so a level is compared by the same rules by which it would be created. A
// change here affects both creation and reuse.
static TLevelText LevelText97(TRVRTFReaderProperties* Self, TRVRTFListLevel97* Level, bool ConvertSymbols) {
    TLevelText r;
    // A level with a graphic is a picture level whatever number type the file gives it.
    r.ListType = Level->Graphic() ? rvlstPicture : ReaderListType(Level->ListType());
    const bool bullet = r.ListType == rvlstBullet || r.ListType == rvlstPicture;
    const String& text = Level->Text();
    // The first character counts the rest; placeholders 0..9 stand for the numbers of levels.
    const size_t count = text.empty() ? 0 : std::min<size_t>(text[0], text.size() - 1);
    // The count is limited to the characters that are there, and empty text gives 0, because
    // size() - 1 would wrap around. Text holding the characters 3, 0, '.', 1 gives "%s.%1:s" as
    // FormatString and "%0:s.%1:s" as FormatStringIndexed.
    for (size_t i = 1; i <= count; ++i) {
        const Char c = text[i];
        if (c <= 9) {
            // Bullets and pictures show no numbers, so level placeholders are dropped from their
            // text while literal characters are kept.
            if (bullet) continue;
            r.FormatStringIndexed += u"%" + rtl::IntToStr(c) + u":s";
            r.FormatString += c == 0 ? String(u"%s") : u"%" + rtl::IntToStr(c) + u":s";
        } else {
            // Literal percent signs of the file stay literal in the pattern.
            const String lit = c == u'%' ? String(u"%%") : String(1, c);
            r.FormatString += lit;
            r.FormatStringIndexed += lit;
        }
    }
    // The font has to be known before ConvertSymbolMarker runs, as its name decides whether the
    // patterns are converted at all.
    Self->GetMarkerFont(Level, r.FontName, r.Charset);
    ConvertSymbolMarker(ConvertSymbols, r.FontName, r.Charset, r.FormatString, r.FormatStringIndexed);
    return r;
}

// The legacy counterpart of LevelText97. There is one number per marker, set between the escaped
// texts before and after it: "(" and ")" give "(%s)" and "(%0:s)".
static TLevelText LegacyText(TRVRTFReaderProperties* Self, TRVRTFMarkerProperties* M, bool ConvertSymbols) {
    TLevelText r;
    const String before = RVEscapeFormatPercents(M->TextBefore());
    const String after = RVEscapeFormatPercents(M->TextAfter());
    // Level 11 is a bullet, and level 10 is one too when it names no number type. In both cases
    // the text before the number is the bullet itself.
    if (M->Level() == 11 || (M->Level() == 10 && M->ListType() == rtf_pn_Default)) {
        r.ListType = rvlstBullet;
        r.FormatString = r.FormatStringIndexed = M->TextBefore();
    } else {
        r.ListType = ReaderListType(M->ListType());
        // This branch makes numbered levels, so a bullet type is counted as decimal here, and so
        // is decimal with leading zeros.
        if (r.ListType == rvlstBullet || r.ListType == rvlstDecimalLeadingZero) r.ListType = rvlstDecimal;
        r.FormatString = before + u"%s" + after;
        r.FormatStringIndexed = before + u"%0:s" + after;
    }
    Self->GetMarkerFont(M, r.FontName, r.Charset);
    ConvertSymbolMarker(ConvertSymbols, r.FontName, r.Charset, r.FormatString, r.FormatStringIndexed);
    return r;
}

// ---------------------------------------------------------------- Word 97 lists

// The list tab of a level, -1000 for none. A tab after the marker never goes back: a list tab at
// or before the marker's position is passed over and the text goes on to the next stop, the
// left indent of a hanging level, as when the level has no list tab. A level followed by a
// space or by nothing keeps the stop as read.
static Integer RTFListTabPosTw(const TRVRTFListLevel97* RL) {
    // The marker stands at left plus first indent. With a left indent of 720 and a first indent of
    // -360 it is at 360, so a tab at 360 is passed over and gives -1000, while a tab at 720 is
    // kept.
    if (RL->Follow() == rtf_lf_Tab && RL->TabPosTw() != -1000 &&
        RL->TabPosTw() <= RL->LeftIndentTw() + RL->FirstIndentTw())
        return -1000;
    return RL->TabPosTw();
}

// Fills a list style level from the file's level. ListLevelMatches97 compares the same values, so
// a property added here needs its comparison there, or lists that differ in it will be taken as
// equal.
void TRVRTFReaderProperties::AssignListLevel97(TRVListLevel* Level, TRVRTFListLevel97* RL) {
    const TLevelText t = LevelText97(this, RL, FConvertSymbolFonts);
    Level->SetListType(t.ListType);
    Level->SetFormatString(t.FormatString);
    Level->SetMarkerAlignment(ReaderMarkerAlignment(RL->Alignment()));
    TRVMarkerFont* font = Level->Font();
    font->SetName(t.FontName);
    font->SetCharset(t.Charset);
    font->SetStyle(RL->FontStyle());
    font->SetColor(RL->Color());
    font->SetFontSize(RL->FontSize());
    // The left indent has to be set first: the marker indent and the first indent below are both
    // computed from Level->LeftIndent().
    Level->SetLeftIndent(FRVStyle->TwipsToUnits(RL->LeftIndentTw()));
    Level->SetMarkerIndent(FRVStyle->TwipsToUnits(RL->FirstIndentTw()) + Level->LeftIndent());
    const Integer tab = RTFListTabPosTw(RL);
    // The first indent is stored relative to the left indent. With units equal to twips, a tab at
    // 1080 and a left indent of 720 give 360, and a level without a usable tab gives 0.
    Level->SetFirstIndent(tab == -1000 ? 0 : FRVStyle->TwipsToUnits(tab) - Level->LeftIndent());
    Level->SetStartFrom(RL->Start());
    TRVListLevelOptions options = Level->Options();
    // The options start from the level's present ones, and just these two are touched. The file
    // says "no restart" where the style says "reset", hence the exclusion.
    if (RL->NoRestart()) options.Exclude(rvloLevelReset);
    if (RL->Legal()) options.Include(rvloLegalStyleNumbering);
    Level->SetOptions(options);
    if (RL->Graphic()) {
        TRVPictureFM pic;
        // The graphic is wrapped in a local picture for the call. A level without a graphic has
        // its picture cleared in the other branch.
        pic.SetGraphic(RL->Graphic());
        Level->SetPicture(&pic);
    } else {
        Level->SetPicture(nullptr);
    }
}

// True when the style level would show the same as the file's level. Numbering and font values are
// compared just for the kinds of level that use them, so a difference in an unused value doesn't
// prevent reuse.
bool TRVRTFReaderProperties::ListLevelMatches97(TRVListLevel* Level, TRVRTFListLevel97* RL) {
    const TLevelText t = LevelText97(this, RL, FConvertSymbolFonts);
    if (Level->ListType() != t.ListType || Level->MarkerAlignment() != ReaderMarkerAlignment(RL->Alignment())) return false;
    const TRVStyleLength left = FRVStyle->TwipsToUnits(RL->LeftIndentTw());
    // The two indents are converted one by one and then added, in the same way as
    // AssignListLevel97 does it, so that a level created from equal values compares equal.
    if (Level->LeftIndent() != left || Level->MarkerIndent() != left + FRVStyle->TwipsToUnits(RL->FirstIndentTw()))
        return false;
    const Integer tab = RTFListTabPosTw(RL);
    if (Level->FirstIndent() != (tab == -1000 ? 0 : FRVStyle->TwipsToUnits(tab) - left))
        return false;
    if (Level->HasNumbering()) {
        if (Level->StartFrom() != RL->Start()) return false;
        // Equality means a mismatch here, because the style's option and the file's flag have
        // opposite senses.
        if (Level->Options().Contains(rvloLevelReset) == RL->NoRestart()) return false;
        if (Level->Options().Contains(rvloLegalStyleNumbering) != RL->Legal()) return false;
    }
    if (Level->UsesFont()) {
        TRVMarkerFont* f = Level->Font();
        if (f->Style() != RL->FontStyle() || f->Color() != RL->Color() || f->FontSize() != RL->FontSize()) return false;
        // Font names are compared without regard to case. The pattern may match in either
        // spelling, with "%s" or "%0:s" for the first number.
        if (rtl::AnsiLowerCase(f->Name()) != rtl::AnsiLowerCase(t.FontName)) return false;
        if (Level->FormatString() != t.FormatString && Level->FormatString() != t.FormatStringIndexed) return false;
    }
    if (t.ListType == rvlstPicture && !Level->IsTheSamePicture(RL->Graphic())) return false;
    return true;
}

// Returns the index of the first unused list style whose leading levels match those of the file's
// list, or -1. It looks at nothing unless styles are added as needed.
Integer TRVRTFReaderProperties::FindReusableList(TRVRTFList97* List, const std::vector<bool>& Used) {
    if (FParaStyleMode != rvrsAddIfNeeded) return -1;
    TRVListInfos* lists = FRVStyle->ListStyles();
    for (Integer i = 0; i < lists->Count(); ++i) {
        // A style already given to one list of this table is skipped, so two equal lists of the
        // file don't end up on one style and count together.
        if (i < static_cast<Integer>(Used.size()) && Used[i]) continue;
        TRVListInfo* info = lists->Items(i);
        // A style with more levels than the file's list will do, as the extra levels are not
        // compared. One with fewer can't hold the list.
        if (info->Levels()->Count() < List->Count()) continue;
        bool all = true;
        for (Integer l = 0; l < List->Count() && all; ++l)
            all = ListLevelMatches97(info->Levels()->Items(l), List->Items(l));
        if (all) return i;
    }
    return -1;
}

// Builds the map from list table index to list style number for the current HFType. A later call
// for the same HFType returns at once, so InsertMarkerIfNeeded can call it for each list
// paragraph.
void TRVRTFReaderProperties::CreateListStyles97() {
    auto& map = ListTableMaps97[HFType];
    if (map) return;
    Reader->CreateListsFromOverrides();
    TRVListInfos* lists = FRVStyle->ListStyles();
    // Taken before any style is added: HandleUpdateMarker refines levels of styles from this
    // number on and leaves those below it as the sheet had them.
    ListStylesCountBefore = lists->Count();
    map = std::make_unique<TRVIntegerList>();
    std::vector<bool> used(static_cast<size_t>(lists->Count()), false);
    TRVRTFListTable97* table = Reader->ListTable();
    for (Integer i = 0; i < table->Count(); ++i) {
        TRVRTFList97* list = table->Items(i);
        Integer found = -1;
        // Lists without numbering are looked up in each case, since sharing a style can't join
        // their numbers. Numbered lists are looked up just when both flags allow it.
        if ((FCanReuseNumberedLists && InsertFlag2) || !list->HasNumbering()) found = FindReusableList(list, used);
        if (found < 0) {
            TRVListInfo* info = lists->Add();
            info->SetStandard(false);
            found = lists->Count() - 1;
            for (Integer l = 0; l < list->Count(); ++l) AssignListLevel97(info->Levels()->Add(), list->Items(l));
            // Called once the levels are filled in, so whoever is told of the new style sees it
            // complete.
            CurrentRVData->AfterAddStyle(info);
        }
        // One entry is added per table list, in table order, whether the style was found or made.
        // InsertListMarker97 relies on that when it indexes the map by ListIndex.
        map->Add(found);
        // A style just added lies beyond the flags' first size. Marking it too keeps later lists
        // of the same table from reusing it.
        if (found >= static_cast<Integer>(used.size())) used.resize(static_cast<size_t>(found) + 1, false);
        used[static_cast<size_t>(found)] = true;
    }
}

// Inserts a marker for a paragraph that refers to a list override. It returns false, with nothing
// inserted, when the override index is outside the table.
bool TRVRTFReaderProperties::InsertListMarker97(Integer ParaNo) {
    TRVRTFParaProperties* para = Reader->CurParaProps();
    TRVRTFListOverrideTable97* overrides = Reader->ListOverrideTable();
    const Integer ovIndex = para->ListOverrideIndex();
    if (ovIndex < 0 || ovIndex >= overrides->Count()) return false;
    TRVRTFListOverride97* ov = overrides->Items(ovIndex);
    // Levels run from 0 to 8, and a value outside that range is moved to the nearest end.
    const Integer index = std::clamp(para->ListLevel(), 0, 8);
    Integer start = 1;
    bool useStart = false;
    // An override's start value serves the first paragraph that uses that level of it. After
    // SetUsed the following paragraphs count on instead of starting again.
    if (index < ov->Count() && !ov->Items(index)->Used()) {
        start = ov->Items(index)->Start();
        useStart = ov->Items(index)->UseStart();
        ov->Items(index)->SetUsed(true);
    }
    const auto& map = ListTableMaps97[HFType];
    // An override without a valid list gives -1. The marker is still inserted then, but belongs to
    // no list style.
    const Integer listNo = map && ov->ListIndex() >= 0 && ov->ListIndex() < map->Count() ? map->Items(ov->ListIndex()) : -1;
    // This may replace start and useStart, so it has to run before the marker is created from
    // them.
    CountSharedListMarker97(ov->ListIndex(), index, listNo, start, useStart);
    std::unique_ptr<TCustomRVItemInfo> marker(RVCreateMarkerItem(CurrentRVData, listNo, index, start, useStart));
    TRVListInfos* lists = FRVStyle->ListStyles();
    // Remembers the level's first indent, or 0 where the list or level doesn't exist.
    // HandleUpdateMarker replaces it when it refines the level.
    LastMarkerFirstIndent = listNo >= 0 && listNo < lists->Count() && index < lists->Items(listNo)->Levels()->Count()
                                ? lists->Items(listNo)->Levels()->Items(index)->FirstIndent()
                                : 0;
    marker->ParaNo = ParaNo;
    marker->BeforeLoading(FDocFormat);
    TRVUnicodeString text;
    InsertItem(text, std::move(marker), rtf_ts_NewPara);
    IsLastMarkerWord97 = true;
    return true;
}

// Lists of one group (a list and those that count on with it, FCountsWithList) share their
// numbers: the builder counts the group's markers as the document will (a level starts at its
// start value, goes up by one, starts again below a marker of a higher level, and a start
// override sets it), and a marker whose list differs from the group's last one starts at the
// group's number. Lists outside such groups are left to the document's own counting.
void TRVRTFReaderProperties::CountSharedListMarker97(Integer ListIndex, Integer Level, Integer ListNo, Integer& Start,
                                                     bool& UseStart) {
    TRVRTFListTable97* table = Reader->ListTable();
    // Without a list style, a list of the table and a level from 0 to 8 there is nothing to count,
    // and the start values go back unchanged.
    if (ListNo < 0 || ListIndex < 0 || ListIndex >= table->Count() || Level < 0 || Level > 8) return;
    Integer group = table->Items(ListIndex)->FCountsWithList;
    if (group < 0) {
        // A list that others count on with heads a group; any other is left alone.
        if (!table->Items(ListIndex)->FCountedWith) return;
        group = ListIndex;
    }
    // The key holds HFType in the high half and the group's list in the low half, so the same
    // group counts separately for each HFType.
    TSharedListCount& c = SharedListCounts97[(Int64(HFType) << 32) | uint32_t(group)];
    TRVRTFList97* list = table->Items(ListIndex);
    const TRVRTFListLevel97* level = Level < list->Count() ? list->Items(Level) : nullptr;
    // Example: list A starts at 1 and has three markers, then list B, which counts on with A, gets
    // one. The count goes 1, 2, 3, 4. B differs from the last list, so its marker is given start
    // 4. The next B marker raises the count to 5 but gets no start, as the document counts on by
    // itself.
    if (UseStart) c.Count[Level] = Start;
    else if (!c.Counted[Level]) c.Count[Level] = level ? level->Start() : 1;
    else ++c.Count[Level];
    c.Counted[Level] = true;
    // A marker ends the counting of the deeper levels, so their next marker begins at its start
    // value again. Levels marked as not restarting keep their count.
    for (Integer k = Level + 1; k < 9; ++k)
        if (!(k < list->Count() && list->Items(k)->NoRestart())) c.Counted[k] = false;
    if (c.LastListNo >= 0 && c.LastListNo != ListNo) {
        Start = c.Count[Level];
        UseStart = true;
    }
    // Recorded even when no start was forced, so the next marker is compared with the list
    // directly before it.
    c.LastListNo = ListNo;
}

// ---------------------------------------------------------------- legacy numbering

Integer TRVRTFReaderProperties::GetLegacyMarkerListNo(TRVRTFMarkerProperties* Marker) {
    // Legacy levels 1 to 11 are accepted. Anything else, or no marker at all, means that the
    // paragraph is in no list.
    if (!Marker || !Reader->IsMarkerValid(Marker) || Marker->Level() < 1 || Marker->Level() > 11) return -1;
    if (LevelToListNo.empty()) LevelToListNo.assign(11, -1);
    const size_t slot = static_cast<size_t>(Marker->Level() - 1);
    // Levels 1 to 10 keep the list found for their first paragraph until the table is cleared.
    // Level 11 is searched for again each time, since each bullet may look different.
    if (Marker->Level() <= 10 && LevelToListNo[slot] >= 0) return LevelToListNo[slot];
    const TLevelText t = LegacyText(this, Marker, FConvertSymbolFonts);
    const TRVMarkerAlignment align = Marker->Level() == 11 ? rvmaLeft : ReaderMarkerAlignment(Marker->Alignment());
    TRVRTFParaProperties* para = Reader->CurParaProps();
    const TRVStyleLength L = FRVStyle->TwipsToUnits(para->LeftIndentTw());
    const TRVStyleLength F = FRVStyle->TwipsToUnits(para->FirstIndentTw());
    const TRVStyleLength I = FRVStyle->TwipsToUnits(Marker->IndentTw());
    const TRVStyleLength S = FRVStyle->TwipsToUnits(Marker->SpaceTw());
    // Example in equal units: L 720, F -360, I 360, S 0 and Hanging give max(0, 0) = 0. A
    // left-aligned marker then stands at 720 - 360 = 360, a right-aligned one at 0 + 720 = 720,
    // and a centred one halfway at (0 + 720 + 360) / 2 = 540.
    const TRVStyleLength first = Marker->Hanging() ? std::max(F + I, S) : std::max<TRVStyleLength>(0, std::max(I, S) + F);
    TRVStyleLength markerIndent = L + F;
    if (align == rvmaRight) markerIndent = first + L;
    else if (align == rvmaCenter) markerIndent = (first + L + markerIndent) / 2;
    // Justified markers are stored as left-aligned, and their marker indent is left out of the
    // comparison below.
    const bool justified = Marker->Alignment() == rtf_al_Justify;
    TRVListInfos* lists = FRVStyle->ListStyles();
    for (Integer i = 0; i < lists->Count(); ++i) {
        TRVListInfo* info = lists->Items(i);
        // Just the first level is compared, as legacy markers use level 0 of their list, so a list
        // without levels has to be skipped.
        if (info->Levels()->Count() == 0) continue;
        TRVListLevel* lv = info->Levels()->Items(0);
        if (lv->ListType() != t.ListType || lv->MarkerAlignment() != align) continue;
        if (lv->LeftIndent() != L || lv->FirstIndent() != first) continue;
        if (!justified && lv->MarkerIndent() != markerIndent) continue;
        TRVMarkerFont* f = lv->Font();
        if (f->FontSize() != Marker->FontSize() || f->Style() != Marker->FontStyle() || f->Color() != Marker->Color()) continue;
        if (rtl::AnsiLowerCase(f->Name()) != rtl::AnsiLowerCase(t.FontName)) continue;
        if (lv->FormatString() != t.FormatString && lv->FormatString() != t.FormatStringIndexed) continue;
        LevelToListNo[slot] = i;
        return i;
    }
    TRVListInfo* info = lists->Add();
    info->SetStandard(false);
    TRVListLevel* lv = info->Levels()->Add();
    lv->SetListType(t.ListType);
    lv->SetLeftIndent(L);
    lv->SetFirstIndent(first);
    lv->SetMarkerIndent(markerIndent);
    lv->SetMarkerAlignment(align);
    TRVMarkerFont* f = lv->Font();
    f->SetFontSize(Marker->FontSize());
    f->SetStyle(Marker->FontStyle());
    f->SetColor(Marker->Color());
    f->SetName(t.FontName);
    lv->SetFormatString(t.FormatString);
    const Integer result = lists->Count() - 1;
    LevelToListNo[slot] = result;
    // The list is announced after its single level is complete, as in CreateListStyles97.
    CurrentRVData->AfterAddStyle(info);
    return result;
}

// ---------------------------------------------------------------- markers

bool TRVRTFReaderProperties::InsertMarkerIfNeeded(Integer ParaNo) {
    // Returns true when a marker was inserted. A list override is preferred to legacy numbering,
    // and list markers are made just in the mode that adds styles as needed.
    if (IgnoreLists || FParaStyleMode != rvrsAddIfNeeded) return false;
    TRVRTFParaProperties* para = Reader->CurParaProps();
    // A paragraph without a legacy marker ends the run of legacy lists. The next numbered
    // paragraph looks up its list anew and starts from its own start value.
    if (!para->HasMarker()) LevelToListNo.clear();
    if (para->ListOverrideIndex() >= 0) {
        CreateListStyles97();
        return InsertListMarker97(ParaNo);
    }
    if (para->HasMarker() && para->MarkerProps()->Level() > 0) {
        TRVRTFMarkerProperties* m = para->MarkerProps();
        if (LevelToListNo.empty()) LevelToListNo.assign(11, -1);
        const Integer level = std::clamp(m->Level(), 1, 11);
        // The marker goes in without a list (-1, -1), because its indents and font may still
        // change. HandleUpdateMarker finds the list later. The start value is applied just when no
        // list is recorded for the level, so the following paragraphs count on.
        std::unique_ptr<TCustomRVItemInfo> marker(
            RVCreateMarkerItem(CurrentRVData, -1, -1, m->Start(), LevelToListNo[static_cast<size_t>(level - 1)] < 0));
        marker->ParaNo = ParaNo;
        marker->BeforeLoading(FDocFormat);
        TRVUnicodeString text;
        InsertItem(text, std::move(marker), rtf_ts_NewPara);
        IsLastMarkerWord97 = false;
        return true;
    }
    return false;
}

// Gives the marker the paragraph style now in force, and with it the items after it up to the next
// paragraph start, so that one paragraph keeps one style.
void TRVRTFReaderProperties::UpdateMarkerParaNo(TCustomRVData* Doc, Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= Doc->ItemCount()) return;
    const Integer n = GetNewParaNo();
    if (n == Doc->GetItem(ItemNo)->ParaNo) return;
    Doc->GetItem(ItemNo)->ParaNo = n;
    for (Integer i = ItemNo + 1; i < Doc->ItemCount() && !Doc->IsParaStart(i); ++i) Doc->GetItem(i)->ParaNo = n;
}

// Settles the last marker once more is known of its paragraph. A legacy marker gets its list here.
// A Word 97 marker already has one, and its level is refined. LastMarkerIndex ends as -1 on each
// path, so a marker is handled once.
void TRVRTFReaderProperties::HandleUpdateMarker(TRVUpdateMarkerParts Parts) {
    if (LastMarkerIndex < 0) return;
    TCustomRVData* doc = CurrentRVData;
    // The marker is the last item of a sub-document or the item at LastMarkerIndex of the main one.
    if (LastMarkerIndex >= doc->ItemCount()) {
        LastMarkerIndex = -1;
        return;
    }
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(doc->GetItem(LastMarkerIndex));
    if (!marker) {
        LastMarkerIndex = -1;
        return;
    }
    TRVRTFParaProperties* para = Reader->CurParaProps();
    TRVListInfos* lists = FRVStyle->ListStyles();
    if (!IsLastMarkerWord97) {
        marker->ListNo = GetLegacyMarkerListNo(para->HasMarker() ? para->MarkerProps() : nullptr);
        if (marker->ListNo >= 0) {
            marker->Level = 0;
            // The number can be worked out now that the marker has a list and a level.
            doc->RecalcMarker(LastMarkerIndex, true);
        } else if (TRVMarkerList* markers = doc->GetMarkers(false)) {
            // Out of every list now: the marker list forgets what it kept of it.
            const Integer index = marker->GetIndexInList(markers);
            if (index >= 0) markers->InvalidateFrom(index);
        }
    } else if (para->ListOverrideIndex() >= 0 && para->ListOverrideIndex() < Reader->ListOverrideTable()->Count()) {
        para->Finalize();
        TRVRTFListOverride97* ov = Reader->ListOverrideTable()->Items(para->ListOverrideIndex());
        TRVRTFListTable97* table = Reader->ListTable();
        const Integer listIndex = ov->ListIndex();
        const Integer levelNo = std::clamp(para->ListLevel(), 0, 8);
        // The file's list and level and the marker's list style all have to exist before any is
        // used. If one doesn't, the refinement is skipped, but the marker still gets its paragraph
        // style below.
        if (listIndex >= 0 && listIndex < table->Count() && levelNo < table->Items(listIndex)->Count() &&
            marker->ListNo >= 0 && marker->ListNo < lists->Count()) {
            TRVRTFList97* R = table->Items(listIndex);
            TRVRTFListLevel97* RL = R->Items(levelNo);
            TRVListInfo* info = lists->Items(marker->ListNo);
            // Just styles from this number on may be changed. A reused style keeps its indents and
            // font, as other text of the document may depend on them.
            const bool ours = marker->ListNo >= ListStylesCountBefore;
            // Appends the levels the style has fewer of than the file's list, in order, so that a
            // level's number stays the same in both.
            auto addMissing = [&] {
                for (Integer l = info->Levels()->Count(); l < R->Count(); ++l)
                    AssignListLevel97(info->Levels()->Add(), R->Items(l));
            };
            if (!RL->FIndentsUpdated) {
                addMissing();
                if (ours && Parts.Contains(rtf_ump_Indents) && marker->Level >= 0 &&
                    marker->Level < info->Levels()->Count()) {
                    TRVListLevel* V = info->Levels()->Items(marker->Level);
                    // The distance from marker to text before the indents change. It is taken now
                    // because the next lines overwrite its parts. For left 720, first 0 and marker
                    // 360 it is 360.
                    const TRVStyleLength D = V->LeftIndent() + V->FirstIndent() - V->MarkerIndent();
                    // In a right-to-left paragraph the leading side is the right one, so its right
                    // indent takes the place of the left.
                    const Integer X = para->BiDiMode() == rtf_bidi_RTL ? para->RightIndentTw() : para->LeftIndentTw();
                    V->SetMarkerIndent(FRVStyle->TwipsToUnits(X + para->FirstIndentTw()));
                    V->SetLeftIndent(FRVStyle->TwipsToUnits(X));
                    // The paragraph's list tab follows the level's rule: one at or before the
                    // marker is passed over (see RTFListTabPosTw).
                    if (RL->Follow() == rtf_lf_Tab && para->MarkerTabTw() != -1000 &&
                        para->MarkerTabTw() <= X + para->FirstIndentTw())
                        para->SetMarkerTabTw(-1000);
                    // A hanging paragraph without a usable tab starts its text at the indent
                    // itself, which makes the level's first indent 0.
                    if (para->FirstIndentTw() < 0 && para->MarkerTabTw() == -1000) para->SetMarkerTabTw(X);
                    // Without a tab the old distance is kept: with D 360 and marker and left
                    // indent both at 1440, the first indent becomes 360. With a tab at 1800 and a
                    // left indent of 1440 it is 360 as well, but taken from the tab.
                    LastMarkerFirstIndent = para->MarkerTabTw() == -1000
                                                ? D + V->MarkerIndent() - V->LeftIndent()
                                                : FRVStyle->TwipsToUnits(para->MarkerTabTw()) - V->LeftIndent();
                    V->SetFirstIndent(LastMarkerFirstIndent);
                }
                // Set even when nothing was changed, as for a reused style: the first paragraph
                // decides, and later ones with other indents leave the level alone.
                RL->FIndentsUpdated = true;
            }
            if (!RL->FFontSizeDefined) {
                addMissing();
                if (ours && marker->Level >= 0 && marker->Level < info->Levels()->Count()) {
                    TRVListLevel* V = info->Levels()->Items(marker->Level);
                    TRVRTFCharProperties* C = Reader->CurCharProps();
                    TRVMarkerFont* f = V->Font();
                    if (Parts.Contains(rtf_ump_FontSize)) {
                        // SizeDouble holds twice the font size, so 24 gives 12. The file's level
                        // is given the same size as the style level.
                        f->SetFontSize(static_cast<Integer>(C->SizeDouble()) / 2);
                        RL->SetFontSize(static_cast<Integer>(C->SizeDouble()) / 2);
                    }
                    // Styles are added and not taken away: a level that is bold by itself stays
                    // bold when the paragraph mark is not.
                    fmx::TFontStyles st = f->Style();
                    const fmx::TFontStyles cs = C->Style();
                    if (Parts.Contains(rtf_ump_Bold) && cs.Contains(fmx::TFontStyle::fsBold)) st.Include(fmx::TFontStyle::fsBold);
                    if (Parts.Contains(rtf_ump_Italic) && cs.Contains(fmx::TFontStyle::fsItalic)) st.Include(fmx::TFontStyle::fsItalic);
                    if (Parts.Contains(rtf_ump_Underline) && cs.Contains(fmx::TFontStyle::fsUnderline))
                        st.Include(fmx::TFontStyle::fsUnderline);
                    if (Parts.Contains(rtf_ump_StrikeOut) && cs.Contains(fmx::TFontStyle::fsStrikeOut))
                        st.Include(fmx::TFontStyle::fsStrikeOut);
                    f->SetStyle(st);
                    if (Parts.Contains(rtf_ump_Color)) f->SetColor(C->Color());
                }
                RL->FFontSizeDefined = true;
            }
        }
    }
    // Done last and for both kinds of marker, while LastMarkerIndex still points at the marker.
    UpdateMarkerParaNo(doc, LastMarkerIndex);
    LastMarkerIndex = -1;
}
