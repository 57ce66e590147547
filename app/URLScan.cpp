#include "URLScan.h"

#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVItem.h"
#include "layout/fmxRVClipboardWinFM.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVFileFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

bool IsURLDelimiterChar(Char C, bool OpenBrackets, bool CloseBrackets, bool Dots) {
    switch (C) {
        case u'"': case u'\'': case u',': case u';': case u'<': case u'>': case u'[':
        case 0x00AB: case 0x00BB: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x201E:
            return true;
        case u'(': case u'{': return OpenBrackets;
        case u')': case u']': return CloseBrackets;
        case u'.': case u':': return Dots;
        default: return false;
    }
}

Integer FindNextDelimiter(const Char* Text, Integer Len) {
    for (Integer i = 0; i < Len; ++i)
        if (Text[i] == u' ' || IsURLDelimiterChar(Text[i], false, false, false)) return i + 1;
    return 0;
}

namespace {

bool Holds(const Char* W, size_t Len, Char C) {
    for (size_t i = 0; i < Len; ++i)
        if (W[i] == C) return true;
    return false;
}

// Whether the last character of the word W (Len > 0) is cut off: an always-delimiter, an
// opening bracket, "." or ":", or a closing bracket whose opening one the word does not hold.
bool CutsLastChar(const Char* W, size_t Len) {
    const Char L = W[Len - 1];
    if (IsURLDelimiterChar(L, false, false, false) || L == u'(' || L == u'{' || L == u'.' || L == u':') return true;
    if (L == u')') return !Holds(W, Len, u'(');
    if (L == u'}') return !Holds(W, Len, u'{');
    if (L == u']') return !Holds(W, Len, u'[');
    return false;
}

bool IsAddress(const String& W) { return RVIsURL(W) || RVIsEmailAddress(W); }

// Gives Item the text of Piece, and the link style and tag when the piece is a link.
void MakePiece(TCustomRVItemInfo* Item, const String& Text, bool Link, Integer LinkStyle, bool SetTags) {
    Item->ItemText = Text;
    if (!Link) return;
    Item->StyleNo = LinkStyle;
    if (SetTags) Item->Tag = URLTagOf(Text);
}

// The items that replace text item Item after its split into Pieces (the first is Item itself;
// the others are copies made before Item changes, each continuing the paragraph).
std::vector<TCustomRVItemInfo*> SplitItem(TCustomRVData* RVData, TCustomRVItemInfo* Item,
    const std::vector<TURLPiece>& Pieces, bool SetTags, Integer LinkStyle) {
    const String text = Item->ItemText;
    std::vector<TCustomRVItemInfo*> out;
    out.reserve(Pieces.size());
    out.push_back(Item);
    for (size_t i = 1; i < Pieces.size(); ++i) {
        TCustomRVItemInfo* copy = Item->CreateCopy(RVData, false);
        copy->SetSameAsPrev(true);
        copy->SetBR(false);
        copy->SetPageBreakBefore(false);
        copy->DrawItemNo = -1;
        MakePiece(copy, text.substr(Pieces[i].Start, Pieces[i].Len), Pieces[i].Link, LinkStyle, SetTags);
        out.push_back(copy);
    }
    MakePiece(Item, text.substr(Pieces[0].Start, Pieces[0].Len), Pieces[0].Link, LinkStyle, SetTags);
    return out;
}

// The pieces of text item ItemNo with the link style to give them; false when the item stays
// as it is (no address, or the item already is a link).
bool PlanItem(TCustomRVData* RVData, Integer ItemNo, const TRVLinkStyleCallback& Callback,
    std::vector<TURLPiece>& Pieces, Integer& LinkStyle) {
    TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
    if (item->StyleNo < 0 || !Callback) return false;
    Pieces = FindURLPieces(item->ItemText);
    if (Pieces.empty()) return false;
    LinkStyle = Callback(item->StyleNo, true);
    return LinkStyle != item->StyleNo;
}

}  // namespace

std::vector<TURLPiece> FindURLPieces(const String& Text) {
    std::vector<TURLPiece> pieces;
    const Char* t = Text.data();
    size_t p = 0, rest = Text.size(), segment = 0;
    while (rest > 0) {
        if (IsURLDelimiterChar(t[p], true, true, false)) {
            ++p;
            --rest;
            continue;
        }
        Integer b = FindNextDelimiter(t + p, Integer(rest));
        if (b == 1) {
            ++p;
            --rest;
            continue;
        }
        if (b == 0) b = Integer(rest) + 1;
        size_t len = size_t(b - 1);
        if (CutsLastChar(t + p, len)) {
            --len;
            if (len == 0) {
                ++p;
                --rest;
                continue;
            }
        }
        const String word(t + p, len);
        if (Holds(t + p, len, u'.') && IsAddress(word)) {
            if (p > segment) pieces.push_back({segment, p - segment, false});
            pieces.push_back({p, len, true});
            segment = p + len;
        }
        p += len;
        rest -= len;
    }
    if (pieces.empty()) return pieces;
    if (segment < Text.size()) pieces.push_back({segment, Text.size() - segment, false});
    return pieces;
}

String URLTagOf(const String& Text) {
    return RVIsEmailAddress(Text) && !RVIsURL(Text) ? u"mailto:" + Text : Text;
}

bool ScanItemForURLs(TCustomRVData* RVData, Integer ItemNo, bool SetTags, const TRVLinkStyleCallback& Callback) {
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
    std::vector<TURLPiece> pieces;
    Integer linkStyle = 0;
    if (!PlanItem(RVData, ItemNo, Callback, pieces, linkStyle)) return false;
    const std::vector<TCustomRVItemInfo*> items =
        SplitItem(RVData, RVData->GetItem(ItemNo), pieces, SetTags, linkStyle);
    for (size_t i = items.size() - 1; i >= 1; --i)
        RVData->Items()->Insert(ItemNo + 1, items[i]);
    return true;
}

bool ScanURLs(TCustomRVData* RVData, bool SetTags, const TRVLinkStyleCallback& Callback) {
    if (!RVData) return false;
    bool changed = false;
    // The cells first (row by row; a merged-away position has no cell).
    for (Integer i = RVData->ItemCount() - 1; i >= 0; --i) {
        if (RVData->GetItem(i)->StyleNo != rvsTable) continue;
        auto* table = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(i));
        if (!table) continue;
        bool cellChanged = false;
        for (Integer r = 0; r < table->RowCount(); ++r)
            for (Integer c = 0; c < table->Rows()->Get(r)->Count(); ++c)
                if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c))
                    cellChanged = ScanURLs(cell->GetRVData(), SetTags, Callback) || cellChanged;
        if (cellChanged) {
            table->Changed();
            changed = true;
        }
    }
    // The text items in one pass: the item list is built anew, so a document with many links
    // is not shifted once per link.
    TRVItemList* list = RVData->Items();
    list->ResolveShift();
    std::vector<TCustomRVItemInfo*> rebuilt;
    bool split = false;
    const Integer count = RVData->ItemCount();
    for (Integer i = 0; i < count; ++i) {
        std::vector<TURLPiece> pieces;
        Integer linkStyle = 0;
        if (!PlanItem(RVData, i, Callback, pieces, linkStyle)) {
            if (split) rebuilt.push_back(RVData->GetItem(i));
            continue;
        }
        if (!split) {
            rebuilt.reserve(size_t(count) + pieces.size());
            for (Integer k = 0; k < i; ++k) rebuilt.push_back(RVData->GetItem(k));
            split = true;
        }
        for (TCustomRVItemInfo* item : SplitItem(RVData, RVData->GetItem(i), pieces, SetTags, linkStyle))
            rebuilt.push_back(item);
    }
    if (!split) return changed;
    list->Clear();
    for (TCustomRVItemInfo* item : rebuilt) list->Add(item);
    return true;
}

void DetectURLBeforeCaret(TCustomRodoVudaEdit* Edit, bool SetTags, const TRVLinkStyleCallback& Callback) {
    if (!Edit || !Callback) return;
    TCustomRodoVudaEdit* e = Edit->TopLevelEditor();
    if (!e || !e->Style() || e->SelectionExists() || e->ItemCount() == 0) return;
    const Integer itemNo = e->CurItemNo();
    if (itemNo < 0 || itemNo >= e->ItemCount()) return;
    const Integer styleNo = e->GetItemStyle(itemNo);
    if (styleNo < 0 || styleNo >= e->Style()->TextStyles()->Count()) return;
    if (e->Style()->TextStyles()->GetItem(styleNo)->Jump()) return;
    Integer o = e->OffsetInCurItem();
    if (o <= 1) return;
    const String text = e->GetItemText(itemNo);
    if (size_t(o - 1) > text.size()) return;
    // The word before the caret: back to the previous space (1-based positions I .. O - 1).
    Integer i = o - 1;
    while (i > 1 && text[size_t(i - 2)] != u' ') --i;
    String word = text.substr(size_t(i - 1), size_t(o - i));
    if (!word.empty() && IsURLDelimiterChar(word[0], true, true, false)) {
        ++i;
        word.erase(0, 1);
    }
    bool cut = false;
    if (!word.empty() && CutsLastChar(word.data(), word.size())) {
        word.pop_back();
        --o;
        cut = true;
    }
    if (word.empty() || !IsAddress(word)) return;
    const Integer remembered = e->CurTextStyleNo();
    e->SetSelectionBounds(itemNo, i, itemNo, o);
    // The style and the tag are one undo step.
    e->BeginUndoGroup(rvutStyleNo);
    e->SetUndoGroupMode(true);
    try {
        e->ApplyTextStyle(Callback(styleNo, true));
        if (SetTags) {
            Integer sn = 0, so = 0, en = 0, eo = 0;
            e->TCustomRodoVuda::GetSelectionBounds(sn, so, en, eo, true);
            if (sn >= 0 && sn < e->ItemCount() && so >= e->GetOffsAfterItem(sn) && sn + 1 < e->ItemCount()) ++sn;
            if (sn >= 0 && sn < e->ItemCount()) e->SetItemTagEd(sn, URLTagOf(word));
        }
    } catch (...) {
        e->SetUndoGroupMode(false);
        throw;
    }
    e->SetUndoGroupMode(false);
    Integer sn = 0, so = 0, en = 0, eo = 0;
    e->TCustomRodoVuda::GetSelectionBounds(sn, so, en, eo, true);
    if (en >= 0) e->SetSelectionBounds(en, eo, en, eo);
    if (cut) e->MoveCaret(rvcmRight, false);
    e->SetCurTextStyleNo(remembered);
}

void TerminateHyperlinkAtCaret(TCustomRodoVudaEdit* Edit, bool Force, const TRVLinkStyleCallback& Callback) {
    if (!Edit || !Callback) return;
    TCustomRodoVudaEdit* e = Edit->TopLevelEditor();
    if (!e || !e->Style() || e->ItemCount() == 0) return;
    const Integer cur = e->CurTextStyleNo();
    const Integer itemNo = e->CurItemNo();
    if (itemNo < 0 || itemNo >= e->ItemCount() || cur != e->GetItemStyle(itemNo)) return;
    if (cur < 0 || cur >= e->Style()->TextStyles()->Count() || !e->Style()->TextStyles()->GetItem(cur)->Jump()) return;
    if (e->SelectionExists()) return;
    if (e->OffsetInCurItem() <= e->GetOffsBeforeItem(itemNo) || Force) e->SetCurTextStyleNo(Callback(cur, false));
}

bool PasteTextWithURLDetection(TCustomRodoVudaEdit* Edit, const TRVLinkStyleCallback& Callback) {
    // RVF, RTF and a file list come before plain text in the editor's own paste (a file
    // manager's copy carries the files' names as text too): those are left to it.
    if (!Edit || !Edit->Style() || !RVClipboardHasTextW() || RVClipboardHasRVF() || RVClipboardHasRTF() ||
        RVClipboardHasFiles())
        return false;
    TRVUnicodeString text;
    if (!RVGetClipboardStringW(text, rvcbfTextW)) return false;
    TCustomRodoVudaEdit* e = Edit->TopLevelEditor();
    Integer styleNo = e->CurTextStyleNo();
    if (e->ItemCount() > 0) {
        const Integer s = e->GetItemStyle(e->CurItemNo());
        if (s >= 0) styleNo = s;
    }
    // Text pasted next to a link is plain text: only the addresses in it become links.
    if (Callback && styleNo >= 0 && styleNo < e->Style()->TextStyles()->Count() &&
        e->Style()->TextStyles()->GetItem(styleNo)->Jump())
        styleNo = Callback(styleNo, false);
    auto hidden = std::make_unique<TRodoVuda>();
    hidden->SetVisible(false);
    hidden->SetStyle(Edit->Style());
    hidden->SetOptions(Edit->Options());
    const Integer paraNo = e->CurParaStyleNo();
    hidden->AddTextNLW(text, styleNo, paraNo, paraNo);
    ScanURLs(hidden->RVData.get(), true, Callback);
    rtl::TMemoryStream stream;
    if (!hidden->SaveRVFToStream(&stream, false)) return false;
    hidden.reset();
    stream.SetPosition(0);
    Edit->InsertRVFFromStreamEd(&stream);
    return true;
}
