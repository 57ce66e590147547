// The RTF writer of the document container: a complete document with its header tables, or the
// text of a note, text box, header or footer written into an RTF stream already begun.
#include <algorithm>
#include <map>
#include <vector>
#include <memory>
#include <random>
#include <set>
#include <typeinfo>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVMarker.h"
#include "style/fmxRVBufferedOutput.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "os/CodePages.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {


// The style sheet's default code page, the system's ANSI code page standing for 0.
TRVCodePage EffectiveCodePage(const TRVStyle* Style) {
    const TRVCodePage cp = Style ? Style->DefCodePage() : 0;
    return cp != 0 ? cp : static_cast<TRVCodePage>(os::GetSystemAnsiCodePage());
}

// How many items ahead a walk over the items asks for their memory.
constexpr Integer kItemPrefetch = 8;
inline void PrefetchItem(const TCustomRVItemInfo* Item) {
    __builtin_prefetch(Item);
    __builtin_prefetch(reinterpret_cast<const char*>(Item) + 64);
}

// "\liN\fiN\jclisttab\txN" of a list level, in twips.
TRVAnsiString ListIndents(const TRVStyle* Style, const TRVListLevel* L) {
    auto tw = [Style](Int64 v) -> Int64 {
        const Integer c = static_cast<Integer>(std::clamp<Int64>(v, INT32_MIN, INT32_MAX));
        return Style ? Style->GetAsTwips(c) : c;
    };
    return "\\li" + RVIntToStrA(tw(L->LeftIndent())) + "\\fi" + RVIntToStrA(tw(Int64(L->MarkerIndent()) - L->LeftIndent())) +
           "\\jclisttab\\tx" + RVIntToStrA(tw(Int64(L->FirstIndent()) + L->LeftIndent()));
}

// The control words of text styles and paragraph styles in the text: the same for every run or
// paragraph of a style, so made once and kept.
struct TStyleWords {
    // By text style, for a document inside a hidden item or not ("\v" added): made or not, words.
    std::vector<std::pair<bool, TRVAnsiString>> Char[2];
    // By paragraph style and list level.
    std::map<std::pair<Integer, const TRVListLevel*>, TRVAnsiString> Para;
    // The text styles by number, taken once; used while the number of text styles is this
    // table's size.
    std::vector<TFontInfo*> TextStyles;
};

class TRTFWriter;
// The writer whose call is running on this thread (the innermost one).
thread_local TRTFWriter* ActiveWriter = nullptr;

// The writer of one call of SaveRTFToStream.
class TRTFWriter {
public:
    TRTFWriter(TCustomRVData* AData, rtl::TStream* AStream, TRVRTFSavingData* ASD, Integer ALevel,
        TRVRTFDocType ADocType, bool AHiddenParent, bool ASelectionOnly, bool ATopLevel)
        : D(AData), Buf(AStream), SD(ASD), Style(AData->GetRVStyle()), Events(AData->GetRootEvents()), Level(ALevel),
          DocType(ADocType), HiddenParent(AHiddenParent), SelectionOnly(ASelectionOnly), TopLevel(ATopLevel) {
        TRVDataRootProperties* props = D->GetRootProperties();
        Options = props ? props->RTFOptions : TRVRTFOptions{rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
        UseTemplates = props && props->UseStyleTemplates && Style && Style->StyleTemplates();
        Duplicate = Options.Contains(rvrtfDuplicateUnicode);
        DefCP = EffectiveCodePage(Style);
        PercentEncoded = D->GetOptions().Contains(rvoPercentEncodedURL);
        ParaCount = Style ? Style->ParaStyles()->Count() : 0;
        LevelWord = Level == 1 ? TRVAnsiString("\\intbl") : "\\itap" + RVIntToStrA(Level);
        // A nested document of the same save (a note, a cell, a header) writes with the same
        // tables, style sheet and options as the writer that called it: it uses that writer's
        // style words instead of making them again (a document has many notes).
        Outer = ActiveWriter;
        if (!TopLevel && Outer && Outer->SD == SD && Outer->Style == Style && Outer->Options == Options &&
            Outer->UseTemplates == UseTemplates)
            Words = Outer->Words;
        ActiveWriter = this;
    }
    ~TRTFWriter() { ActiveWriter = Outer; }
    TRTFWriter(const TRTFWriter&) = delete;
    TRTFWriter& operator=(const TRTFWriter&) = delete;

    // Output goes through the writer's buffer (TRVBufferedOutput): whatever writes to the
    // stream itself asks for it through Stream(), which writes the buffer first.
    __attribute__((always_inline)) void W(std::string_view s) { Buf.Write(s); }
    void Flush() { Buf.Flush(); }
    rtl::TStream* Stream() { return Buf.Stream(); }
    TRVAnsiString Extra(TRVRTFSaveArea Area, rtl::TObject* Obj, Integer I1, Integer I2, bool InStyleSheet) {
        return Events ? Events->GetExtraRTFCode(Area, Obj, I1, I2, InStyleSheet) : TRVAnsiString();
    }
    TFontInfo* TextStyle(Integer No) const {
        // Every run asks for its style several times: the answers come from a table made once
        // per save. The style sheet keeps its styles while a document is written (the writer's
        // other tables by style rely on that too); a change of their number is noticed.
        const std::vector<TFontInfo*>& known = Words->TextStyles;
        if (static_cast<size_t>(No) < known.size() && known.size() == static_cast<size_t>(Style->TextStyles()->Count()))
            return known[static_cast<size_t>(No)];
        return TextStyleLookup(No);
    }
    TFontInfo* TextStyleLookup(Integer No) const {
        if (!Style || No < 0 || No >= Style->TextStyles()->Count()) return nullptr;
        TFontInfos* const styles = Style->TextStyles();
        std::vector<TFontInfo*>& known = Words->TextStyles;
        known.resize(static_cast<size_t>(styles->Count()));
        for (Integer i = 0; i < styles->Count(); ++i) known[static_cast<size_t>(i)] = styles->GetItem(i);
        return known[static_cast<size_t>(No)];
    }
    TParaInfo* ParaStyle(Integer No) const {
        return Style && No >= 0 && No < Style->ParaStyles()->Count() ? Style->ParaStyles()->GetItem(No) : nullptr;
    }
    Integer TemplateSheetNo(TRVStyleTemplateId Id, bool CharStyle) const {
        if (!UseTemplates || Id < 0 || !SD->RTFTables) return -1;
        const Integer index = Style->StyleTemplates()->FindById(Id);
        return index < 0 ? -1 : SD->RTFTables->GetStyleSheetIndex(index, CharStyle);
    }

    TRVBookmarkNameMap& BookmarkNames() { return SD->BookmarkNames ? *SD->BookmarkNames : OwnBookmarkNames; }

    void ParaProps(Integer P, const TRVListLevel* Marker, bool InStyleSheet);
    void CharProps(Integer T, bool InGroup, bool InStyleSheet);
    void CharPropWords(Integer T, TFontInfo* ts, bool InStyleSheet);
    void BiDiWords(Integer T, bool PlainWritten, Integer ParaNo);
    void CloseField();
    void Hyperlink(Integer ItemNo, TCustomRVItemInfo* Item);
    void Bookmark(const TRVCPInfo* CP);
    void WriteItems(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs);

    TCustomRVData* D;

private:
    TRVBufferedOutput Buf;

public:
    TRVRTFSavingData* SD;
    TRVStyle* Style;
    TRVDataRootEvents* Events;
    Integer Level;
    TRVRTFDocType DocType;
    bool HiddenParent, SelectionOnly, TopLevel;
    // A table just written ended its paragraph with its last row: the next paragraph starts
    // without "\par" (a table that follows still gets one, or readers join the two tables).
    bool SkipPar = false;
    TRVRTFOptions Options;
    bool UseTemplates = false, Duplicate = true, PercentEncoded = false;
    TRVCodePage DefCP = 0;
    Integer ParaCount = 0;
    TRVAnsiString LevelWord;  // the table level of every paragraph: "\intbl" or "\itapN"

    // ---- state
    Integer CurPara = -1, CurText = -1;
    const TRVListLevel* CurListLevel = nullptr;
    Integer BiDiPara = -1;
    TRVStyleTemplateId ParaTemplateId = -2, TextTemplateId = -2;
    Integer ParaSheetNo = -1, TextSheetNo = -1;
    bool FieldOpen = false;
    TRVUnicodeString FieldAddress, FieldBookmark, FieldExtras;
    bool FirstPara = true;
    bool PrevParaHadMarker = false;
    TRVBookmarkNameMap OwnBookmarkNames;
    TRVUnicodeString RunText;
    TRTFWriter* Outer = nullptr;  // the writer running when this one was made
    TStyleWords OwnWords;
    TStyleWords* Words = &OwnWords;  // this writer's or the outer writer's
    // By text style: whether its runs are written here (not code of another format), and the
    // code page of its text; found once per call.
    struct TRunStyleInfo {
        bool Known = false, Written = false, Jump = false;
        TRVCodePage CodePage = 0;
    };
    std::vector<TRunStyleInfo> RunStyles;
    TRunStyleInfo OutOfSheet;  // a style number past the style sheet's end (damaged documents)
    const TRunStyleInfo& RunStyle(Integer StyleNo) {  // StyleNo >= 0
        // Asked for several times a run: a style found before is answered right away (while the
        // number of styles is the one its table was made for, as TextStyle checks).
        const size_t no = static_cast<size_t>(StyleNo);
        if (no < RunStyles.size() && RunStyles[no].Known && no < Words->TextStyles.size() &&
            Words->TextStyles.size() == static_cast<size_t>(Style->TextStyles()->Count())) [[likely]]
            return RunStyles[no];
        return RunStyleLookup(StyleNo);
    }
    __attribute__((noinline)) const TRunStyleInfo& RunStyleLookup(Integer StyleNo) {
        // The table holds the style sheet's styles only: a number past its end is answered
        // without a slot of its own, so a damaged item cannot make the table huge.
        TFontInfo* const ts = TextStyle(StyleNo);
        if (ts && static_cast<size_t>(StyleNo) >= RunStyles.size()) RunStyles.resize(static_cast<size_t>(StyleNo) + 1);
        TRunStyleInfo& r = ts ? RunStyles[static_cast<size_t>(StyleNo)] : (OutOfSheet = TRunStyleInfo{});
        if (!r.Known) {
            r.Written = D->TextStyleBelongsToFormat(StyleNo, rvteoRTFCode);
            r.CodePage = D->GetStyleCodePage(StyleNo);
            r.Jump = ts && ts->Jump();
            r.Known = true;
        }
        return r;
    }
    // Whether Item is a hyperlink: for a plain text item, its text style's Jump (found once per
    // style), for other items their own answer.
    bool IsJump(const TCustomRVItemInfo* Item) {
        if (Item->StyleNo >= 0 && typeid(*Item) == typeid(TRVTextItemInfo)) return RunStyle(Item->StyleNo).Jump;
        return Item->GetBoolValueEx(rvbpJump, Style);
    }
    // The bidirectional mode of paragraph style ParaNo in this document, found once per style.
    std::vector<int8_t> ParaBiDi;
    TRVBiDiMode ParaBiDiMode(Integer ParaNo) {
        // Numbers past the style sheet's end (damaged documents) are answered without a slot.
        if (!ParaStyle(ParaNo)) return D->GetParaBiDiMode(ParaNo);
        if (static_cast<size_t>(ParaNo) >= ParaBiDi.size()) ParaBiDi.resize(static_cast<size_t>(ParaNo) + 1, -1);
        int8_t& m = ParaBiDi[static_cast<size_t>(ParaNo)];
        if (m < 0) m = static_cast<int8_t>(D->GetParaBiDiMode(ParaNo));
        return static_cast<TRVBiDiMode>(m);
    }
};

void TRTFWriter::ParaProps(Integer P, const TRVListLevel* Marker, bool InStyleSheet) {
    if (!InStyleSheet) {
        if (UseTemplates) {
            TParaInfo* ps = ParaStyle(P);
            const TRVStyleTemplateId id = ps ? ps->StyleTemplateId() : -1;
            if (id != ParaTemplateId) {
                ParaTemplateId = id;
                ParaSheetNo = TemplateSheetNo(id, false);
            }
            if (ParaSheetNo >= 0) W("\\s" + RVIntToStrA(ParaSheetNo));
        } else if (Options.Contains(rvrtfSaveStyleSheet)) {
            TParaInfo* ps = ParaStyle(P);
            if (ps && ps->Standard()) W("\\s" + RVIntToStrA(P));
        }
        CurPara = P;
        CurListLevel = Marker;
    }
    if (TParaInfo* ps = ParaStyle(P)) {
        if (InStyleSheet) {
            ps->SaveRTFToStream(Stream(), SD->RTFTables, -1, TRVAnsiString(), Style);
        } else {
            // The same for every paragraph of the style and level: made once per save (with the
            // list level's indents).
            auto [it, added] = Words->Para.try_emplace({P, Marker});
            if (added) {
                TRVMemoryStream ms;
                try {
                    TRVAnsiString fili;
                    TRVStyleLength minTab = -1;
                    if (Marker) {
                        fili = ListIndents(Style, Marker);
                        minTab = static_cast<TRVStyleLength>(std::clamp<Int64>(
                            Int64(Marker->FirstIndent()) + Marker->LeftIndent(), INT32_MIN, INT32_MAX));
                    }
                    ps->SaveRTFToStream(&ms, SD->RTFTables, minTab, fili, Style);
                } catch (...) {
                    Words->Para.erase(it);
                    throw;
                }
                it->second.assign(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
            }
            W(it->second);
        }
    }
    if (!InStyleSheet) {
        W(LevelWord);
        if (SD->SavePageBreakBeforePara) {
            W("\\pagebb");
            SD->SavePageBreakBeforePara = false;
        }
    }
    if (P >= 0) W(Extra(rv_rtfs_ParaStyle, ParaStyle(P), P, -1, InStyleSheet));
    W(" ");
}

void TRTFWriter::CharProps(Integer T, bool InGroup, bool InStyleSheet) {
    TFontInfo* ts = TextStyle(T);
    if (!InStyleSheet && ts) {
        // In the text the control words of a style are the same for every run of it: they are
        // made once per save (the application's extra code is still asked for every time). A
        // number past the style sheet's end (a damaged document) is written without a slot.
        auto& words = Words->Char[HiddenParent ? 1 : 0];
        if (static_cast<size_t>(T) >= words.size()) words.resize(static_cast<size_t>(T) + 1);
        auto& cached = words[static_cast<size_t>(T)];
        if (!cached.first) {
            // Made into a stream of its own, through an empty buffer.
            TRVMemoryStream ms;
            rtl::TStream* const saved = Buf.Redirect(&ms);
            try {
                CharPropWords(T, ts, false);
                Buf.Flush();
            } catch (...) {
                Buf.Restore(saved);
                throw;
            }
            Buf.Redirect(saved);
            cached = {true, TRVAnsiString(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()))};
        }
        W(cached.second);
    } else {
        CharPropWords(T, ts, InStyleSheet);
    }
    if (!InStyleSheet && !InGroup) CurText = T;
    W(Extra(rv_rtfs_TextStyle, ts, T, -1, InStyleSheet));
    W(" ");
}

void TRTFWriter::CharPropWords(Integer T, TFontInfo* ts, bool InStyleSheet) {
    if (!InStyleSheet) {
        if (UseTemplates) {
            const TRVStyleTemplateId id = ts ? ts->StyleTemplateId() : -1;
            if (id != TextTemplateId) {
                TextTemplateId = id;
                TextSheetNo = TemplateSheetNo(id, true);
            }
            if (TextSheetNo >= 0) W("\\cs" + RVIntToStrA(TextSheetNo));
        } else if (Options.Contains(rvrtfSaveStyleSheet) && ts && ts->Standard()) {
            W("\\cs" + RVIntToStrA(Int64(T) + ParaCount));
        }
    }
    Integer font = -1;
    if (SD->StyleToFont && SD->StyleToFont->Count() > 0)
        font = SD->StyleToFont->Get(T >= 0 && T < SD->StyleToFont->Count() ? T : 0);
    else if (SD->RTFTables && ts)
        font = SD->RTFTables->GetFontStyleIndex(ts);
    if (font >= 0) W("\\f" + RVIntToStrA(font));
    if (ts) ts->SaveRTFToStream(Stream(), SD->StyleToFont, SD->RTFTables, Style, false);
    // "\v" without its own blank: the blank written last ends the control words, and a second
    // one would be read as text.
    if (!InStyleSheet && HiddenParent && !(ts && ts->Options().Contains(rvteoHidden))) W("\\v");
}

void TRTFWriter::BiDiWords(Integer T, bool PlainWritten, Integer ParaNo) {
    // Within the paragraph of the last run nothing changes.
    if (!PlainWritten && ParaNo == BiDiPara) return;
    TFontInfo* ts = TextStyle(T);
    const bool unspecified = !ts || ts->BiDiMode() == rvbdUnspecified;
    const TRVBiDiMode mode = ParaBiDiMode(ParaNo);
    if (PlainWritten) {
        if (unspecified) {
            if (mode == rvbdLeftToRight) W("\\ltrch ");
            else if (mode == rvbdRightToLeft) W("\\rtlch ");
        }
        BiDiPara = ParaNo;
        return;
    }
    const bool remembered = BiDiPara >= 0;
    if (!(remembered && ParaBiDiMode(BiDiPara) == mode) && unspecified) {
        if (mode == rvbdRightToLeft) W("\\rtlch ");
        else if (mode == rvbdLeftToRight || remembered) W("\\ltrch ");
    }
    BiDiPara = ParaNo;
}

void TRTFWriter::CloseField() {
    if (!FieldOpen) return;
    W("}}");
    FieldOpen = false;
    CurText = -1;
    FieldAddress.clear();
    FieldBookmark.clear();
    FieldExtras.clear();
}

void TRTFWriter::Hyperlink(Integer ItemNo, TCustomRVItemInfo* Item) {
    if (!IsJump(Item)) {
        CloseField();
        return;
    }
    // The bookmark is split off before the address is percent-encoded: it names a bookmark, and
    // goes through the bookmark names of the save, so that it equals the name the bookmark is
    // written with.
    String address, bookmark;
    TRVUnicodeString extras;
    RVHyperlinkAddressAndBookmark(Events, D, ItemNo, Item, rvsfRTF, &BookmarkNames(), address, bookmark, extras);
    if (!PercentEncoded) address = RVEncodeURLChars(address);
    if (FieldOpen && address == FieldAddress && bookmark == FieldBookmark && extras == FieldExtras) return;
    CloseField();
    TRVAnsiString instr;
    if (!address.empty()) instr = "\"" + RVEncodeRTFFieldText(address, DefCP, Duplicate) + "\"";
    if (!bookmark.empty()) {
        if (!instr.empty()) instr += " ";
        instr += " \\\\l \"" + RVEncodeRTFFieldText(bookmark, DefCP, Duplicate) + "\"";
    }
    if (!instr.empty() && !extras.empty())
        instr += " " + RVEncodeRTFTextEx(extras, DefCP, false, false, false, false, true);
    if (instr.empty()) return;
    // The instruction in a group of its own with a blank before the field name, as word
    // processors write it: some readers keep the field's result text only in that form (one
    // drops it, another shows the address instead).
    W("{\\field{\\*\\fldinst{ HYPERLINK " + instr + "}}{\\fldrslt ");
    FieldOpen = true;
    FieldAddress = address;
    FieldBookmark = bookmark;
    FieldExtras = extras;
    CurText = -1;
}

void TRTFWriter::Bookmark(const TRVCPInfo* CP) {
    if (!CP || CP->Name.empty()) return;
    const TRVAnsiString name = RVEncodeRTFText(BookmarkNames().Get(CP->Name), DefCP, Duplicate);
    if (name.empty()) return;
    W("{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}");
}

void TRTFWriter::WriteItems(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
    const bool singleText = StartNo == EndNo && IsTextItem(D->GetItem(StartNo));
    Integer progress = 0;
    const bool reporting = TopLevel && D->SaveProgressInit(progress, EndNo - StartNo + 1, rvloRTFWrite);

    // A selection that starts inside a list paragraph keeps the paragraph's marker.
    if (TopLevel && SelectionOnly && D->GetItem(StartNo)->SameAsPrev()) {
        const Integer first = D->GetFirstParaItem(StartNo);
        TRVListLevel* L = nullptr;
        if (TRVMarkerItemInfo* marker = RVParaMarkerWithLevel(D, first, Style, L)) {
            W("\\pard");
            ParaProps(marker->ParaNo, L, false);
            marker->SaveRTF(Stream(), D, first, Level, SD, DocType, HiddenParent);
            CurText = -1;
            PrevParaHadMarker = true;
            FirstPara = false;
        }
    }

    SkipPar = false;
    for (Integer i = StartNo; i <= EndNo; ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        const bool text = IsTextItem(item);
        // The item's text is D->GetItemTextW(i), taken from the item in hand.
        const Integer len = text ? static_cast<Integer>(item->ItemText.size()) : 0;
        // Selection trimming: an item outside the selected part is left out.
        bool skip = false;
        if (i == StartNo && ((!text && StartOffs >= 1) || (!singleText && text && len > 0 && StartOffs > len)))
            skip = true;
        if (i == EndNo && ((!text && EndOffs <= 0) || (!singleText && text && len > 0 && EndOffs <= 1))) {
            if (!skip && i != StartNo) {
                skip = true;
                if (SelectionOnly && !item->SameAsPrev() && !item->BR()) {
                    CloseField();
                    W("\\par");
                }
            }
            skip = true;
        }
        if (skip) {
            if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloRTFWrite);
            continue;
        }

        if (!item->SameAsPrev()) {
            W("\r\n");
            if (item->GetBoolValue(rvbpFullWidth) && item->PageBreakBefore()) {
                CloseField();
                W("\\page ");
                if (item->StyleNo == rvsTable && i > StartNo && D->GetItem(i - 1)->StyleNo == rvsTable) W("\\par ");
            } else if (item->BR()) {
                CloseField();
                W("\\line ");
            } else {
                TRVListLevel* L = nullptr;
                const bool hasMarker = RVParaMarkerWithLevel(D, i, Style, L) != nullptr;
                // A table ends its paragraph with its last row; a table right after it still
                // needs a paragraph between them, or readers join the two.
                const bool afterTable = SkipPar;
                SkipPar = false;
                if (afterTable && !(item->StyleNo == rvsTable && i > StartNo && D->GetItem(i - 1)->StyleNo == rvsTable)) {
                    CloseField();
                } else if (!FirstPara) {
                    CloseField();
                    W("\\par ");
                    if (PrevParaHadMarker) {
                        W("\\plain");
                        CurText = -1;
                    }
                }
                if (item->PageBreakBefore() && !item->GetBoolValue(rvbpFullWidth)) W("\\page ");
                if (item->ParaNo != CurPara || L != CurListLevel) {
                    W("\\pard");
                    ParaProps(item->ParaNo, L, false);
                }
                PrevParaHadMarker = hasMarker;
            }
        }
        FirstPara = false;
        Bookmark(item->Checkpoint);
        Hyperlink(i, item);

        Integer assoc = text ? -1 : item->AssociatedTextStyleNo();
        const bool textLike = text || assoc >= 0;
        Integer styleNo = text ? D->GetActualStyle(item) : (assoc >= 0 ? D->GetActualTextStyle(item) : -1);
        if (textLike && (styleNo < 0 ? D->TextStyleBelongsToFormat(styleNo, rvteoRTFCode) : RunStyle(styleNo).Written)) {
            if (styleNo == rvsDefStyle) styleNo = 0;
            TFontInfo* ts = TextStyle(styleNo);
            const bool group = ts && ts->SubSuperScriptType() != rvsssNormal;
            if (group) W("{");
            if (styleNo != CurText || group) {
                W("\\plain ");
                CharProps(styleNo, group, false);
                BiDiWords(styleNo, true, item->ParaNo);
            } else {
                BiDiWords(styleNo, false, item->ParaNo);
            }
            // The run's text and its RTF form go through buffers of the writer that keep their
            // memory from run to run.
            // Without events the item's own text is encoded where it is.
            TRVUnicodeString& s = RunText;
            s.clear();
            std::u16string_view runText;
            if (text) {
                const TRVUnicodeString& all = item->ItemText;
                Integer to = static_cast<Integer>(all.size()) + 1;
                if (i == EndNo) to = std::clamp(EndOffs, 1, to);
                Integer from = i == StartNo ? std::clamp(StartOffs, 1, to) : 1;
                runText = std::u16string_view(all).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
                if (Events) {
                    s.assign(runText);
                    runText = s;
                }
            }
            if (Events && Events->SaveItemToFile(SD->Path, D, i, rvsfRTF, true, s)) {
                W(RVUnicodeToAnsi(0, s));
            } else if (!text) {
                item->SaveRTF(Stream(), D, i, Level, SD, DocType, HiddenParent);
            } else {
                TRVRTFUnicodeTextOptions o;
                o.SpecialWords = true;
                o.Raw = ts && ts->Options().Contains(rvteoRTFCode);
                o.DuplicateUnicode = Duplicate;
                RVWriteRTFUnicodeText(Buf, runText,
                    styleNo < 0 ? D->GetStyleCodePage(styleNo) : RunStyle(styleNo).CodePage, o);
            }
            if (group) W("}");
        } else if (!text) {
            const bool rtl = ParaBiDiMode(CurPara) == rvbdRightToLeft;
            if (rtl) W("\\ltrpar");
            TRVUnicodeString s;
            if (Events && Events->SaveItemToFile(SD->Path, D, i, rvsfRTF, true, s)) {
                W(RVUnicodeToAnsi(0, s));
            } else {
                D->State.Exclude(rvstRTFSkipPar);
                item->SaveRTF(Stream(), D, i, Level, SD, DocType, HiddenParent);
                SkipPar = D->State.Contains(rvstRTFSkipPar);
                D->State.Exclude(rvstRTFSkipPar);
            }
            CurText = -1;
            if (rtl) W("\\rtlpar");
        }
        if (reporting) D->SaveProgressRun(progress, i - StartNo + 1, EndNo - StartNo + 1, rvloRTFWrite);
    }
    if (reporting) D->SaveProgressDone(rvloRTFWrite);
}

// ---------------------------------------------------------------- the header

const char* FootnoteWord(TRVSeqType t) {
    switch (t) {
        case rvseqLowerAlpha: return "ftnnalc";
        case rvseqUpperAlpha: return "ftnnauc";
        case rvseqLowerRoman: return "ftnnrlc";
        case rvseqUpperRoman: return "ftnnruc";
        default: return nullptr;
    }
}

const char* EndnoteWord(TRVSeqType t) {
    switch (t) {
        case rvseqDecimal: return "aftnnar";
        case rvseqLowerAlpha: return "aftnnalc";
        case rvseqUpperAlpha: return "aftnnauc";
        case rvseqUpperRoman: return "aftnnruc";
        default: return nullptr;
    }
}

void NoteNumbering(TRTFWriter& w, bool SectionForm) {
    if (!w.Style) return;
    const TRVAnsiString pre = SectionForm ? "\\s" : "\\";
    if (const char* f = FootnoteWord(w.Style->GetNumberingTypeProperty(rvsntpFootnote))) w.W(pre + f);
    if (w.Style->FootnotePageReset()) w.W(pre + "ftnrstpg");
    if (const char* e = EndnoteWord(w.Style->GetNumberingTypeProperty(rvsntpEndnote))) w.W(pre + e);
}

Integer ListLevelNfc(TRVListType t) {
    switch (t) {
        case rvlstBullet: case rvlstPicture: case rvlstImageList: case rvlstUnicodeBullet: return 23;
        case rvlstDecimal: case rvlstLowerGreek: case rvlstImageListCounter: return 0;
        case rvlstDecimalLeadingZero: return 22;
        case rvlstLowerAlpha: return 4;
        case rvlstUpperAlpha: return 3;
        case rvlstLowerRoman: return 2;
        case rvlstUpperRoman: return 1;
        default: return 255;
    }
}

TRVAnsiString Hex2(Integer v) {
    static const char h[] = "0123456789abcdef";
    TRVAnsiString r = "\\'";
    r += h[(v >> 4) & 15];
    r += h[v & 15];
    return r;
}

// "{\leveltext...;}{\levelnumbers...;}" of a level.
TRVAnsiString LevelTexts(const TRVListLevel* L, TRVCodePage DefCP, bool Duplicate) {
    const TRVListType t = L->ListType();
    if (t == rvlstBullet || t == rvlstUnicodeBullet) {
        const String& s = t == rvlstBullet ? L->FormatString() : L->FormatStringW();
        const TRVAnsiString enc = RVEncodeRTFTextEx(s, DefCP, Duplicate, false, false, false, false);
        return "{\\leveltext" + Hex2(static_cast<Integer>(std::min<size_t>(s.size(), 255))) + enc + ";}{\\levelnumbers;}";
    }
    if (t >= rvlstDecimal && t <= rvlstImageListCounter) {
        const TRVAnsiString enc = RVEncodeRTFTextEx(L->FormatString(), DefCP, Duplicate, false, false, true, false);
        TRVAnsiString formatted;
        String plain;
        try {
            formatted = RVFormatA(enc, {"\\'00", "\\'01", "\\'02", "\\'03", "\\'04", "\\'05", "\\'06", "\\'07", "\\'08",
                                        "?", "?", "?"});
            plain = rtl::Format(L->FormatString(), {u"\x01", u"\x02", u"\x03", u"\x04", u"\x05", u"\x06", u"\x07",
                                                    u"\x08", u"\x09", u"?", u"?", u"?"});
        } catch (const rtl::EConvertError&) {
            // A pattern that the formatter refuses is written as it is.
            formatted = enc;
            plain = L->FormatString();
        }
        TRVAnsiString numbers;
        for (size_t p = 0; p < plain.size() && p < 255; ++p)
            if (plain[p] <= 9) numbers += Hex2(static_cast<Integer>(p + 1));
        return "{\\leveltext" + Hex2(static_cast<Integer>(std::min<size_t>(plain.size(), 255))) + formatted +
               ";}{\\levelnumbers" + numbers + ";}";
    }
    return "{\\leveltext\\'00;}{\\levelnumbers;}";
}

// A restarting marker of one list, written as a list of its own.
struct TRTFListRestart {
    TRVMarkerItemInfo* Marker;
    // The numbers the document shows for the levels above the marker's (entry k for level k).
    std::vector<Integer> Upper;
};

// The numbers that a marker of D shows for the levels above its own, as its text is made
// (TRVMarkerItemInfo::LevelNumbers): the counter of its nearest ancestor on each level, the
// start of the level where it has none.
std::vector<Integer> UpperLevelNumbers(TRVMarkerItemInfo* M, TCustomRVData* D, TRVStyle* Style) {
    TRVMarkerList* list = D->GetMarkers(false);
    const std::vector<TRVMarkerItemInfo::TLevelNumber> numbers =
        M->LevelNumbers(Style, list, list ? M->GetIndexInList(list) : -1);
    std::vector<Integer> r;
    for (size_t k = 0; k + 1 < numbers.size(); ++k)
        r.push_back(numbers[k].Ancestor || numbers[k].Level ? numbers[k].Number : 1);
    return r;
}

// The restarting markers of list ListNo in D (and the documents inside its items), in the order
// they are written. Only counting levels take an override: a restarting marker of such a level
// refers to the next override of its list (TRVMarkerItemInfo::SaveRTF).
void CollectRestarts(TCustomRVData* D, Integer ListNo, TRVStyle* Style, std::vector<TRTFListRestart>& Out) {
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        TCustomRVItemInfo* item = D->GetItem(i);
        if (item->StyleNo == rvsListMarker) {
            auto* m = dynamic_cast<TRVMarkerItemInfo*>(item);
            if (m && m->ListNo == ListNo && m->Level >= 0 && m->Reset) {
                const TRVListLevel* L = m->GetLevelInfo(Style);
                if (L && L->HasVariableWidth()) Out.push_back({m, UpperLevelNumbers(m, D, Style)});
            }
        }
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            CollectRestarts(sub->GetRVData(), ListNo, Style, Out);
    }
}

}  // namespace

void RVRegisterBookmarkNames(TCustomRVData* D, TRVBookmarkNameMap& Names) {
    const Integer count = D->ItemCount();
    for (Integer i = 0; i < count; ++i) {
        // Items lie apart in memory: the ones a few steps ahead are fetched while this one is
        // looked at.
        if (i + kItemPrefetch < count) PrefetchItem(D->GetItem(i + kItemPrefetch));
        TCustomRVItemInfo* item = D->GetItem(i);
        if (item->Checkpoint && !item->Checkpoint->Name.empty()) Names.Get(item->Checkpoint->Name);
        if (item->StyleNo >= 0) continue;  // text has no documents of its own
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            RVRegisterBookmarkNames(sub->GetRVData(), Names);
    }
    if (D->NotAddedCP && !D->NotAddedCP->Name.empty()) Names.Get(D->NotAddedCP->Name);
}

namespace {

// FillRTFTables of D and RVRegisterBookmarkNames of D in one walk over D's items (names in the
// same order).
void FillRTFTablesAndNames(TCustomRVData* D, TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TRVBookmarkNameMap& Names) {
    const Integer count = D->ItemCount();
    for (Integer i = 0; i < count; ++i) {
        if (i + kItemPrefetch < count) PrefetchItem(D->GetItem(i + kItemPrefetch));
        TCustomRVItemInfo* item = D->GetItem(i);
        if (item->Checkpoint && !item->Checkpoint->Name.empty()) Names.Get(item->Checkpoint->Name);
        if (IsTextItem(item)) continue;
        Integer state = 0;
        for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst, nullptr); sub;
             sub = item->GetSubRVData(state, rvdNext, sub))
            RVRegisterBookmarkNames(sub->GetRVData(), Names);
        item->FillRTFTables(RTFTables, ListOverrideCountList, D);
    }
    if (D->NotAddedCP && !D->NotAddedCP->Name.empty()) Names.Get(D->NotAddedCP->Name);
}

}  // namespace

// ---------------------------------------------------------------- tables

void TCustomRVData::MakeFontTable(TCustomRVRTFTables* RTFTables, TRVIntegerList* StyleToFont,
    std::unique_ptr<TRVIntegerList>& StyleTemplateToFont) {
    TRVStyle* style = GetRVStyle();
    RTFTables->ClearFonts();
    StyleToFont->Clear();
    if (!style) return;
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i)
        StyleToFont->Add(RTFTables->AddFontFromStyle(style->TextStyles()->GetItem(i)));
    TRVDataRootProperties* props = GetRootProperties();
    if (props && props->UseStyleTemplates && style->StyleTemplates()) {
        StyleTemplateToFont = std::make_unique<TRVIntegerList>();
        TRVStyleTemplateCollection* templates = style->StyleTemplates();
        for (Integer i = 0; i < templates->Count(); ++i) {
            TRVStyleTemplate* t = templates->GetItem(i);
            const bool root = !t->Parent() && t->Kind() != rvstkText;
            StyleTemplateToFont->Add(RTFTables->AddFontFromStyleEx(t->TextStyle(), t->ValidTextProperties(), root));
        }
    }
    for (Integer l = 0; l < style->ListStyles()->Count(); ++l) {
        TRVListInfo* list = style->ListStyles()->GetItem(l);
        for (Integer k = 0; k < list->Levels()->Count(); ++k) {
            TRVListLevel* level = list->Levels()->GetItem(k);
            if (level->UsesFont()) RTFTables->AddMarkerFont(level->Font());
        }
    }
}

void TCustomRVData::MakeRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, bool AddDefColors) {
    TRVStyle* style = GetRVStyle();
    ListOverrideCountList->Clear();
    RTFTables->ClearColors();
    if (AddDefColors) RTFTables->AddColor(0xFF000000u);
    if (!style) return;
    for (Integer i = 0; i < style->TextStyles()->Count(); ++i) {
        TFontInfo* t = style->TextStyles()->GetItem(i);
        for (TRVColor c : {t->Color(), t->BackColor(), t->HoverColor(), t->HoverBackColor(), t->UnderlineColor(),
                 t->HoverUnderlineColor()})
            RTFTables->AddColor(c);
    }
    for (Integer i = 0; i < style->ParaStyles()->Count(); ++i) {
        TParaInfo* p = style->ParaStyles()->GetItem(i);
        if (p->Border()->Style() != rvbNone) RTFTables->AddColor(p->Border()->Color());
        RTFTables->AddColor(p->Background()->Color());
    }
    TRVDataRootProperties* props = GetRootProperties();
    if (props && props->UseStyleTemplates && style->StyleTemplates()) {
        TRVStyleTemplateCollection* templates = style->StyleTemplates();
        for (Integer i = 0; i < templates->Count(); ++i) {
            TRVStyleTemplate* t = templates->GetItem(i);
            const TRVFontInfoProperties v = t->ValidTextProperties();
            const TRVSTFontInfo* f = t->TextStyle();
            if (v.Contains(rvfiColor)) RTFTables->AddColor(f->Color());
            if (v.Contains(rvfiBackColor)) RTFTables->AddColor(f->BackColor());
            if (v.Contains(rvfiHoverColor)) RTFTables->AddColor(f->HoverColor());
            if (v.Contains(rvfiHoverBackColor)) RTFTables->AddColor(f->HoverBackColor());
            if (v.Contains(rvfiUnderlineColor)) RTFTables->AddColor(f->UnderlineColor());
            if (v.Contains(rvfiHoverUnderlineColor)) RTFTables->AddColor(f->HoverUnderlineColor());
            const TRVParaInfoProperties pv = t->ValidParaProperties();
            if (pv.Contains(rvpiBorder_Color)) RTFTables->AddColor(t->ParaStyle()->Border()->Color());
            if (pv.Contains(rvpiBackground_Color)) RTFTables->AddColor(t->ParaStyle()->Background()->Color());
        }
    }
    for (Integer l = 0; l < style->ListStyles()->Count(); ++l) {
        ListOverrideCountList->Add(1);
        TRVListInfo* list = style->ListStyles()->GetItem(l);
        for (Integer k = 0; k < list->Levels()->Count(); ++k) RTFTables->AddColor(list->Levels()->GetItem(k)->Font()->Color());
    }
}

void TCustomRVData::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList) {
    const Integer count = ItemCount();
    for (Integer i = 0; i < count; ++i) {
        if (i + kItemPrefetch < count) PrefetchItem(GetItem(i + kItemPrefetch));
        TCustomRVItemInfo* item = GetItem(i);
        if (!IsTextItem(item)) item->FillRTFTables(RTFTables, ListOverrideCountList, this);
    }
}

void TCustomRVData::SaveRTFListTable97(rtl::TStream* Stream, TCustomRVRTFTables* RTFTables,
    TCustomRVData* EvenPagesFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* FirstPageFooter,
    TCustomRVData* FirstPageHeader, TCustomRVData* Footer, TCustomRVData* Header,
    TRVIntegerList* ListOverrideOffsetsList) {
    auto W = [Stream](const TRVAnsiString& s) {
        if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
    };
    TRVStyle* style = GetRVStyle();
    if (!style || style->ListStyles()->Count() == 0) {
        W("\r\n");
        return;
    }
    TRVDataRootEvents* events = GetRootEvents();
    TRVDataRootProperties* props = GetRootProperties();
    const bool duplicate = !props || props->RTFOptions.Contains(rvrtfDuplicateUnicode);
    const TRVCodePage defCP = EffectiveCodePage(style);
    // Identifiers only need to be distinct; a fixed seed makes a save repeatable.
    std::mt19937 random(20240531u);
    std::uniform_int_distribution<Integer> range(0, 2147483646);
    std::set<Integer> templateIds, listIds;
    std::vector<Integer> ids;
    auto tw = [style](Int64 v) -> Int64 {
        return style->GetAsTwips(static_cast<Integer>(std::clamp<Int64>(v, INT32_MIN, INT32_MAX)));
    };
    // The restarts of each list, found before the tables are written: each gets a list of its own.
    TCustomRVData* parts[] = {Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader, EvenPagesFooter, this};
    std::vector<std::vector<TRTFListRestart>> restarts(static_cast<size_t>(style->ListStyles()->Count()));
    for (Integer l = 0; l < style->ListStyles()->Count(); ++l) {
        if (!ListOverrideOffsetsList || l >= ListOverrideOffsetsList->Count() || ListOverrideOffsetsList->Get(l) <= 1)
            continue;
        std::vector<TRTFListRestart>& r = restarts[static_cast<size_t>(l)];
        for (TCustomRVData* part : parts)
            if (part && part->ItemCount() > 0) CollectRestarts(part, l, style, r);
    }
    auto newId = [&](std::set<Integer>& Used, const std::set<Integer>& Other) {
        Integer id;
        do id = range(random);
        while (Other.count(id));
        Used.insert(id);
        return id;
    };
    // One list: its levels (level RestartLevel starting at RestartAt, the levels above it at
    // Upper) and its identifier.
    auto writeList = [&](Integer l, Integer RestartLevel, Integer RestartAt, const std::vector<Integer>* Upper) {
        TRVListInfo* list = style->ListStyles()->GetItem(l);
        TRVAnsiString s = "{\\list\\listtemplateid" + RVIntToStrA(newId(templateIds, listIds));
        const Integer count = list->Levels()->Count();
        if (count == 1) s += "\\listsimple1";
        if (events) s += events->GetExtraRTFCode(rv_rtfs_ListStyle, list, l, -1, false);
        W(s + "\r\n");
        const Integer levels = count < 2 ? count : 9;
        for (Integer k = 0; k < levels; ++k) {
            TRVListLevel* L = list->Levels()->GetItem(std::min(k, count - 1));
            const Integer nfc = ListLevelNfc(L->ListType());
            const Integer jc = L->MarkerAlignment() == rvmaCenter ? 1 : L->MarkerAlignment() == rvmaRight ? 2 : 0;
            TRVAnsiString lv = "{\\listlevel\\levelnfc" + RVIntToStrA(nfc) + "\\leveljc" + RVIntToStrA(jc) + "\\li" +
                               RVIntToStrA(tw(L->LeftIndent())) + "\\fi" + RVIntToStrA(tw(Int64(L->MarkerIndent()) - L->LeftIndent())) +
                               "\\jclisttab\\tx" + RVIntToStrA(tw(Int64(L->FirstIndent()) + L->LeftIndent()));
            Integer startAt = L->StartFrom();
            if (k == RestartLevel) startAt = RestartAt;
            else if (Upper && k < RestartLevel && k < static_cast<Integer>(Upper->size()))
                startAt = (*Upper)[static_cast<size_t>(k)];
            if (nfc != 23) lv += "\\levelstartat" + RVIntToStrA(startAt);
            if (L->Options().Contains(rvloLegalStyleNumbering)) lv += "\\levellegal1";
            if (!L->Options().Contains(rvloLevelReset)) lv += "\\levelnorestart1";
            // A level that shows nothing is followed by nothing: readers put a tab after an empty
            // number too, which moves the text to the next tab stop.
            if (L->HasEmptyText()) lv += "\\levelfollow2";
            lv += LevelTexts(L, defCP, duplicate);
            W(lv);
            if (L->UsesFont()) RVWriteRTFMarkerFont(Stream, L->Font(), RTFTables, style);
            if (events) W(events->GetExtraRTFCode(rv_rtfs_ListStyle, list, l, k, false));
            W("}\r\n");
        }
        const Integer listId = newId(listIds, templateIds);
        W("\\listid" + RVIntToStrA(listId) + "}\r\n");
        return listId;
    };
    W("{\\*\\listtable");
    for (Integer l = 0; l < style->ListStyles()->Count(); ++l) ids.push_back(writeList(l, -1, 0, nullptr));
    // Each restart is a list of its own: readers number it from its start, while LibreOffice
    // passes over the start of an override ("\listoverridestartat"). The markers after it at its
    // level or deeper refer to it and go on counting in it; a marker above its level goes back to
    // the list it interrupted (TRVMarkerItemInfo::SaveRTF). Its levels above the restarted one
    // start at the numbers the document shows there: no paragraph of that list counts on them,
    // so a number that shows them ("2.1") keeps them.
    std::vector<std::vector<Integer>> ownIds(restarts.size());
    for (size_t l = 0; l < restarts.size(); ++l)
        for (const TRTFListRestart& r : restarts[l])
            ownIds[l].push_back(writeList(static_cast<Integer>(l), r.Marker->Level, r.Marker->StartFrom, &r.Upper));
    W("}\r\n{\\*\\listoverridetable\r\n");
    Integer number = 1;
    std::vector<Integer> written;
    for (Integer l = 0; l < style->ListStyles()->Count(); ++l) {
        const TRVAnsiString listId = RVIntToStrA(ids[static_cast<size_t>(l)]);
        W("{\\listoverride\\listid" + listId + "\\listoverridecount0\\ls" + RVIntToStrA(number) + "}\r\n");
        ++number;
        written.push_back(1);
        const std::vector<Integer>& own = ownIds[static_cast<size_t>(l)];
        for (Integer id : own) {
            W("{\\listoverride\\listid" + RVIntToStrA(id) + "\\listoverridecount0\\ls" + RVIntToStrA(number) + "}\r\n");
            ++number;
            ++written.back();
        }
    }
    W("}\r\n");
    // The first override number of each list; the count of a list is the number of overrides
    // actually written for it, so the numbers always match the table.
    if (ListOverrideOffsetsList) {
        Integer prevNew = 0, prevOld = 0;
        for (Integer l = 0; l < ListOverrideOffsetsList->Count(); ++l) {
            const Integer old = l < static_cast<Integer>(written.size()) ? written[static_cast<size_t>(l)]
                                                                         : ListOverrideOffsetsList->Get(l);
            const Integer now = l == 0 ? 1 : prevNew + prevOld;
            ListOverrideOffsetsList->Put(l, now);
            prevNew = now;
            prevOld = old;
        }
    }
}

// ---------------------------------------------------------------- style sheets

namespace {

void LegacyStyleSheet(TRTFWriter& w) {
    TRVStyle* style = w.Style;
    w.W("{\\stylesheet");
    for (Integer p = 0; p < style->ParaStyles()->Count(); ++p) {
        TParaInfo* ps = style->ParaStyles()->GetItem(p);
        if (!ps->Standard()) continue;
        w.W("{\\s" + RVIntToStrA(p));
        w.ParaProps(p, nullptr, true);
        w.W(RVEncodeRTFText(ps->StyleName(), w.DefCP, w.Duplicate) + ";}");
    }
    for (Integer t = 0; t < style->TextStyles()->Count(); ++t) {
        TFontInfo* ts = style->TextStyles()->GetItem(t);
        if (!ts->Standard()) continue;
        w.W("{\\*\\cs" + RVIntToStrA(Int64(t) + w.ParaCount));
        w.CharProps(t, false, true);
        w.W(RVEncodeRTFText(ts->StyleName(), w.DefCP, w.Duplicate) + ";}");
    }
    w.W("}");
}

void TemplateStyleSheet(TRTFWriter& w, const TRVIntegerList* TemplateFonts) {
    TRVStyle* style = w.Style;
    TRVStyleTemplateCollection* templates = style->StyleTemplates();
    TCustomRVRTFTables* tables = w.SD->RTFTables;
    tables->ClearStyleSheetMap();
    bool defAdded = false;
    for (Integer t = 0; t < templates->Count(); ++t) {
        TRVStyleTemplate* st = templates->GetItem(t);
        if (!defAdded && st->Kind() != rvstkPara) {
            tables->AddStyleSheetMap(-1);
            defAdded = true;
        }
        tables->AddStyleSheetMap(t);
        if (st->Kind() == rvstkParaText) tables->AddStyleSheetMap(t);
    }
    auto fontOf = [TemplateFonts](Integer t) {
        return TemplateFonts && t < TemplateFonts->Count() ? TemplateFonts->Get(t) : -1;
    };
    w.W("{\\stylesheet");
    Integer k = 0, defFont = -1;
    for (Integer t = 0; t < templates->Count(); ++t) {
        TRVStyleTemplate* st = templates->GetItem(t);
        if (defFont < 0 && st->Kind() != rvstkPara) {
            w.W("{\\*\\cs" + RVIntToStrA(k) + " \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}");
            defFont = k++;
        }
        const bool textOnly = st->Kind() == rvstkText;
        if (textOnly) {
            w.W("{\\*\\cs" + RVIntToStrA(k) + " \\additive");
        } else {
            w.W("{\\s" + RVIntToStrA(k));
            TParaInfo para;
            TRVStyleTemplate::ApplyToParaStyle(st, &para);
            para.SaveRTFToStream(w.Stream(), tables, -1, TRVAnsiString(), style);
        }
        if (TRVStyleTemplate* parent = st->Parent()) {
            const Integer n = tables->GetStyleSheetIndex(templates->FindById(parent->Id()), textOnly);
            if (n >= 0) w.W("\\sbasedon" + RVIntToStrA(n));
        }
        if (TRVStyleTemplate* next = st->Next(); next && next != st) {
            const Integer n = tables->GetStyleSheetIndex(templates->FindById(next->Id()), false);
            if (n >= 0) w.W("\\snext" + RVIntToStrA(n));
        }
        if (st->Kind() == rvstkParaText) w.W("\\slink" + RVIntToStrA(k + 1));
        if (fontOf(t) >= 0) w.W("\\f" + RVIntToStrA(fontOf(t)));
        TFontInfo font;
        TRVStyleTemplate::ApplyToTextStyle(st, &font, nullptr);
        font.SaveRTFToStream(w.Stream(), w.SD->StyleToFont, tables, style, textOnly || st->Parent());
        w.W(w.Extra(rv_rtfs_StyleTemplate, st, t, -1, true));
        w.W(" " + RVEncodeRTFText(st->Name(), w.DefCP, w.Duplicate) + ";}");
        ++k;
        if (st->Kind() == rvstkParaText) {
            w.W("{\\*\\cs" + RVIntToStrA(k) + " \\additive\\slink" + RVIntToStrA(k - 1));
            TRVStyleTemplate* parent = st->Parent();
            if (parent && parent == templates->NormalStyleTemplate()) {
                w.W("\\sbasedon" + RVIntToStrA(defFont));
            } else if (parent) {
                const Integer n = tables->GetStyleSheetIndex(templates->FindById(parent->Id()), true);
                if (n >= 0) w.W("\\sbasedon" + RVIntToStrA(n));
            }
            if (fontOf(t) >= 0) w.W("\\f" + RVIntToStrA(fontOf(t)));
            font.SaveRTFToStream(w.Stream(), w.SD->StyleToFont, tables, style, true);
            w.W(w.Extra(rv_rtfs_StyleTemplateText, st, t, -1, true));
            w.W(" " + RVEncodeRTFText(templates->MakeNameUnique(st->Name() + u" Text"), w.DefCP, w.Duplicate) + ";}");
            ++k;
        }
    }
    w.W("}");
}

// Whether the document (not its inner documents) has endnotes and footnotes: one walk.
void FindNotes(TCustomRVData* D, bool& HasEndnote, bool& HasFootnote) {
    HasEndnote = HasFootnote = false;
    const Integer count = D->ItemCount();
    for (Integer i = 0; i < count && !(HasEndnote && HasFootnote); ++i) {
        if (i + kItemPrefetch < count) __builtin_prefetch(D->GetItem(i + kItemPrefetch));
        const Integer styleNo = D->GetItem(i)->StyleNo;
        HasEndnote = HasEndnote || styleNo == rvsEndnote;
        HasFootnote = HasFootnote || styleNo == rvsFootnote;
    }
}

// The width in twips of the page's text column as the header describes the page (readers take
// the page's width as written, whatever its orientation says): the document's page less its
// margins with rvrtfSaveDocParameters (A4 with margins of 1800 when the document has no
// parameters), else the format's default page (12240 less two margins of 1800), which readers
// assume.
Int64 RTFColumnWidthTw(TCustomRVData* D, TRVRTFOptions Options) {
    if (!Options.Contains(rvrtfSaveDocParameters)) return 12240 - 2 * 1800;
    const TRVDocParameters* params = D->GetDocParameters(false);
    if (!params) return 11906 - 2 * 1800;
    return Int64(params->ToTwips(params->PageWidth)) - params->ToTwips(params->LeftMargin) -
           params->ToTwips(params->RightMargin);
}

void WriteHeader(TRTFWriter& w, TRVColor Color, const TRVIntegerList* TemplateFonts, TCustomRVData* const (&Parts)[6]) {
    TCustomRVData* D = w.D;
    TRVStyle* style = w.Style;
    const TRVFontCharset charset0 =
        style && style->TextStyles()->Count() > 0 ? style->TextStyles()->GetItem(0)->Charset() : TRVFontCharset(1);
    const Integer lang = RVCharsetToLanguage(charset0);
    w.W("{\\rtf1\\fbidis\\ansi\\ansicpg" + RVIntToStrA(w.DefCP) + "\\uc" + RVIntToStrA(w.Duplicate ? 1 : 0) + "\\deff0\\deflang" +
        RVIntToStrA(lang) + "\\deflangfe" + RVIntToStrA(lang) + "\\notvatxbx");
    const TRVBiDiMode bidi = D->GetBiDiMode();
    if (bidi == rvbdLeftToRight) w.W("\\ltrdoc");
    else if (bidi == rvbdRightToLeft) w.W("\\rtldoc");
    bool hasEndnote = false, hasFootnote = false;
    FindNotes(D, hasEndnote, hasFootnote);
    if (hasEndnote)
        w.W("\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}");
    if (hasFootnote)
        w.W("\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}");
    NoteNumbering(w, false);
    if (w.Options.Contains(rvrtfSaveDocParameters)) {
        if (TRVDocParameters* params = D->GetDocParameters(false))
            params->SaveToRTF(w.Stream(), w.Duplicate);
        else
            w.W("\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n");
    }
    // The larger of two paragraphs' spaces counts when a paragraph style asks for it (a document
    // read from a file that spaces paragraphs by the HTML rules).
    bool collapse = false;
    for (Integer i = 0; style && i < style->ParaStyles()->Count() && !collapse; ++i)
        collapse = style->ParaStyles()->Items(i)->Options().Contains(rvpaoCollapseSpacing);
    if (collapse) w.W("\\htmautsp");
    // Fonts.
    auto* tables = dynamic_cast<TRVRTFTables*>(w.SD->RTFTables);
    w.W("{\\fonttbl");
    for (Integer f = 0; tables && f < tables->FontTable->Count(); ++f) {
        const TRVRTFFontTableItem* item = tables->FontTable->Items(f);
        TRVAnsiString s = "{\\f" + RVIntToStrA(f) + "\\fnil";
        if (item->Charset != 1) s += "\\fcharset" + RVIntToStrA(item->Charset);
        w.W(s + " " + RVEncodeRTFText(item->FontName, 0, w.Duplicate) + ";}");
    }
    w.W("}");
    // Colours: entry 0 (opaque black) is the automatic colour.
    w.W("{\\colortbl;");
    for (Integer c = 1; tables && c < tables->ColorList->Count(); ++c) {
        const TRVColor color = tables->ColorList->GetColor(c);
        w.W("\\red" + RVIntToStrA((color >> 16) & 0xFF) + "\\green" + RVIntToStrA((color >> 8) & 0xFF) + "\\blue" + RVIntToStrA(color & 0xFF) + ";");
    }
    w.W("}");
    if (style) {
        if (w.UseTemplates)
            TemplateStyleSheet(w, TemplateFonts);
        else if (w.Options.Contains(rvrtfSaveStyleSheet))
            LegacyStyleSheet(w);
    }
    D->SaveRTFListTable97(w.Stream(), w.SD->RTFTables, Parts[5], Parts[4], Parts[3], Parts[2], Parts[1], Parts[0],
        w.SD->ListOverrideOffsetsList1);
    if (w.SD->ListOverrideOffsetsList1 && w.SD->ListOverrideOffsetsList2)
        w.SD->ListOverrideOffsetsList2->Assign(w.SD->ListOverrideOffsetsList1);
    static const char* const keywords[6] = {"header", "footer", "headerf", "footerf", "headerl", "footerl"};
    for (Integer k = 0; k < 6; ++k) {
        TCustomRVData* part = Parts[k];
        if (!part || part->ItemCount() == 0) continue;
        w.W(TRVAnsiString("{\\") + keywords[k] + " ");
        if (!part->SaveRTFToStream(w.Stream(), false, w.Level, 0, nullptr, w.SD, rvrtfdtHeaderFooter, false, false))
            throw rtl::Exception(u"The header or footer could not be written");
        w.W("\\par}");
    }
    if (Color != 0xFFFFFFFFu && Color != 0) {
        w.W("\\viewbksp1{\\*\\background {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright0\\shpbottom0\\shpfhdr0"
            "\\shpbxmargin\\shpbxignore\\shpbymargin\\shpbyignore\\shpwr0\\shpwrk0\\shpfblwtxt1\\shpz0"
            "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn fillColor}{\\sv ");
        w.W(RVIntToStrA(RVAlphaColorToTColor(Color)) + "}}");
        w.W("{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
            "{\\sp{\\sn bWMode}{\\sv 9}}{\\sp{\\sn fBackground}{\\sv 1}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}}}\r\n");
    }
    NoteNumbering(w, true);
    w.W(w.Extra(rv_rtfs_Doc, nullptr, -1, -1, false) + "\r\n");
}

// The selected cells of Table (the rectangle a copy of them takes, as the table's RVF of its
// selection does) as a table of their own in the document D, which the table is in; null
// without a cell selection.
std::unique_ptr<TRVTableItemInfo> SelectedCellsAsTable(TRVTableItemInfo* Table, TCustomRVData* D) {
    Integer top = 0, left = 0, colSpan = 0, rowSpan = 0;
    if (!Table->GetEdgeSelectionBounds(false, top, left, colSpan, rowSpan) || colSpan <= 0 || rowSpan <= 0)
        return nullptr;
    TRVMemoryStream cells;
    Table->SaveRectangleToStream(&cells, top, left, rowSpan, colSpan, true, false);
    cells.SetPosition(0);
    auto part = std::make_unique<TRVTableItemInfo>(D);
    part->ParaNo = Table->ParaNo;
    part->LoadFromStream(&cells);
    if (part->RowCount() == 0 || part->ColCount() == 0) return nullptr;
    return part;
}

}  // namespace

// ---------------------------------------------------------------- the writer

bool TCustomRVData::SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
    TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool CompleteDocument,
    bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
    TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter) {
    (void)Background;
    if (!Stream) return false;
    TRVRTFSavingData localData;
    if (!SavingData) SavingData = &localData;
    const bool topLevel = Level == 0 && CompleteDocument;
    // The tables of a top-level call live for the call; the saving data refers to them only
    // meanwhile.
    std::unique_ptr<TRVRTFTables> tables;
    std::unique_ptr<TRVIntegerList> styleToFont, list1, list2, templateFonts;
    std::unique_ptr<TRVBookmarkNameMap> bookmarkNames;
    struct TRestore {
        TRVRTFSavingData* SD;
        bool Active = false;
        bool OwnNames = false;
        TRVExportColumn Column;
        ~TRestore() {
            if (!Active) return;
            SD->Column = Column;
            SD->RTFTables = nullptr;
            SD->StyleToFont = nullptr;
            SD->ListOverrideOffsetsList1 = nullptr;
            SD->ListOverrideOffsetsList2 = nullptr;
            SD->ListRestarts.clear();
            if (OwnNames) SD->BookmarkNames = nullptr;
        }
    } restore{SavingData, false, false, {}};
    try {
        if (!SelectionOnly)
            DoBeforeSaving();
        else if (TCustomRVData* chosen = GetChosenRVData())
            return chosen->SaveRTFToStream(Stream, SelectionOnly, Level, Color, Background, SavingData, DocType, true,
                HiddenParent);
        Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
        TRVMultiDrawItemPart* startPart = nullptr;
        TRVMultiDrawItemPart* endPart = nullptr;
        TCustomRVItemInfo* selected = nullptr;
        GetRangeForSaving(GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart,
            selected);
        // A selection inside an item: selected cells of a table are written as a table of their
        // own (what other programs paste); any other such selection writes nothing.
        std::unique_ptr<TRVTableItemInfo> selectedCells;
        if (selected) {
            auto* table = dynamic_cast<TRVTableItemInfo*>(selected);
            if (table && topLevel) selectedCells = SelectedCellsAsTable(table, this);
            if (!selectedCells) return true;
        }
        endNo = std::min(endNo, ItemCount() - 1);
        const bool emptyRange = startNo < 0 || startNo > endNo || (SelectionOnly && startNo == endNo && startOffs == endOffs);
        // An empty document saved as a file still gets a complete RTF document (the header and
        // the closing brace): an empty file would not read back.
        if (emptyRange && !selectedCells && !(topLevel && !SelectionOnly)) return true;

        TRTFWriter w(this, Stream, SavingData, Level, DocType, HiddenParent, SelectionOnly, topLevel);
        TCustomRVData* const parts[6] = {Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader,
            EvenPagesFooter};
        if (topLevel) {
            tables = std::make_unique<TRVRTFTables>();
            styleToFont = std::make_unique<TRVIntegerList>();
            list1 = std::make_unique<TRVIntegerList>();
            list2 = std::make_unique<TRVIntegerList>();
            SavingData->RTFTables = tables.get();
            SavingData->StyleToFont = styleToFont.get();
            SavingData->ListOverrideOffsetsList1 = list1.get();
            SavingData->ListOverrideOffsetsList2 = list2.get();
            SavingData->ListRestarts.clear();
            // A save of its own names its bookmarks afresh; a save that hands its names in
            // (a package that writes several parts) keeps them.
            if (!SavingData->BookmarkNames) {
                bookmarkNames = std::make_unique<TRVBookmarkNameMap>();
                SavingData->BookmarkNames = bookmarkNames.get();
                restore.OwnNames = true;
            }
            restore.Active = true;
            MakeFontTable(tables.get(), styleToFont.get(), templateFonts);
            MakeRTFTables(tables.get(), list1.get(), true);
            // The items' table entries and the bookmark names (all of them before anything is
            // written: a link may come before its bookmark) in one walk.
            for (TCustomRVData* part : parts)
                if (part) FillRTFTablesAndNames(part, tables.get(), list1.get(), *SavingData->BookmarkNames);
            FillRTFTablesAndNames(this, tables.get(), list1.get(), *SavingData->BookmarkNames);
            if (Color != 0xFFFFFFFFu) tables->AddColor(Color);
            restore.Column = SavingData->Column;
            SavingData->Column = TRVExportColumn{std::max<Int64>(0, RTFColumnWidthTw(this, w.Options))};
            WriteHeader(w, Color, templateFonts.get(), parts);
            templateFonts.reset();
        }
        if (selectedCells) {
            // The table's paragraph, then its rows, which end the document.
            w.W("\r\n\\pard");
            w.ParaProps(selectedCells->ParaNo, nullptr, false);
            selectedCells->SaveRTF(w.Stream(), this, -1, Level, SavingData, DocType, HiddenParent);
            State.Exclude(rvstRTFSkipPar);
            w.W("}");
            w.Flush();
            return true;
        }
        if (!emptyRange) w.WriteItems(startNo, startOffs, endNo, endOffs);
        if (!emptyRange && NotAddedCP && (!SelectionOnly || endNo == ItemCount() - 1)) w.Bookmark(NotAddedCP);
        w.CloseField();
        if (topLevel) {
            const bool toEnd = emptyRange || (endNo == ItemCount() - 1 && endOffs >= GetOffsAfterItem(endNo));
            if (!SelectionOnly || toEnd) w.W("\\par");
            w.W("}");
        }
        w.Flush();
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

bool TCustomRVData::SaveRTF(const String& FileName, bool SelectionOnly, TRVColor Color,
    TRVBackgroundProperties* Background) {
    // The text is made in memory and replaces the file in one step: a failed save leaves an
    // existing file as it was.
    try {
        TRVMemoryStream mem;
        TRVRTFSavingData data;
        data.Path = RVExtractFilePath(FileName);
        if (!SaveRTFToStream(&mem, SelectionOnly, 0, Color, Background, &data, rvrtfdtMain, true, false)) return false;
        return rtl::WriteFileSafely(
            FileName, std::string_view(static_cast<const char*>(mem.Memory()), static_cast<size_t>(mem.Size())));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}
