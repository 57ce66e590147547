// Plain-text import and export of the document container.
//
// Import scans one copy of the text once: runs of plain characters are copied out only when a
// control character ends them (paragraph and line breaks, tabs, page breaks). Export writes
// UTF-16LE code units; the 8-bit form converts that output afterwards.

#include <algorithm>
#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/Failures.h"
#include "rtl/FileUtils.h"

namespace {

// AddTextNLW cuts its runs at these characters. TAB is the exception: it ends a run when tabs
// become items of their own and otherwise stays in the text.
constexpr Char CR = 0x000D, LF = 0x000A, TAB = 0x0009, VT = 0x000B, FF = 0x000C;
constexpr Char LineSeparator = 0x2028, ParagraphSeparator = 0x2029;

// Keeps the add mode of a document and restores it, also when an import fails.
class AddModeKeeper {
public:
    // The mode is read at construction, so the keeper has to exist before the first
    // SetAddParagraphMode call of the import; the breaks in the text change the mode as they are
    // met.
    explicit AddModeKeeper(TCustomRVData* Data) : FData(Data), FAllowNewPara(Data->AllowNewPara()) {}
    ~AddModeKeeper() { FData->SetAddParagraphMode(FAllowNewPara); }
    AddModeKeeper(const AddModeKeeper&) = delete;
    AddModeKeeper& operator=(const AddModeKeeper&) = delete;

private:
    TCustomRVData* FData;
    bool FAllowNewPara;
};

void WriteCRLF(rtl::TStream* Stream) { RVWriteUnicodeString(Stream, u"\r\n"); }

}  // namespace

// ---------------------------------------------------------------- import

void TCustomRVData::AddTextNLW(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
    bool DefAsSingleParagraph, const TRVTag& Tag) {
    TRVDataRootEvents* events = GetRootEvents();
    // Texts of up to 1,000,000 code units are read without progress events, even when a handler is
    // assigned.
    const bool reporting = events && events->IsOnProgressAssigned() && s.size() > 1000000;
    if (reporting) events->DoProgress(rvloTextRead, rvpstgStarting, 0);
    AddModeKeeper keeper(this);

    // The scan overwrites zero characters in place, so it works on its own copy and s stays as the
    // caller gave it.
    TRVUnicodeString text = s;
    const Char* start = RVSkipUnicodeBOM(text);
    // The skip function returns a const pointer into the copy; its distance from the start gives
    // the writable pointer to the same character, so whatever was skipped is in no run.
    Char* p = text.data() + (start - text.c_str());
    Char* const end = text.data() + text.size();
    const size_t total = text.size();

    TRVStyle* style = GetRVStyle();
    // Tabs have three outcomes: an item through AddTab (SpacesInTab below 1 and a tab class),
    // handling inside AddNLW (processTabs, also without a style sheet), or a plain character of
    // the run.
    const bool tabItems = style && style->SpacesInTab() < 1 && RVGetItemFactory()->TabItemClass;
    // With SpacesInTab below 1 and no tab class, tabs stay in the text as they are.
    const bool processTabs = !style || style->SpacesInTab() >= 1;

    Char* runStart = p;
    Integer paraNo = FirstParaNo;
    // A negative FirstParaNo makes the first run continue the current last paragraph: flush then
    // passes -1 to AddNLW instead of a paragraph style.
    bool paraStartPending = FirstParaNo >= 0;
    bool pageBreakPending = false;
    Char partner = 0;  // the character that would complete the last CR or LF as a pair
    Integer lastPercent = 0;

    // Adds the run from runStart up to runEnd. An empty run is dropped unless a break ends it
    // while a paragraph start is still waiting; then an empty text item stands for the empty
    // paragraph. With FirstParaNo 0, "a", CR, LF, CR, LF, "b" gives the three items "a", "" and
    // "b".
    auto flush = [&](Char* runEnd, bool atBreak) {
        if (runEnd == runStart && !(atBreak && paraStartPending)) return;
        AddNLW(TRVUnicodeString(runStart, runEnd), StyleNo, paraStartPending ? paraNo : -1, Tag, processTabs);
        // Cleared after the first item of a paragraph, so that further runs, such as the text
        // after a tab, get -1 and join the same paragraph.
        paraStartPending = false;
        if (pageBreakPending) {
            // The flag can be set only on an item that exists, which is why a page break waits
            // until the text after it has been added.
            SetPageBreaksBeforeItems(ItemCount() - 1, true);
            pageBreakPending = false;
        }
    };
    // FirstParaNo serves the first paragraph alone; each break switches to OtherParaNo.
    auto startParagraph = [&]() {
        paraStartPending = true;
        paraNo = OtherParaNo;
    };

    Integer sinceReport = 0;
    for (; p != end; ++p) {
        // The percentage is computed at every 500th character and reported when it has changed.
        // With 1,500,000 characters the first running event comes at index 15,499 with 1 percent.
        // The 64-bit product keeps long texts from overflowing.
        if (reporting && ++sinceReport == 500) {
            sinceReport = 0;
            Integer percent = static_cast<Integer>(static_cast<Int64>(p - text.data()) * 100 / static_cast<Int64>(total));
            if (percent != lastPercent) {
                lastPercent = percent;
                events->DoProgress(rvloTextRead, rvpstgRunning, static_cast<Byte>(percent));
            }
        }
        const Char ch = *p;
        // Makes CR LF, and LF CR, one break. The partner is forgotten before the comparison, so it
        // concerns just the next character: CR LF LF is two breaks, and so is CR CR.
        if (partner != 0) {
            const Char pairWith = partner;
            partner = 0;
            if (ch == pairWith) {
                runStart = p + 1;
                continue;
            }
        }
        switch (ch) {
        // The replacement stays in the current run and is added with it at the next flush.
        case 0:
            *p = u'?';
            break;
        case TAB:
            // Leaving the switch here keeps runStart where it is, so the tab remains part of the
            // run.
            if (!tabItems) break;
            // With false, a tab at the start of a paragraph gets no empty text item before it; the
            // tab item itself starts the paragraph.
            flush(p, false);
            AddTab(StyleNo, paraStartPending ? paraNo : -1);
            // A page break waiting for this paragraph goes before the tab that starts it.
            if (pageBreakPending && paraStartPending) {
                SetPageBreaksBeforeItems(ItemCount() - 1, true);
                pageBreakPending = false;
            }
            paraStartPending = false;
            SetAddParagraphMode(!DefAsSingleParagraph);
            runStart = p + 1;
            break;
        case LF:
        case CR:
            // The run is added before the mode changes, because the new mode is meant for the
            // paragraph after the break, not for the text before it.
            flush(p, true);
            // With DefAsSingleParagraph a CR or LF sets the same mode as a vertical tab or line
            // separator. Those two and the paragraph separator set their mode whatever this
            // parameter says.
            SetAddParagraphMode(!DefAsSingleParagraph);
            startParagraph();
            partner = ch == LF ? CR : LF;
            runStart = p + 1;
            break;
        case VT:
        case LineSeparator:
            flush(p, true);
            SetAddParagraphMode(false);
            startParagraph();
            runStart = p + 1;
            break;
        case FF:
            flush(p, true);
            // The form feed ends the paragraph in any document; the page break itself is
            // remembered only where the document supports it. The add mode is left as the previous
            // break set it.
            if (SupportsPageBreaks()) pageBreakPending = true;
            startParagraph();
            runStart = p + 1;
            break;
        case ParagraphSeparator:
            flush(p, true);
            SetAddParagraphMode(true);
            startParagraph();
            runStart = p + 1;
            break;
        default:
            break;
        }
    }
    // Counts the end of the text as a break, so a text that ends in a line break gets an empty
    // last paragraph, and an empty text with FirstParaNo of 0 or more adds one empty item.
    flush(end, true);
    if (reporting) events->DoProgress(rvloTextRead, rvpstgEnding, 0);
}

void TCustomRVData::AddTextNLA(const TRVAnsiString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
    bool DefAsSingleParagraph, const TRVTag& Tag, TRVCodePage CodePage) {
    // Code page 0 stands for the document's default code page.
    if (CodePage == 0) CodePage = GetDefaultCodePage();
    AddTextNLW(RVAnsiToUnicode(CodePage, s), StyleNo, FirstParaNo, OtherParaNo, DefAsSingleParagraph, Tag);
}

// The stream is read and converted completely before the first item is added, so a failed read
// leaves the document unchanged. ParaNo serves the first paragraph as well as the later ones.
bool TCustomRVData::LoadTextFromStreamW(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph) {
    try {
        // An odd byte count raises "Can't perform Unicode operation".
        TRVUnicodeString text = RVReadStreamAsUnicode(Stream);
        AddTextNLW(text, StyleNo, ParaNo, ParaNo, DefAsSingleParagraph);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// The file is opened inside the try block, so that a file that can't be opened is handled like a
// failed read.
bool TCustomRVData::LoadTextW(const String& FileName, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return LoadTextFromStreamW(&stream, StyleNo, ParaNo, DefAsSingleParagraph);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// Has no handler of its own: failures reach the caller, and LoadText turns them into its result.
void TCustomRVData::LoadTextFromStream(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph,
    TRVCodePage CodePage) {
    TRVAnsiString s = RVReadStreamAsRaw(Stream);
    // An empty stream adds nothing here, whereas LoadTextFromStreamW adds an empty paragraph for
    // an empty text when ParaNo is 0 or more.
    if (s.empty()) return;
    ReplaceZeroBytes(s);
    AddTextNLA(s, StyleNo, ParaNo, ParaNo, AsSingleParagraph, TRVTag(), CodePage);
}

bool TCustomRVData::LoadText(const String& FileName, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph,
    TRVCodePage CodePage) {
    try {
        rtl::TFileStream stream(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        LoadTextFromStream(&stream, StyleNo, ParaNo, AsSingleParagraph, CodePage);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// ---------------------------------------------------------------- export

bool TCustomRVData::DoSaveTextToStreamW(rtl::TStream* Stream, bool SelectionOnly, bool Root, TRVTextSavingData* SaveData) {
    bool reporting = false;
    try {
        if (!SelectionOnly) DoBeforeSaving();
        Integer startNo = 0, startOffs = 0, endNo = -1, endOffs = 0;
        TRVMultiDrawItemPart* startPart = nullptr;
        TRVMultiDrawItemPart* endPart = nullptr;
        TCustomRVItemInfo* selected = nullptr;
        GetRangeForSaving(GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart, selected);
        // The selection lies inside one item, which writes it alone; neither signature nor line
        // breaks are added here.
        if (selected) {
            selected->SaveTextSelectionW(Stream, this, SaveData);
            return true;
        }
        endNo = std::min(endNo, ItemCount() - 1);
        if (startNo < 0 || endNo < startNo) return true;

        Integer progress = 0;
        // Root is false for the endnotes, so a save reports one progress sequence;
        // SaveProgressDone is called only if this call started it.
        if (Root) reporting = SaveProgressInit(progress, endNo - startNo, rvloTextWrite);
        if (SaveData->WriteSignature) RVWriteUnicodeString(Stream, TRVUnicodeString(1, Char(0xFEFF)));

        TRVDataRootEvents* events = GetRootEvents();
        // Later paragraphs of the selection need no such step, because their markers are items
        // inside the range.
        if (SelectionOnly) {
            // The list marker of the first paragraph, when the selection starts after it.
            Integer first = GetFirstParaSectionItem(startNo);
            if (first < startNo && GetItemStyle(first) == rvsListMarker)
                RVWriteUnicodeString(Stream, GetItem(first)->AsText(this, first, GetItemTextW(first), SaveData));
        }
        for (Integer i = startNo; i <= endNo; ++i) {
            TCustomRVItemInfo* item = GetItem(i);
            const bool hidden = IsHiddenItem(i);
            // The break goes before an item that starts a line, so the text neither begins nor
            // ends with an extra one. A hidden item skipped in text-only mode brings no break
            // either, otherwise it would leave a blank line.
            if (i > startNo && !(SaveData->TextOnly && hidden) && !item->SameAsPrev()) WriteCRLF(Stream);
            TRVUnicodeString s;
            if (GetItemStyle(i) >= 0) {
                if (!(SaveData->TextOnly && hidden)) {
                    const TRVUnicodeString& text = GetItemTextW(i);
                    // Offsets count characters from 1; the end offset is the position after the
                    // last character written.
                    Integer from = i == startNo ? std::max(startOffs, 1) : 1;
                    // For "Hello" as the single item with offsets 2 to 4, from is 2, to is min(4,
                    // 6) = 4 and substr(1, 2) gives "el". If to isn't above from, the item's text
                    // stays empty.
                    Integer to = i == endNo ? std::min<Integer>(endOffs, static_cast<Integer>(text.size()) + 1)
                                            : static_cast<Integer>(text.size()) + 1;
                    if (to > from) s = text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
                    // When the event handler takes the item over, s is written as the handler left
                    // it and the symbol font conversion is skipped.
                    if (!(events && events->SaveItemToFile(SaveData->Path, this, i, rvsfText, true, s))) {
                        if (TFontInfo* font = GetItemTextStyle(i))
                            s = RVGetSymbolFontPlainText(s, SaveData->ForANSI, font->FontName());
                    }
                }
            } else {
                // An item that isn't text has offset 0 before it and 1 after it: a start offset of
                // 1 or an end offset of 0 leaves it out. In text-only mode it also has to be
                // visible and marked rvbpAlwaysInText.
                const bool inRange = (i != startNo || startOffs <= 0) && (i != endNo || endOffs >= 1);
                if (inRange && (!SaveData->TextOnly || (!hidden && item->GetBoolValue(rvbpAlwaysInText)))) {
                    if (!(events && events->SaveItemToFile(SaveData->Path, this, i, rvsfText, true, s)))
                        s = item->AsText(this, i, GetItemTextW(i), SaveData);
                }
            }
            RVWriteUnicodeString(Stream, s);
            if (reporting && i > startNo && i < endNo) SaveProgressRun(progress, i - startNo, endNo - startNo, rvloTextWrite);
        }

        if (!SelectionOnly && !SaveData->TextOnly && GetFlags().Contains(rvflRoot)) {
            // The endnotes of the document in order (hidden ones too), from its sequence list.
            std::vector<TCustomRVData*> notes;
            for (TRVEndnoteItemInfo* n = RVGetFirstEndnote(this, true); n; n = RVGetNextEndnote(this, n, true))
                notes.push_back(n->Document());
            // The list is collected first so that the separator appears only if there is a note to
            // follow it.
            if (!notes.empty()) {
                WriteCRLF(Stream);
                // A LineWidth of 80 gives 26 dashes. The test ensures at least one dash; for
                // smaller widths an empty line separates the notes.
                if (SaveData->LineWidth > 2)
                    RVWriteUnicodeString(Stream, TRVUnicodeString(static_cast<size_t>(SaveData->LineWidth / 3), u'-'));
                WriteCRLF(Stream);
                // The notes are parts of one text: the byte-order mark stays at its start.
                TRVTextSavingData noteData;
                noteData.LineWidth = SaveData->LineWidth;
                noteData.TextOnly = SaveData->TextOnly;
                noteData.ForANSI = SaveData->ForANSI;
                noteData.Path = SaveData->Path;
                for (size_t k = 0; k < notes.size(); ++k) {
                    if (k > 0) WriteCRLF(Stream);
                    if (!notes[k]->DoSaveTextToStreamW(Stream, false, false, &noteData)) return false;
                }
            }
        }
        if (reporting) SaveProgressDone(rvloTextWrite);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        // Ends the progress sequence that was started. Ending it may fail in turn, hence the inner
        // handler, which lets the function still return false.
        if (reporting) {
            try {
                SaveProgressDone(rvloTextWrite);
            } catch (...) {
                rtl::InputFailureOnly();
            }
        }
        return false;
    }
}

bool TCustomRVData::SaveTextToStreamW(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly,
    bool TextOnly, bool ForANSI, bool UnicodeWriteSignature, bool Root) {
    TRVTextSavingData data;
    data.LineWidth = LineWidth;
    data.TextOnly = TextOnly;
    data.ForANSI = ForANSI;
    data.WriteSignature = UnicodeWriteSignature;
    data.Path = Path;
    return DoSaveTextToStreamW(Stream, SelectionOnly, Root, &data);
}

// Builds the Unicode text in memory first, with ForANSI set and without the signature, which would
// otherwise be converted as a character. If that step fails, nothing has been written to Stream.
bool TCustomRVData::SaveTextToStreamA(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly,
    bool TextOnly, TRVCodePage CodePage, bool Root) {
    TRVMemoryStream unicode;
    if (!SaveTextToStreamW(Path, &unicode, LineWidth, SelectionOnly, TextOnly, true, false, Root)) return false;
    try {
        // Writing left the position at the end; the conversion has to read from the start.
        unicode.SetPosition(0);
        // -1 is the system's ANSI code page, which code page 0 stands for.
        RVConvertUnicodeStreamToAnsi(&unicode, Stream, CodePage == static_cast<TRVCodePage>(-1) ? 0 : CodePage);
        return true;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// The folder of FileName becomes the path given to the save events. CodePage matters for the 8-bit
// form alone; the Unicode form starts with a byte-order mark.
bool TCustomRVData::SaveText(const String& FileName, Integer LineWidth, bool Unicode, TRVCodePage CodePage) {
    try {
        // The text is made in memory and the file replaced in one step: a failed save leaves an
        // existing file as it was.
        TRVMemoryStream stream;
        bool ok = Unicode ? SaveTextToStreamW(rtl::ExtractFilePath(FileName), &stream, LineWidth, false, false, false, true, true)
                          : SaveTextToStreamA(rtl::ExtractFilePath(FileName), &stream, LineWidth, false, false, CodePage, true);
        if (!ok) return false;
        return rtl::WriteFileSafely(FileName,
            std::string_view(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())));
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// A style without any code option belongs to every format. Otherwise Option must be its single
// code option: a style marked rvteoHTMLCode fails for rvteoDocXCode, and so does one that has
// both. An index outside the collection counts as ordinary text.
bool TCustomRVData::TextStyleBelongsToFormat(Integer Index, TRVTextOption Option) {
    TRVStyle* style = GetRVStyle();
    if (!style || Index < 0 || Index >= style->TextStyles()->Count()) return true;
    TRVTextOptions options = style->TextStyles()->GetItem(Index)->Options();
    TRVTextOptions codes = options * TRVTextOptions{rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode};
    return codes.Empty() || codes == TRVTextOptions{Option};
}
