// Hyperlinks, checkpoints, focus, line numbers and soft page breaks of the formatted document:
// numbering the hypertext and finding a link by its id, where checkpoints are and which one
// the view shows after scrolling, moving the keyboard focus between focusable items, scrolling
// a rectangle into view, screen-line numbers counted through nested documents, and the page
// starts of a paginated copy of the document shown in the editor.
#include <exception>

#include "layout/fmxCRVFData.h"
#include "foundation/fmxRVFuncs.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

constexpr std::string_view NotFormattedError = "TRodoVuda must be formatted for this operation";

// The checkpoint itself or the nearest one before it that raises events; null when none.
TRVCPInfo* RVFindRaisingCheckpoint(TRVCPInfo* CP) {
    while (CP && !CP->RaiseEvent) CP = CP->Prev;
    return CP;
}

// Calls Proc for each sub-document of Item, in order, until it answers true; answers whether
// one did.
template <class TProc>
bool ForEachSubDocument(TCustomRVItemInfo* Item, TProc&& Proc) {
    Integer storeState = 0;
    for (TCustomRVData* sub = Item->GetSubRVData(storeState, rvdFirst, nullptr); sub;
         sub = Item->GetSubRVData(storeState, rvdNext, sub))
        if (Proc(sub)) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- hypertext

void TCustomRVFormattedData::BuildJumps(Integer& StartJumpNo) {
    TRVStyle* style = GetRVStyle();
    if (!style || !DrawItems) return;
    nJmps = 0;
    Integer lastJumpItemNo = -1;  // the item of the previous hypertext draw item
    const Integer count = DrawItems->Count();
    for (Integer i = 0; i < count; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (!d || d->ItemNo < 0 || d->ItemNo >= ItemCount()) continue;
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        if (item->GetBoolValueEx(rvbpJump, style)) {
            if (lastJumpItemNo == d->ItemNo) {
                item->JumpID = nJmps + StartJumpNo - 1;
            } else {
                item->JumpID = nJmps + StartJumpNo;
                ++nJmps;
            }
            lastJumpItemNo = d->ItemNo;
        } else if (item->StyleNo < 0) {
            Integer next = nJmps + StartJumpNo;
            item->BuildJumps(next);
            nJmps = next - StartJumpNo;
        }
    }
    StartJumpNo += nJmps;
}

Integer TCustomRVFormattedData::GetJumpPointItemNo(Integer id) {
    TRVStyle* style = GetRVStyle();
    const Integer jumpId = id - FirstJumpNo();
    for (Integer i = 0; i < ItemCount(); ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (item->JumpID == jumpId && item->GetBoolValueEx(rvbpJump, style)) return i;
    }
    return -1;
}

TRVCoord TCustomRVFormattedData::GetJumpPointY(Integer id) {
    const Integer itemNo = GetJumpPointItemNo(id);
    if (itemNo < 0) return -1;
    const Integer dno = GetItem(itemNo)->DrawItemNo;
    if (!DrawItems || dno < 0 || dno >= DrawItems->Count()) return -1;
    return GetTransformedDItemTop(dno);
}

void TCustomRVFormattedData::GetJumpPointLocation(Integer id, TCustomRVFormattedData*& RVData, Integer& ItemNo) {
    RVData = nullptr;
    ItemNo = -1;
    TRVStyle* style = GetRVStyle();
    for (Integer i = 0; i < ItemCount(); ++i) {
        if (IsItemSkippedAsHidden(i)) continue;
        TCustomRVItemInfo* item = GetItem(i);
        if (item->GetBoolValueEx(rvbpJump, style) && item->JumpID + FirstJumpNo() == id) {
            RVData = this;
            ItemNo = i;
            return;
        }
        const bool found = ForEachSubDocument(item, [&](TCustomRVData* sub) {
            auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub);
            if (!formatted) return false;
            formatted->GetJumpPointLocation(id, RVData, ItemNo);
            return RVData != nullptr;
        });
        if (found) return;
    }
}

// ---------------------------------------------------------------- checkpoints

void TCustomRVFormattedData::GetCheckpointXY(TCheckpointData CheckpointData, TRVCoord& X, TRVCoord& Y) {
    if (!CheckpointData) throw ERodoVudaError(rvmsg::NilParameter);
    if (CheckpointData == NotAddedCP) {
        X = 0;
        Y = DocumentHeight;
        return;
    }
    TCustomRVItemInfo* item = CheckpointData->ItemInfo;
    const Integer dno = item ? item->DrawItemNo : -1;
    // A draw-item number the layout does not have is no formatting either.
    if (dno < 0 || !DrawItems || dno >= DrawItems->Count()) throw ERodoVudaError(NotFormattedError);
    X = DrawItems->Get(dno)->Left;
    Y = GetTransformedDItemTop(dno);
}

TRVCoord TCustomRVFormattedData::GetCheckpointYEx(TCheckpointData CheckpointData) {
    TRVCoord x = 0, y = 0;
    GetCheckpointXY(CheckpointData, x, y);
    return y;
}

void TCustomRVFormattedData::AfterVScroll() {
    if (!IsAssignedCheckpointVisible()) return;
    const TCPEventKind kind = GetCPEventKind();
    if (kind == cpeNone) return;
    const TRVCoord A = GetVOffs();
    const TRVCoord B = A + GetHeight();
    auto report = [this](TRVCPInfo* C) {
        if (C == LastRaisedCP) return;
        LastRaisedCP = C;
        DoCheckpointVisible(C);
    };
    // The top of the checkpoint's first draw item; false when its item has none.
    auto topOf = [this](TRVCPInfo* C, TRVCoord& Top) {
        const Integer dno = C->ItemInfo ? C->ItemInfo->DrawItemNo : -1;
        if (dno < 0 || !DrawItems || dno >= DrawItems->Count()) return false;
        Top = GetTransformedDItemTop(dno);
        return true;
    };
    for (TRVCPInfo* cp = FirstCP; cp; cp = cp->Next) {
        if (!cp->RaiseEvent) continue;
        TRVCoord top = 0;
        if (!topOf(cp, top)) return;
        if (!RVCoordGreaterOrEqual(top, A)) continue;
        // The first raising checkpoint at or below the top of the view decides.
        if (!RVCoordGreater(top, B)) {
            report(cp);
        } else if (kind == cpeAsSectionStart) {
            // Below the view: the view is inside the section of the checkpoint before it.
            if (TRVCPInfo* before = RVFindRaisingCheckpoint(cp->Prev)) report(before);
        } else {
            report(nullptr);
        }
        return;
    }
    // Every checkpoint lies above the view. The end checkpoint counts once the view reaches
    // beyond the end of the document; it stays the one reported while the view stays there.
    if (NotAddedCP && NotAddedCP->RaiseEvent && RVCoordGreater(B, DocumentHeight)) {
        report(NotAddedCP);
        return;
    }
    if (kind == cpeAsSectionStart) {
        TRVCPInfo* last = RVFindRaisingCheckpoint(LastCP);
        TRVCoord top = 0;
        if (last && topOf(last, top) && RVCoordGreaterOrEqual(A, top)) report(last);
    } else {
        report(nullptr);
    }
}

// ---------------------------------------------------------------- focus

Integer TCustomRVFormattedData::GetNextFocusedItem(Integer ItemNo, bool GoForward,
    TCustomRVFormattedData*& TopLevelRVData, Integer& TopLevelItemNo) {
    const Integer count = ItemCount();
    if (FocusedItemNo < 0 || FocusedItemNo >= count) FocusedItemNo = -1;
    TopLevelRVData = nullptr;
    TopLevelItemNo = -1;
    auto focusable = [this](Integer i) {
        return !IsItemSkippedAsHidden(i) && GetItem(i)->GetBoolValueEx(rvbpAllowsFocus, GetRVStyle());
    };
    auto check = [&](Integer i) {
        if (IsItemSkippedAsHidden(i)) return false;
        TCustomRVItemInfo* item = GetItem(i);
        if (item->GetBoolValueEx(rvbpAllowsFocus, GetRVStyle())) {
            TopLevelRVData = this;
            TopLevelItemNo = i;
            return true;
        }
        TCustomRVData* tl = nullptr;
        Integer tlNo = -1;
        if (!item->MoveFocus(GoForward, tl, tlNo)) return false;
        TopLevelRVData = dynamic_cast<TCustomRVFormattedData*>(tl);
        TopLevelItemNo = tlNo;
        return true;
    };
    if (GoForward) {
        Integer start = ItemNo < 0 ? 0 : (ItemNo < count && focusable(ItemNo) ? ItemNo + 1 : ItemNo);
        for (Integer i = start; i < count; ++i)
            if (check(i)) return i;
    } else {
        if (ItemNo < 0 || ItemNo > count) ItemNo = count;
        Integer start = ItemNo == count || focusable(ItemNo) ? ItemNo - 1 : ItemNo;
        for (Integer i = start; i >= 0; --i)
            if (check(i)) return i;
    }
    TopLevelRVData = nullptr;
    TopLevelItemNo = -1;
    return -1;
}

void TCustomRVFormattedData::ClearFocus() {
    if (FocusedItemNo < 0 || FocusedItemNo >= ItemCount()) FocusedItemNo = -1;
    if (FocusedItemNo >= 0) GetItem(FocusedItemNo)->ClearFocus();
}

void TCustomRVFormattedData::ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
    const TRVCoord H = GetHOffs(), V = GetVOffs(), W = GetWidth(), Ht = GetHeight(), S = GetVSmallStep();
    if (RVCoordGreater(H, Left) || RVCoordGreater(Left + Width, H + W)) HScrollTo(Left - W / 4);
    // A rectangle taller than the view that already covers it stays where it is.
    if (RVCoordGreater(Top + Height, V + Ht - 2 * S) && RVCoordGreater(V + S, Top)) return;
    if (RVCoordGreater(Top + Height, V + Ht))
        ScrollTo(Top + Height - Ht + S, true);
    else if (RVCoordGreater(V, Top))
        ScrollTo(Top, true);
}

// ---------------------------------------------------------------- line numbers

Integer TCustomRVFormattedData::GetLineNo(Integer ItemNo, Integer ItemOffs) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    Integer dno = -1, doffs = 0;
    try {
        Item2DrawItem(ItemNo, ItemOffs, dno, doffs, rvdpBetterBelow);
    } catch (const rtl::Exception&) {
        return 0;
    }
    if (dno < 0 || dno >= count) return 0;
    Integer lines = 0;
    for (Integer i = 0; i <= dno; ++i)
        if (DrawItems->Get(i)->FromNewLine) ++lines;
    return lines;
}

Integer TCustomRVFormattedData::GetLineNoEx(Integer ItemNo, Integer ItemOffs, TCustomRVData* RootRVData,
    bool IsLineBegin) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    Integer dno = -1, doffs = 0;
    try {
        Item2DrawItem(ItemNo, ItemOffs, dno, doffs, rvdpStrict);
    } catch (const rtl::Exception&) {
        return 0;
    }
    if (dno < 0 || dno >= count) return 0;
    // A wrap point is the end of one draw item and the start of the next one of the item.
    if (IsLineBegin && dno + 1 < count && DrawItems->Get(dno + 1)->ItemNo == ItemNo &&
        DrawItems->Get(dno + 1)->Offs == ItemOffs)
        ++dno;
    Integer lines = GetLineCount(dno, ItemOffs <= GetOffsBeforeItem(ItemNo));
    TCustomRVData* source = GetSourceRVData();
    if (!RootRVData || RootRVData == this || RootRVData == source || RootRVData == GetRVData()) return lines;

    // A nested document: its lines follow those of the parent up to the owning item, the line
    // where that item starts, and the lines of the owning item's sub-documents before it.
    Integer parentItemNo = -1;
    std::unique_ptr<TRVStoreSubRVData> location;
    source->GetParentInfo(parentItemNo, location);
    auto* parent = dynamic_cast<TCustomRVFormattedData*>(source->GetAbsoluteParentData());
    if (!parent || parent == this || parentItemNo < 0 || parentItemNo >= parent->ItemCount()) return lines;
    ForEachSubDocument(parent->GetItem(parentItemNo), [&](TCustomRVData* sub) {
        if (sub == source || sub == this || sub->GetRVData() == this) return true;
        if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub)) lines += formatted->GetLineCount(-1, false);
        return false;
    });
    ++lines;
    // The end of the previous item in the parent. A hidden item there has no draw item: the
    // nearest shown item before it counts in its place, so that the lines above are not lost.
    Integer prev = parentItemNo - 1;
    while (prev >= 0 && parent->IsItemSkippedAsHidden(prev)) --prev;
    if (prev >= 0) lines += parent->GetLineNoEx(prev, parent->GetOffsAfterItem(prev), RootRVData, false);
    return lines;
}

Integer TCustomRVFormattedData::GetLineCount(Integer DrawItemNo, bool BeforeItem) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) return 0;
    if (DrawItemNo < 0 || DrawItemNo >= count) DrawItemNo = count - 1;
    const Integer last = BeforeItem ? DrawItemNo - 1 : DrawItemNo;
    Integer lines = 0;
    for (Integer i = 0; i <= last; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        const bool firstOfItem = i == 0 || DrawItems->Get(i - 1)->ItemNo != d->ItemNo;
        const Integer inner = firstOfItem && d->ItemNo >= 0 && d->ItemNo < ItemCount() ? GetItemLineCount(d->ItemNo)
                                                                                          : 0;
        if (inner > 0)
            lines += inner + 2;
        else if (d->FromNewLine)
            ++lines;
    }
    if (BeforeItem && DrawItems->Get(DrawItemNo)->FromNewLine) ++lines;
    return lines;
}

Integer TCustomRVFormattedData::GetItemLineCount(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return 0;
    Integer lines = 0;
    ForEachSubDocument(GetItem(ItemNo), [&](TCustomRVData* sub) {
        if (auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub)) lines += formatted->GetLineCount(-1, false);
        return false;
    });
    return lines;
}

bool TCustomRVFormattedData::GetPositionAtLine(Integer& LineNo, TCustomRVData*& RVData, Integer& ItemNo,
    Integer& Offs) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    for (Integer i = 0; i < count; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (d->ItemNo < 0 || d->ItemNo >= ItemCount()) continue;
        if (d->FromNewLine && --LineNo <= 0) {
            RVData = this;
            ItemNo = d->ItemNo;
            Offs = d->Offs;
            if (GetItem(ItemNo)->StyleNo == rvsListMarker) {
                const Integer next = GetNextNonHiddenItemNo(ItemNo);
                if (next >= 0) {
                    ItemNo = next;
                    Offs = GetOffsBeforeItem(next);
                }
            }
            return true;
        }
        const bool firstOfItem = i == 0 || DrawItems->Get(i - 1)->ItemNo != d->ItemNo;
        if (firstOfItem && GetPositionInItem(d->ItemNo, LineNo, RVData, ItemNo, Offs)) return true;
    }
    return false;
}

bool TCustomRVFormattedData::GetPositionInItem(Integer ThisItemNo, Integer& LineNo, TCustomRVData*& RVData,
    Integer& ItemNo, Integer& Offs) {
    if (ThisItemNo < 0 || ThisItemNo >= ItemCount()) return false;
    bool hasSub = false;
    const bool found = ForEachSubDocument(GetItem(ThisItemNo), [&](TCustomRVData* sub) {
        hasSub = true;
        auto* formatted = dynamic_cast<TCustomRVFormattedData*>(sub);
        return formatted && formatted->GetPositionAtLine(LineNo, RVData, ItemNo, Offs);
    });
    if (found) return true;
    if (!hasSub) return false;
    // The line after the sub-documents is the end of the item.
    if (--LineNo >= 1) return false;
    RVData = this;
    ItemNo = ThisItemNo;
    Offs = GetOffsAfterItem(ThisItemNo);
    return true;
}

// ---------------------------------------------------------------- soft page breaks

void TCustomRVFormattedData::AssignSoftPageBreaks(TCustomRVFormattedData* PaginatedData, Integer PageCount) {
    ClearSoftPageBreaks();
    FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
    if (PaginatedData)
        for (Integer page = 2; page <= PageCount; ++page) AssignSoftPageBreak(PaginatedData, page);
    if (GetOptions().Contains(rvoShowPageBreaks)) Invalidate();
}

void TCustomRVFormattedData::AssignSoftPageBreak(TCustomRVFormattedData* PaginatedData, Integer PageNo) {
    if (!FSoftPageBreaks) FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
    if (!PaginatedData) return;
    if (PaginatedData->IsComplexSoftPageBreak(PageNo)) {
        PaginatedData->AssignComplexSoftPageBreakToItem(PageNo, this);
        return;
    }
    auto info = std::make_unique<TRVSoftPageBreakInfo>();
    PaginatedData->GetFirstItemOnPageEx(PageNo, info->ItemNo, info->Offset, info->ExtraData);
    FSoftPageBreaks->Add(info.get());
    info.release();
}

bool TCustomRVFormattedData::ClearSoftPageBreaks() {
    if (State.Contains(rvstPreserveSoftPageBreaks) || !FSoftPageBreaks) return false;
    FSoftPageBreaks.reset();
    TCustomRVData* data = GetRVData();
    for (Integer i = 0; i < data->ItemCount(); ++i) data->GetItem(i)->ClearSoftPageBreaks();
    return true;
}
