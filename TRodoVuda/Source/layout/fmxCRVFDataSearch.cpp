// Searching a formatted document for a string: down or up from the selection (or a stored
// result, or an end of the document), matching case or not, whole words or not, inside single
// text items or across the adjacent text and tab items of one displayed line, and into the
// documents nested in items (table cells) in reading order. A match is reported through the
// root events' OnTextFound and, unless the handler declines, selected and scrolled into view.
//
// One search prepares the pattern once (case and a prefix table) and reads every item's text
// once; each string is scanned by one pass of the prefix automaton, so a search is linear in
// the text it reads. The multi-item collection keeps its pieces and builds the line's text once
// when it is searched.
#include <algorithm>
#include <deque>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"

namespace {

// The prepared pattern with the prefix table of the matching automaton: Border[i] is the
// length of the longest proper border of the first i + 1 characters.
struct TRVSearchPattern {
    TRVUnicodeString Text;
    std::vector<Integer> Border;

    explicit TRVSearchPattern(const TRVUnicodeString& P) : Text(P), Border(P.size(), 0) {
        Integer k = 0;
        for (size_t i = 1; i < P.size(); ++i) {
            while (k > 0 && P[i] != P[static_cast<size_t>(k)]) k = Border[static_cast<size_t>(k - 1)];
            if (P[i] == P[static_cast<size_t>(k)]) ++k;
            Border[i] = k;
        }
    }
    Integer Length() const { return static_cast<Integer>(Text.size()); }
};

// Walks the occurrences of a pattern in S (overlapping ones included) in increasing order,
// starting at the 0-based index From; each character of S is read once over the whole walk.
class TRVOccurrences {
public:
    TRVOccurrences(const TRVSearchPattern& P, const TRVUnicodeString& S, Integer From)
        : FP(P), FS(S), FPos(From < 0 ? 0 : From) {}
    // The 0-based start of the next occurrence, -1 when there is none.
    Integer Next() {
        const Integer m = FP.Length();
        const Integer n = static_cast<Integer>(FS.size());
        if (m == 0) return -1;
        while (FPos < n) {
            const Char c = FS[static_cast<size_t>(FPos++)];
            while (FMatched > 0 && c != FP.Text[static_cast<size_t>(FMatched)])
                FMatched = FP.Border[static_cast<size_t>(FMatched - 1)];
            if (c == FP.Text[static_cast<size_t>(FMatched)]) ++FMatched;
            if (FMatched == m) {
                FMatched = FP.Border[static_cast<size_t>(m - 1)];
                return FPos - m;
            }
        }
        return -1;
    }

private:
    const TRVSearchPattern& FP;
    const TRVUnicodeString& FS;
    Integer FPos;
    Integer FMatched = 0;
};

// The whole-word test of an occurrence at the 0-based index p: it starts at the search start
// (0-based From) or after a delimiter, and ends at the end of S or before a delimiter.
template <class IsDelim>
bool IsWholeWordAt(const TRVUnicodeString& S, Integer p, Integer Len, Integer From, IsDelim isDelim) {
    const Integer n = static_cast<Integer>(S.size());
    if (p != From && !(p > 0 && isDelim(S[static_cast<size_t>(p - 1)]))) return false;
    return p + Len >= n || isDelim(S[static_cast<size_t>(p + Len)]);
}

// The 1-based position of the first (whole-word) occurrence at or after the 1-based From; 0
// when none. After a rejected occurrence the search goes on after its end.
template <class IsDelim>
Integer FindFirst(const TRVSearchPattern& P, const TRVUnicodeString& S, Integer From, bool WholeWord,
    IsDelim isDelim) {
    if (From < 1 || P.Length() == 0 || From - 1 >= static_cast<Integer>(S.size())) return 0;
    TRVOccurrences occ(P, S, From - 1);
    Integer resumeAt = From - 1;
    for (Integer p = occ.Next(); p >= 0; p = occ.Next()) {
        if (!WholeWord) return p + 1;
        if (p < resumeAt) continue;
        if (IsWholeWordAt(S, p, P.Length(), From - 1, isDelim)) return p + 1;
        resumeAt = p + P.Length();
    }
    return 0;
}

// The 1-based position of the last occurrence: the first one found from position 1, then from
// one character after each match, until none is left. One pass over S does all the repeats:
// each repeat starts after the previous match, and the occurrences come in order.
template <class IsDelim>
Integer FindLast(const TRVSearchPattern& P, const TRVUnicodeString& S, bool WholeWord, IsDelim isDelim) {
    if (P.Length() == 0 || S.empty()) return 0;
    TRVOccurrences occ(P, S, 0);
    Integer from = 0, resumeAt = 0, last = -1;
    for (Integer p = occ.Next(); p >= 0; p = occ.Next()) {
        if (p < from || p < resumeAt) continue;
        if (WholeWord && !IsWholeWordAt(S, p, P.Length(), from, isDelim)) {
            resumeAt = p + P.Length();
            continue;
        }
        last = p;
        from = resumeAt = p + 1;
    }
    return last + 1;
}

// The document of D to search (its own document, when it is a formatted one).
TCustomRVFormattedData* SubSearchData(TCustomRVData* D) {
    return D ? dynamic_cast<TCustomRVFormattedData*>(D->GetRVData()) : nullptr;
}

}  // namespace

// ================================================================ one search

// The working state of one SearchText call: the options, the prepared pattern and, for a
// multi-item search, the collected pieces of the current line.
class TRVSearchRun {
public:
    TRVSearchRun(TCustomRVFormattedData* AData, bool ADown, bool AMatchCase, bool AWholeWord, bool AMultiItem,
        bool ASmartStart, bool AFromStored, const TRVUnicodeString& AStr)
        : Data(AData), Down(ADown), MatchCase(AMatchCase), WholeWord(AWholeWord), MultiItem(AMultiItem),
          SmartStart(ASmartStart), FromStored(AFromStored), Str(AStr), Pattern(PrepareCase(AStr)) {}

    TCustomRVFormattedData* Data;
    bool Down, MatchCase, WholeWord, MultiItem, SmartStart, FromStored;
    const TRVUnicodeString& Str;
    TRVSearchPattern Pattern;

    TRVUnicodeString PrepareCase(const TRVUnicodeString& S) const { return MatchCase ? S : RVUpperCaseW(S); }
    Integer Find(const TRVUnicodeString& S, Integer From) {
        return FindFirst(Pattern, S, From, WholeWord, [this](Char c) { return Data->IsDelimiterW(c); });
    }
    Integer FindLastIn(const TRVUnicodeString& S) {
        return FindLast(Pattern, S, WholeWord, [this](Char c) { return Data->IsDelimiterW(c); });
    }
    Integer FindInDirection(const TRVUnicodeString& S) { return Down ? Find(S, 1) : FindLastIn(S); }

    // Reports a match of the pattern at the 1-based position a of a piece of item ItemNo whose
    // first character is at item offset Offs.
    void Report(Integer ItemNo, Integer Offs, Integer a) {
        const Integer start = a + Offs - 1;
        Data->DoTextFound(Str, ItemNo, start, ItemNo, start + Pattern.Length(), !Down);
    }

    // ---- the multi-item collection
    struct TPiece {
        TRVUnicodeString Text;  // prepared
        Integer ItemNo;
        bool IsText;
    };
    std::deque<TPiece> Pieces;
    // The collection's first item and the offset in it where the collected text begins.
    Integer FirstItemNo = -1, FirstOffs = 1;

    void Clear() {
        Pieces.clear();
        FirstItemNo = -1;
        FirstOffs = 1;
    }
    // Down: appends a piece; the first piece of a collection begins at Offs of its item.
    void Append(TRVUnicodeString Text, Integer ItemNo, bool IsText, Integer Offs) {
        if (Pieces.empty()) {
            FirstItemNo = ItemNo;
            FirstOffs = Offs;
        }
        Pieces.push_back({std::move(Text), ItemNo, IsText});
    }
    // Up: prepends a piece, which then begins the collection at its first offset.
    void Prepend(TRVUnicodeString Text, Integer ItemNo, bool IsText) {
        Pieces.push_front({std::move(Text), ItemNo, IsText});
        FirstItemNo = ItemNo;
        FirstOffs = IsText ? 1 : 0;
    }
    // Searches the collected text; no match empties the collection.
    bool FindInCollected();
};

bool TRVSearchRun::FindInCollected() {
    if (Pieces.empty() || FirstItemNo < 0) return false;
    TRVUnicodeString text;
    size_t total = 0;
    for (const auto& p : Pieces) total += p.Text.size();
    text.reserve(total);
    for (const auto& p : Pieces) text += p.Text;
    const Integer b = FindInDirection(text);
    if (b <= 0) {
        Clear();
        return false;
    }
    const Integer L = Pattern.Length();
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    Integer c = 1;
    for (size_t i = 0; i < Pieces.size(); ++i) {
        const TPiece& piece = Pieces[i];
        const Integer len = static_cast<Integer>(piece.Text.size());
        if (startNo < 0 && b < c + len) {
            startNo = piece.ItemNo;
            startOffs = b - c + 1;
            if (i == 0)
                startOffs += FirstOffs - 1;
            else if (!piece.IsText)
                --startOffs;
        }
        if (endNo < 0 && c + len >= b + L) {
            endNo = piece.ItemNo;
            endOffs = b + L - c + 1;
            if (i == 0)
                endOffs += FirstOffs - 1;
            else if (!piece.IsText)
                --endOffs;
            break;
        }
        c += len;
    }
    if (startNo < 0 || endNo < 0) {  // cannot happen for a match inside the text; stay safe
        Clear();
        return false;
    }
    Data->DoTextFound(Str, startNo, startOffs, endNo, endOffs, !Down);
    return true;
}

// ================================================================ string helpers

Integer TCustomRVFormattedData::SearchText_FindInString(const TRVUnicodeString& Pattern, const TRVUnicodeString& S,
    Integer From, bool WholeWord) {
    TRVSearchPattern p(Pattern);
    return FindFirst(p, S, From, WholeWord, [this](Char c) { return IsDelimiterW(c); });
}

Integer TCustomRVFormattedData::SearchText_FindLastInString(const TRVUnicodeString& Pattern,
    const TRVUnicodeString& S, bool WholeWord) {
    TRVSearchPattern p(Pattern);
    return FindLast(p, S, WholeWord, [this](Char c) { return IsDelimiterW(c); });
}

// ================================================================ start position

void TCustomRVFormattedData::SrchStart(bool Down, bool FromStart, bool SmartStart, bool FromStored, Integer& strt,
    Integer& Offs) {
    strt = 0;
    Offs = 0;
    const Integer count = ItemCount();
    if (count == 0) return;
    TRVDataRootProperties* props = GetRootProperties();
    const bool storedHere = FromStored && props && props->FoundRVData == static_cast<rtl::TObject*>(this);
    if (FromStart) {
        if (Down) {
            strt = GetFirstNonHiddenItemNo();
            if (strt >= 0) Offs = GetOffsBeforeItem(strt);
        } else {
            strt = GetLastNonHiddenItemNo();
            if (strt >= 0) Offs = GetOffsAfterItem(strt) + 1;
        }
    } else if (storedHere || SelectionExists(true, false)) {
        if (SmartStart) {
            Integer s = -1, so = 0, e = -1, eo = 0;
            if (storedHere) {
                rtl::TObject* d = nullptr;
                props->GetNormalizedSearchResult(d, s, so, e, eo);
            } else
                GetSelectionBounds(s, so, e, eo, true);
            if (Down) {
                strt = s;
                Offs = so;
                if (s >= 0 && s < count) {
                    if (so >= GetOffsAfterItem(s)) {
                        strt = s + 1;
                        Offs = strt < count ? GetOffsBeforeItem(strt) + 1 : 0;
                    } else
                        Offs = so + 1;
                }
            } else {
                strt = e;
                Offs = eo;
                if (e >= 0 && e < count) {
                    if (eo <= GetOffsBeforeItem(e)) {
                        strt = e - 1;
                        Offs = strt >= 0 ? GetOffsAfterItem(strt) - 1 : 0;
                    } else
                        Offs = eo - 1;
                }
            }
        } else if (storedHere) {
            strt = props->FoundEndItemNo;
            Offs = props->FoundEndItemOffs;
        } else {
            Integer s = -1, so = 0;
            GetSelectionBounds(s, so, strt, Offs, false);
        }
    } else if (Down) {
        strt = GetFirstItemVisible();
        if (strt >= 0 && strt < count) Offs = GetOffsBeforeItem(strt);
    } else {
        strt = GetLastItemVisible();
        if (strt >= 0 && strt < count) Offs = GetOffsAfterItem(strt) + 1;
    }
    if (strt < 0) strt = 0;
}

// ================================================================ reporting and selecting

void TCustomRVFormattedData::DoTextFound(const TRVUnicodeString& AText, Integer AStartItemNo, Integer AStartOffs,
    Integer AEndItemNo, Integer AEndOffs, bool AInvert) {
    bool doDefault = true;
    if (TRVDataRootEvents* events = GetRootEvents())
        events->TextFound(AText, this, AStartItemNo, AStartOffs, AEndItemNo, AEndOffs, AInvert, doDefault);
    if (!doDefault) return;
    // A table cell opens itself for editing and answers the editing document.
    if (auto* d = dynamic_cast<TCustomRVFormattedData*>(Edit()))
        d->SrchSelectIt(AStartItemNo, AStartOffs, AEndItemNo, AEndOffs, AInvert);
}

void TCustomRVFormattedData::SrchSelectIt(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs,
    bool Invert) {
    SelectFoundText(StartItemNo, StartOffs, EndItemNo, EndOffs, Invert, true);
}

void TCustomRVFormattedData::SelectFoundText(Integer StartItemNo, Integer StartOffs, Integer EndItemNo,
    Integer EndOffs, bool Invert, bool Show) {
    BeforeSelectionChange();
    DeselectPartiallySelectedItem(nullptr);
    if (Invert)
        RestoreSelBounds(EndItemNo, StartItemNo, EndOffs, StartOffs, false);
    else
        RestoreSelBounds(StartItemNo, EndItemNo, StartOffs, EndOffs, false);
    if (Show && DrawItems && FSelStartNo >= 0 && FSelStartNo < DrawItems->Count()) {
        TRVDrawLineInfo* dli = DrawItems->Get(FSelStartNo);
        ShowRectangle(dli->Left, GetTransformedDItemTop(FSelStartNo), dli->Width, dli->Height);
    }
    DoOnSelection(true);
    DoSelect();
    Invalidate();
}

// ================================================================ the search

namespace {

// Searches the documents of Item from D on: D with the given start rules, then the following
// (Down) or preceding ones from their start (end); true at the first match.
bool SearchSubDocuments(TRVSearchRun& Run, TCustomRVItemInfo* Item, TCustomRVData* D, Integer AStartItemNo,
    bool FromStart) {
    Integer storeState = 0;
    while (D) {
        if (TCustomRVFormattedData* sub = SubSearchData(D)) {
            if (sub->SearchText(Run.Down, Run.MatchCase, Run.WholeWord, FromStart, Run.MultiItem, Run.SmartStart,
                    Run.FromStored, Run.Str, AStartItemNo))
                return true;
        }
        FromStart = true;
        AStartItemNo = -1;
        D = Item->GetSubRVData(storeState, Run.Down ? rvdNext : rvdPrev, D);
    }
    return false;
}

// The parent document and the parent's item that hold D; false at the top of the tree.
bool ParentOf(TCustomRVData* D, TCustomRVData*& Parent, Integer& ItemNo) {
    std::unique_ptr<TRVStoreSubRVData> location;
    ItemNo = -1;
    D->GetParentInfo(ItemNo, location);
    Parent = D->GetParentData();
    return Parent && Parent != D && ItemNo >= 0 && ItemNo < Parent->ItemCount();
}

// Whether D lies inside Ancestor's tree (below it, not Ancestor itself). The walk is bounded by
// the nesting depth, and a parent chain that loops is cut off.
bool IsNestedIn(TCustomRVData* D, TCustomRVData* Ancestor) {
    constexpr Integer MaxDepth = 1000;
    TCustomRVData* parent = nullptr;
    Integer itemNo = -1;
    for (Integer depth = 0; D && depth < MaxDepth; ++depth) {
        if (!ParentOf(D, parent, itemNo)) return false;
        if (parent == Ancestor) return true;
        D = parent;
    }
    return false;
}

}  // namespace

bool TCustomRVFormattedData::SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart, bool MultiItem,
    bool SmartStart, bool FromStored, const TRVUnicodeString& Str, Integer AStartItemNo) {
    if (Str.empty() || ItemCount() == 0) return false;
    TRVSearchRun run(this, Down, MatchCase, WholeWord, MultiItem, SmartStart, FromStored, Str);
    const Integer step = Down ? 1 : -1;

    // ---- where to begin
    Integer special = -1;  // an item whose inside was searched already
    Integer strt = -1, Offs = 0;
    bool started = false;
    TRVDataRootProperties* props = GetRootProperties();
    auto* stored = props && FromStored ? dynamic_cast<TCustomRVData*>(props->FoundRVData) : nullptr;
    if (FromStart || AStartItemNo >= 0) {
        // no special first item
    } else if (stored && stored != this && IsNestedIn(stored, this)) {
        // Resume in the nested document of the stored result, then in the documents after it,
        // level by level up to this document.
        TCustomRVData* N = stored;
        Integer startNo = AStartItemNo;
        for (;;) {
            TCustomRVData* parent = nullptr;
            Integer I = -1;
            if (!ParentOf(N, parent, I)) return false;
            if (SearchSubDocuments(run, parent->GetItem(I), N, startNo, false)) return true;
            if (parent == this) {
                special = I;
                strt = I;
                started = true;
                break;
            }
            N = parent;
            startNo = I;
        }
    } else {
        TCustomRVItemInfo* item = GetChosenItem();
        if (!item) item = FPartialSelectedItem;
        const Integer itemNo = item ? GetItemNo(item) : -1;
        if (itemNo >= 0) {
            Integer storeState = 0;
            TCustomRVData* sub = item->GetSubRVData(storeState, Down ? rvdChosenDown : rvdChosenUp, nullptr);
            if (sub && SearchSubDocuments(run, item, sub, -1, false)) return true;
            // The search goes on after (before) the item that holds the chosen document,
            // whatever this document's own selection says.
            special = itemNo;
            strt = itemNo;
            started = true;
        }
    }
    if (!started) {
        if (AStartItemNo >= 0) {
            // The search begins with the item after (before) AStartItemNo.
            strt = AStartItemNo;
            special = AStartItemNo;
        } else
            SrchStart(Down, FromStart, SmartStart, FromStored, strt, Offs);
    }
    const Integer count = ItemCount();
    if (strt < 0 || strt >= count) return false;

    // ---- the first item
    bool firstCollected = false;
    if (strt == special) {
        strt += step;
        if (strt < 0 || strt >= count) return false;
    } else {
        const Integer style = GetItemStyle(strt);
        if (style >= 0) {
            if (!IsItemSkippedAsHidden(strt)) {
                const TRVUnicodeString& text = GetItemTextW(strt);
                const Integer len = static_cast<Integer>(text.size());
                // Offsets outside the item (a start moved past an end) are clamped to it.
                const Integer o = std::clamp<Integer>(Offs, 1, len + 1);
                TRVUnicodeString part;
                if (Down)
                    part = run.PrepareCase(text.substr(static_cast<size_t>(o - 1)));
                else {
                    part = run.PrepareCase(text.substr(0, static_cast<size_t>(o - 1)));
                    Offs = 1;
                }
                const Integer partOffs = Down ? o : 1;
                if (MultiItem) {
                    run.Append(std::move(part), strt, true, partOffs);
                    firstCollected = true;
                } else {
                    const Integer a = run.FindInDirection(part);
                    if (a > 0) {
                        run.Report(strt, partOffs, a);
                        return true;
                    }
                }
            }
            strt += step;
        } else if (Down ? Offs >= GetOffsAfterItem(strt) : Offs <= GetOffsBeforeItem(strt)) {
            // The start lies after (before) this non-text item: it is behind the search.
            strt += step;
        }
    }

    // ---- the items in the search direction
    auto searchSubDocs = [&](Integer ItemNo) -> bool {
        TCustomRVItemInfo* item = GetItem(ItemNo);
        Integer storeState = 0;
        TCustomRVData* sub = item->GetSubRVData(storeState, Down ? rvdFirst : rvdLast, nullptr);
        return sub && SearchSubDocuments(run, item, sub, -1, true);
    };
    if (Down) {
        for (Integer i = strt; i < count; ++i) {
            if (IsItemSkippedAsHidden(i)) continue;
            if (MultiItem && IsNonHiddenFromNewLine(i) && run.FindInCollected()) return true;
            const Integer style = GetItemStyle(i);
            if (style >= 0) {
                TRVUnicodeString text = run.PrepareCase(GetItemTextW(i));
                if (MultiItem)
                    run.Append(std::move(text), i, true, 1);
                else {
                    const Integer a = run.Find(text, 1);
                    if (a > 0) {
                        run.Report(i, 1, a);
                        return true;
                    }
                }
            } else if (style == rvsTab) {
                if (MultiItem)
                    run.Append(TRVUnicodeString(1, u'\t'), i, false, 0);
                else if (run.Pattern.Text == u"\t") {
                    DoTextFound(Str, i, 0, i, 1, false);
                    return true;
                }
            } else {
                if (MultiItem && run.FindInCollected()) return true;
                if (searchSubDocs(i)) return true;
            }
        }
        if (MultiItem && run.FindInCollected()) return true;
    } else {
        if (MultiItem && firstCollected && IsNonHiddenFromNewLine(run.FirstItemNo) && run.FindInCollected())
            return true;
        for (Integer i = strt; i >= 0 && i < count; --i) {
            if (!IsItemSkippedAsHidden(i)) {
                const Integer style = GetItemStyle(i);
                if (style >= 0) {
                    TRVUnicodeString text = run.PrepareCase(GetItemTextW(i));
                    if (MultiItem)
                        run.Prepend(std::move(text), i, true);
                    else {
                        const Integer a = run.FindLastIn(text);
                        if (a > 0) {
                            run.Report(i, 1, a);
                            return true;
                        }
                    }
                } else if (style == rvsTab) {
                    if (MultiItem)
                        run.Prepend(TRVUnicodeString(1, u'\t'), i, false);
                    else if (run.Pattern.Text == u"\t") {
                        DoTextFound(Str, i, 0, i, 1, true);
                        return true;
                    }
                } else {
                    if (MultiItem && run.FindInCollected()) return true;
                    if (searchSubDocs(i)) return true;
                }
            }
            if (MultiItem && (i == 0 || (!IsItemSkippedAsHidden(i) && IsNonHiddenFromNewLine(i))) &&
                run.FindInCollected())
                return true;
        }
        // What the first item alone collected when the loop had nothing left to visit.
        if (MultiItem && run.FindInCollected()) return true;
    }
    return false;
}
